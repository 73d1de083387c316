#pragma once

#include "bounded_wait.hpp"
#include "child_process.hpp"
#include "loopback_network.hpp"
#include "peer_process.hpp"
#include "turn_server.hpp"

#include "support/ice_passwords.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace lobby_test {

// One lobby client process (quillmoor_lobby_client) and what the test reads of it: its report
// lines, the latest value of each report, and waits on them, each bounded.
class LobbyClient {
public:
    using Clock = test_support::PeerProcess::Clock;
    static constexpr std::chrono::seconds STEP_LIMIT{20};

    LobbyClient(std::string client_name, const std::vector<std::string> &arguments,
                const std::filesystem::path &log_file, const std::map<std::string, std::string> &environment)
        : name(std::move(client_name)), process(QUILLMOOR_LOBBY_CLIENT_PATH, arguments, log_file, environment) {}

    void send(const std::string &command) { process.send(command); }

    // Where the lines said from now on begin.
    [[nodiscard]] std::size_t mark() const { return process.line_count(); }

    // The latest value of a report ("ROWS", "START", ...); none before its first line.
    [[nodiscard]] std::optional<std::string> latest(const std::string &report) const {
        const std::vector<std::string> lines = process.lines();
        const std::string prefix = report + " ";
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (line->starts_with(prefix)) {
                return line->substr(prefix.size());
            }
        }
        return std::nullopt;
    }

    // Until the report's latest value satisfies `holds`.
    bool wait_value(const std::string &report, const std::function<bool(const std::string &)> &holds,
                    std::chrono::seconds limit = STEP_LIMIT) {
        return test_support::wait_until(
            [&] {
                const std::optional<std::string> value = latest(report);
                return value && holds(*value);
            },
            limit);
    }
    bool wait_value(const std::string &report, const std::string &expected, std::chrono::seconds limit = STEP_LIMIT) {
        return wait_value(
            report, [&](const std::string &value) { return value == expected; }, limit);
    }

    // A line said at or after `since` that satisfies `matches`.
    std::optional<std::string> wait_line(const std::function<bool(const std::string &)> &matches, std::size_t since,
                                         std::chrono::seconds limit = STEP_LIMIT) {
        return process.wait_for_line(matches, test_support::deadline_in(limit), since);
    }
    bool wait_line(const std::string &expected, std::size_t since, std::chrono::seconds limit = STEP_LIMIT) {
        return wait_line([&](const std::string &line) { return line == expected; }, since, limit).has_value();
    }

    [[nodiscard]] std::size_t count_lines(const std::function<bool(const std::string &)> &matches,
                                          std::size_t since) const {
        const std::vector<std::string> all = process.lines();
        return static_cast<std::size_t>(
            std::count_if(all.begin() + static_cast<std::ptrdiff_t>(std::min(since, all.size())), all.end(), matches));
    }

    // The local player's id, from the row marked local.
    [[nodiscard]] std::int64_t own_id() const {
        std::istringstream rows(latest("ROWS").value_or(""));
        for (std::string row; rows >> row;) {
            if (row.find(":L") != std::string::npos) {
                return std::stoll(row.substr(0, row.find(':')));
            }
        }
        return 0;
    }

    [[nodiscard]] std::vector<std::string> lines() const { return process.lines(); }

    const std::string name;

private:
    test_support::PeerProcess process;
};

// A row of a "ROWS" report: "<id>:<L|-><O|-><R|->:<character>".
inline std::string row(std::int64_t id, bool local, bool owner, bool ready, int character = 0) {
    return std::to_string(id) + ":" + (local ? "L" : "-") + (owner ? "O" : "-") + (ready ? "R" : "-") + ":" +
           std::to_string(character);
}

// The TURN server's password, which the clients' property files give unless told otherwise.
constexpr const char *TURN_PASSWORD = "lobby-e2e-turn-password-0123456789-abcdefghijklmnop";

// How a client is started.
struct ClientOptions {
    bool start_on_lobby = false;
    // Links only through the TURN server.
    bool relay_only = false;
    std::string turn_password = TURN_PASSWORD;
};

// Lobby clients in processes of their own against the test sync server (a process per test, on a
// port the system picks), each with a debug property file of its own that names the server, the
// game version and the ICE servers; with a TURN server, a coturn on 127.0.0.1:3478, the port the
// lobby's streams use. Skips itself outside a loopback-only network namespace; every process is
// stopped in the teardown, and the logs are shown when the test failed.
class LobbyClientsTest : public testing::Test {
protected:
    static constexpr const char *GAME_VERSION = "20240213";
    static constexpr std::uint16_t TURN_PORT = 3478;

    // Whether the test runs coturn; tests that do hold the ctest lock of its fixed port.
    [[nodiscard]] virtual bool with_turn_server() const { return true; }

