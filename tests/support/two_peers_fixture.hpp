#pragma once

#include "peers_fixture.hpp"

#include <filesystem>
#include <vector>

namespace test_support {

// Two game clients in two processes (the coordinator's test peer), each with the library in the
// stand-in engine and its own coordinator and traversal manager. link_up() plays the sync
// server: each side gets the other's description, and the link comes up over real ICE on
// loopback. Skips itself outside a loopback-only network namespace.
class TwoPeersFixture : public PeersFixture {
protected:
    static constexpr std::int64_t ALICE = 11;
    static constexpr std::int64_t BOB = 22;

    [[nodiscard]] std::vector<Member> members() const override { return {{"alice", ALICE}, {"bob", BOB}}; }
    [[nodiscard]] std::filesystem::path peer_executable() const override { return QUILLMOOR_COORDINATOR_PEER_PATH; }

    void SetUp() override {
        PeersFixture::SetUp();
        if (peers.size() == 2) {
            alice = peers[0].get();
            bob = peers[1].get();
        }
    }

    void TearDown() override {
        alice = nullptr;
        bob = nullptr;
        PeersFixture::TearDown();
    }

    PeerProcess *alice = nullptr;
    PeerProcess *bob = nullptr;
};

} // namespace test_support
