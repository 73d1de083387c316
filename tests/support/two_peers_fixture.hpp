#pragma once

#include "bounded_wait.hpp"
#include "loopback_network.hpp"
#include "peer_process.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Two game clients in two processes (the test peer executable), each with the library in the
// stand-in engine and its own coordinator and traversal manager. link_up() plays the sync
// server: each side gets the other's description, and the link comes up over real ICE on
// loopback. Skips itself outside a loopback-only network namespace.
class TwoPeersFixture : public testing::Test {
protected:
    using Clock = PeerProcess::Clock;

    static constexpr std::int64_t ALICE = 11;
    static constexpr std::int64_t BOB = 22;
    static constexpr std::int64_t ICE_REQUEST = 5001;
    static constexpr std::chrono::seconds LINK_LIMIT{30};

    // Added to both peers' command lines.
    [[nodiscard]] virtual std::vector<std::string> peer_arguments() const { return {}; }

    void SetUp() override {
        if (const std::string reason = juice_test::why_not_loopback_only(); !reason.empty()) {
            GTEST_SKIP() << "Needs a network namespace with only loopback: " << reason;
        }
        logs = std::filesystem::temp_directory_path() / ("quillmoor-two-peers-" + std::to_string(::getpid()));
        std::filesystem::create_directories(logs);
        alice = start(ALICE, BOB);
        bob = start(BOB, ALICE);
    }

    void TearDown() override {
        alice.reset();
        bob.reset();
        if (logs.empty()) {
            return;
        }
        for (const char *name : {"alice.log", "bob.log"}) {
            const std::string log = read_log(name);
            // A sanitizer's report in either process fails the test, whatever else passed.
            EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << name << ":\n" << log;
            if (HasFailure()) {
                std::cerr << "---- " << name << " ----\n" << log;
            }
        }
        std::filesystem::remove_all(logs);
    }

    [[nodiscard]] std::string read_log(const std::string &name) const {
        std::ifstream stream(logs / name);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    void link_up() {
        const std::optional<std::string> alice_sdp =
            alice->wait_for_prefix("SDP ", test_support::deadline_in(LINK_LIMIT));
        const std::optional<std::string> bob_sdp = bob->wait_for_prefix("SDP ", test_support::deadline_in(LINK_LIMIT));
        ASSERT_TRUE(alice_sdp && bob_sdp) << "gathering did not finish";
        alice->send("REMOTE " + bob_sdp->substr(4));
        bob->send("REMOTE " + alice_sdp->substr(4));
        ASSERT_TRUE(alice->wait_for_prefix("CONNECTED", test_support::deadline_in(LINK_LIMIT)));
        ASSERT_TRUE(bob->wait_for_prefix("CONNECTED", test_support::deadline_in(LINK_LIMIT)));
    }

    std::filesystem::path logs;
    std::unique_ptr<PeerProcess> alice;
    std::unique_ptr<PeerProcess> bob;

private:
    std::unique_ptr<PeerProcess> start(std::int64_t local, std::int64_t remote) {
        return std::make_unique<PeerProcess>(QUILLMOOR_COORDINATOR_PEER_PATH, local, remote, ICE_REQUEST,
                                             QUILLMOOR_GAME_PROJECT_DIR,
                                             logs / (local == ALICE ? "alice.log" : "bob.log"), peer_arguments());
    }
};

} // namespace test_support