    void SetUp() override {
        if (const std::string reason = juice_test::why_not_loopback_only(); !reason.empty()) {
            GTEST_SKIP() << "Needs a network namespace with only loopback: " << reason;
        }
        const auto *test = testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("quillmoor-lobby-" + std::to_string(::getpid()) + "-" + test->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "tls");
        if (with_turn_server()) {
            turn = std::make_unique<juice_test::TurnServer>(TURN_PASSWORD, TURN_PORT);
        }
    }

    void TearDown() override {
        if (HasFailure()) {
            for (const auto &client : clients) {
                std::cerr << "---- " << client->name << " said ----\n";
                for (const std::string &line : client->lines()) {
                    std::cerr << line << "\n";
                }
            }
        }
        clients.clear();
        if (server) {
            server->stop();
        }
        server.reset();
        if (folder.empty()) {
            return;
        }
        std::vector<std::string> logs{"server.log"};
        for (const std::string &name : client_names) {
            logs.push_back(name + ".log");
        }
        for (const std::string &log : logs) {
            const std::string text = read(folder / log);
            // A sanitizer's report in any client fails the test, whatever else passed.
            EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << log << ":\n" << text;
            // No link's password in a client's whole log.
            if (log != "server.log") {
                EXPECT_EQ(clear_ice_passwords(text), std::vector<std::string>{}) << log;
            }
            if (HasFailure()) {
                std::cerr << "---- " << log << " ----\n" << text;
            }
        }
        if (HasFailure() && turn) {
            std::cerr << "---- coturn ----\n" << turn->log_text();
        }
        turn.reset();
        std::filesystem::remove_all(folder);
    }

    // The test sync server; false (with a failure) when it does not listen in time.
    bool start_server(const std::vector<std::string> &extra_arguments = {}) {
        std::vector<std::string> arguments{QUILLMOOR_SYNC_SERVER_PATH, "--tls-dir", (folder / "tls").string(), "--port",
                                           "0"};
        arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
        server = std::make_unique<test_support::ChildProcess>(arguments, std::map<std::string, std::string>{},
                                                              folder / "server.out", folder / "server.log");
        const std::string listening = "sync server listening on 127.0.0.1:";
        const bool listens = test_support::wait_until(
            [&] {
                const std::string out = read(folder / "server.out");
                const std::size_t at = out.find(listening);
                if (at == std::string::npos || out.find('\n', at) == std::string::npos) {
                    return false;
                }
                server_port = std::stoi(out.substr(at + listening.size()));
                return true;
            },
            std::chrono::seconds{20});
        EXPECT_TRUE(listens) << "the sync server did not start:\n" << read(folder / "server.log");
        return listens;
    }

    void stop_server() { server->stop(); }

    LobbyClient &start_client(const std::string &name, const ClientOptions &options = {}) {
        std::vector<std::string> arguments{"--project", QUILLMOOR_GAME_PROJECT_DIR, "--start",
                                           options.start_on_lobby ? "lobby" : "home"};
        if (options.relay_only) {
            arguments.emplace_back("--relay-only");
        }
        const std::filesystem::path data = folder / (name + "-data");
        std::filesystem::create_directories(data);
        const std::map<std::string, std::string> environment{
            {"QUILLMOOR_DEBUG_CONFIG", write_property_file(name, options.turn_password).string()},
            {"SSL_CERT_FILE", (folder / "tls" / "authority.pem").string()},
            // Settings of its own (user://).
            {"XDG_DATA_HOME", data.string()},
        };
        client_names.push_back(name);
        clients.push_back(std::make_unique<LobbyClient>(name, arguments, folder / (name + ".log"), environment));
        return *clients.back();
    }

    // On the lobby, shown online in a room of its own.
    static bool in_own_room(LobbyClient &client) {
        return client.wait_value("STATUS", "CONNECTED") && client.wait_value("ROWS", [](const std::string &rows) {
            return rows.find(' ') == std::string::npos && rows.find(":LO") != std::string::npos;
        });
    }

    static std::string read(const std::filesystem::path &path) {
        std::ifstream stream(path);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
    std::uint16_t server_port = 0;

private:
    std::filesystem::path write_property_file(const std::string &name, const std::string &turn_password) const {
        const std::filesystem::path file = folder / (name + ".info");
        std::ofstream(file) << "game\n{\n"
                            << "    version \"" << GAME_VERSION << "\"\n"
                            << "    sync_server\n    {\n        host 127.0.0.1\n        port " << server_port
                            << "\n    }\n"
                            << "    ice\n    {\n        stun_host 127.0.0.1\n        turn_host 127.0.0.1\n"
                            << "        turn_password \"" << turn_password << "\"\n    }\n}\n";
        return file;
    }

    std::unique_ptr<juice_test::TurnServer> turn;
    std::unique_ptr<test_support::ChildProcess> server;
    std::vector<std::string> client_names;
    std::vector<std::unique_ptr<LobbyClient>> clients;
};

} // namespace lobby_test
