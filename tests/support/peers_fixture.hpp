#pragma once

#include "bounded_wait.hpp"
#include "loopback_network.hpp"
#include "peer_process.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Game clients in processes of their own (a test peer executable), each with the library in the
// stand-in engine and its own coordinator and traversal manager, one ICE stream to every other
// member. link_up() plays the sync server: each side gets every other side's description, and
// the links come up over real ICE on loopback. Skips itself outside a loopback-only network
// namespace.
class PeersFixture : public testing::Test {
protected:
    using Clock = PeerProcess::Clock;

    struct Member {
        std::string name; // names the log file
        std::int64_t player_id = 0;
    };

    static constexpr std::int64_t ICE_REQUEST = 5001;
    static constexpr std::chrono::seconds LINK_LIMIT{30};

    [[nodiscard]] virtual std::vector<Member> members() const = 0;
    [[nodiscard]] virtual std::filesystem::path peer_executable() const = 0;
    // Added to every peer's command line.
    [[nodiscard]] virtual std::vector<std::string> peer_arguments() const { return {}; }

    void SetUp() override {
        if (const std::string reason = juice_test::why_not_loopback_only(); !reason.empty()) {
            GTEST_SKIP() << "Needs a network namespace with only loopback: " << reason;
        }
        logs = std::filesystem::temp_directory_path() / ("quillmoor-peers-" + std::to_string(::getpid()));
        std::filesystem::create_directories(logs);
        team = members();
        for (const Member &member : team) {
            std::vector<std::int64_t> remotes;
            for (const Member &other : team) {
                if (other.player_id != member.player_id) {
                    remotes.push_back(other.player_id);
                }
            }
            peers.push_back(std::make_unique<PeerProcess>(peer_executable(), member.player_id, remotes, ICE_REQUEST,
                                                          QUILLMOOR_GAME_PROJECT_DIR, logs / (member.name + ".log"),
                                                          peer_arguments()));
        }
    }

    void TearDown() override {
        peers.clear();
        if (logs.empty()) {
            return;
        }
        for (const Member &member : team) {
            const std::string log = read_log(member.name + ".log");
            // A sanitizer's report in any process fails the test, whatever else passed.
            EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << member.name << ":\n" << log;
            if (HasFailure()) {
                std::cerr << "---- " << member.name << " ----\n" << log;
            }
        }
        std::filesystem::remove_all(logs);
    }

    [[nodiscard]] std::string read_log(const std::string &name) const {
        std::ifstream stream(logs / name);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    // Every pair linked; then every peer reports "CONNECTED".
    void link_up() {
        for (std::size_t from = 0; from < peers.size(); ++from) {
            for (std::size_t to = 0; to < peers.size(); ++to) {
                if (from == to) {
                    continue;
                }
                const std::string prefix = "SDP " + std::to_string(team[to].player_id) + " ";
                const std::optional<std::string> sdp = peers[from]->wait_for_prefix(prefix, deadline_in(LINK_LIMIT));
                ASSERT_TRUE(sdp) << team[from].name << " did not finish gathering for " << team[to].name;
                peers[to]->send("REMOTE " + std::to_string(team[from].player_id) + " " + sdp->substr(prefix.size()));
            }
        }
        for (std::size_t index = 0; index < peers.size(); ++index) {
            ASSERT_TRUE(peers[index]->wait_for_prefix("CONNECTED", deadline_in(LINK_LIMIT)))
                << team[index].name << " did not connect";
        }
    }

    std::filesystem::path logs;
    std::vector<Member> team;
    // In the order of members().
    std::vector<std::unique_ptr<PeerProcess>> peers;
};

} // namespace test_support
