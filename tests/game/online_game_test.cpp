// Online games between game peers, each a process of its own with the library in the stand-in
// engine and the wired game level, linked over real ICE on loopback; the test plays the sync
// server and the players. The lowest id owns the lobby.
#include "online_game_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace online_game;

// The game scene's first two spawn points.
constexpr float SPAWN_OFFSET = 4.0F;

// Where a position lies on the ground plane, its height dropped.
Position on_ground(const Position &position) {
    return {position.x, 0.0F, position.z};
}

const Position FIRST_SPAWN_POINT{-SPAWN_OFFSET, 0.0F, -SPAWN_OFFSET};
const Position SECOND_SPAWN_POINT{SPAWN_OFFSET, 0.0F, -SPAWN_OFFSET};

// What one jewel adds to the score, as the project's jewel scene sets it.
int jewel_value() {
    std::ifstream scene(std::filesystem::path(QUILLMOOR_GAME_PROJECT_DIR) / "assets/consumables/jewel/jewel.tscn");
    const std::regex value_line("gold_value = ([0-9]+)");
    for (std::string line; std::getline(scene, line);) {
        std::smatch match;
        if (std::regex_match(line, match, value_line)) {
            return std::stoi(match[1]);
        }
    }
    return 0;
}

class TwoPlayerGameTest : public OnlineGameTest {
protected:
    [[nodiscard]] std::vector<Member> members() const override { return {{"alice", ALICE}, {"bob", BOB}}; }
};

// Soldiers with the rings of the soldier's scene.
class TwoPlayerRingGameTest : public TwoPlayerGameTest {
protected:
    [[nodiscard]] bool soldiers_carry_rings() const override { return true; }
};

class ThreePlayerGameTest : public OnlineGameTest {
protected:
    [[nodiscard]] std::vector<Member> members() const override {
        return {{"alice", ALICE}, {"bob", BOB}, {"carol", CAROL}};
    }
};

// Where each peer's soldier stands on its own peer, and the other peer's copy of it.
bool soldiers_agree(const GameView &alice, const GameView &bob, float tolerance) {
    return alice.soldiers.size() == 2 && bob.soldiers.size() == 2 &&
           alice.soldiers.at(ALICE).distance_to(bob.soldiers.at(ALICE)) < tolerance &&
           alice.soldiers.at(BOB).distance_to(bob.soldiers.at(BOB)) < tolerance;
}

TEST_F(TwoPlayerGameTest, SoldiersFollowTheirPeersAndTheOwnersEnemiesAndSpearsAreShownOnBoth) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    PeerProcess &alice = peer(ALICE);
    PeerProcess &bob = peer(BOB);

    // Each steers its own soldier for a while; the other's copy follows it there.
    const GameView alice_start = wait_for_view(alice, [](const GameView &view) { return view.soldiers.size() == 2; });
    ASSERT_EQ(alice_start.soldiers.size(), 2U);
    EXPECT_EQ(alice_start.local_soldier, ALICE);
    // Both screens wired: a soldier per player, on the spawn point of its index (by id), before
    // anybody moves.
    const GameView bob_start = wait_for_view(bob, [](const GameView &view) { return view.soldiers.size() == 2; });
    ASSERT_EQ(bob_start.soldiers.size(), 2U);
    EXPECT_EQ(bob_start.local_soldier, BOB);
    for (const GameView *view : {&alice_start, &bob_start}) {
        EXPECT_LT(on_ground(view->soldiers.at(ALICE)).distance_to(FIRST_SPAWN_POINT), 0.5F) << view->soldiers.at(ALICE);
        EXPECT_LT(on_ground(view->soldiers.at(BOB)).distance_to(SECOND_SPAWN_POINT), 0.5F) << view->soldiers.at(BOB);
    }
    ASSERT_TRUE(command(alice, "PRESS ui_up", "PRESSED"));
    ASSERT_TRUE(command(bob, "PRESS ui_down", "PRESSED"));
    wait_for_view(alice, [&](const GameView &view) {
        return view.soldiers.at(ALICE).distance_to(alice_start.soldiers.at(ALICE)) > 3.0F;
    });
    ASSERT_TRUE(command(alice, "RELEASE ui_up", "RELEASED"));
    ASSERT_TRUE(command(bob, "RELEASE ui_down", "RELEASED"));
    GameView alice_view;
    const GameView bob_view = wait_for_view(bob, [&](const GameView &view) {
        alice_view = view_of(alice).value_or(GameView{});
        return soldiers_agree(alice_view, view, 0.2F);
    });
    ASSERT_TRUE(soldiers_agree(alice_view, bob_view, 0.2F))
        << "alice sees " << alice_view.soldiers[ALICE] << " and " << alice_view.soldiers[BOB] << ", bob sees "
        << GameView(bob_view).soldiers[ALICE] << " and " << GameView(bob_view).soldiers[BOB];
    EXPECT_GT(alice_view.soldiers.at(ALICE).distance_to(alice_start.soldiers.at(ALICE)), 3.0F);
    EXPECT_GT(bob_view.soldiers.at(BOB).distance_to(alice_start.soldiers.at(BOB)), 1.0F);
    EXPECT_EQ(bob_view.local_soldier, BOB);

    // Only the owner spawns; the other peer shows the owner's enemies where the owner has them.
    const GameView bob_enemies = wait_for_view(bob, [](const GameView &view) { return view.live_enemies.size() >= 2; });
    ASSERT_GE(bob_enemies.live_enemies.size(), 2U);
    const GameView owner_enemies = view_of(alice).value_or(GameView{});
    for (const auto &[id, position] : bob_enemies.live_enemies) {
        SCOPED_TRACE("enemy " + std::to_string(id));
        ASSERT_TRUE(owner_enemies.has_enemy(id)) << "an enemy the owner never spawned";
        if (owner_enemies.live_enemies.contains(id)) {
            // One snapshot apart at most, with both moving at about one unit per second.
            EXPECT_LT(position.distance_to(owner_enemies.live_enemies.at(id)), 1.5F);
        }
    }
    EXPECT_EQ(alice_view.owner, ALICE);
    EXPECT_TRUE(alice_view.owns_lobby);
    EXPECT_EQ(bob_view.owner, ALICE);
    EXPECT_FALSE(bob_view.owns_lobby);

    // Bob's spear falls onto the enemy nearest to his soldier, on his peer and on Alice's.
    ASSERT_TRUE(command(bob, "SPEAR", "SPEAR 1"));
    const GameView alice_spears = wait_for_view(alice, [](const GameView &view) { return view.spears > 0; });
    EXPECT_EQ(alice_spears.spears, 1);
}

TEST_F(TwoPlayerGameTest, AKillDiesOnBothPeersDropsOneJewelEachAndAPickUpIsCountedOnce) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    PeerProcess &alice = peer(ALICE);
    PeerProcess &bob = peer(BOB);

    const GameView before = wait_for_view(bob, [](const GameView &view) { return view.live_enemies.size() >= 2; });
    ASSERT_GE(before.live_enemies.size(), 2U);
    // The latest: just spawned, still far from the soldiers, so no swing area kills it first.
    const std::int64_t first = before.live_enemies.rbegin()->first;

    // A hit on the peer that does not own the lobby: announced, and the owner's enemy dies too.
    EXPECT_EQ(command(bob, "KILL " + std::to_string(first), "KILLED"), "KILLED " + std::to_string(first) + " true");
    const auto dropped = [&](std::int64_t id) {
        return [id](const GameView &view) { return view.jewels.count(id) == 1 && !view.has_enemy(id); };
    };
    const GameView alice_after = wait_for_view(alice, dropped(first));
    const GameView bob_after = wait_for_view(bob, dropped(first));
    for (const GameView *view : {&alice_after, &bob_after}) {
        EXPECT_EQ(view->jewels.count(first), 1U) << "one jewel per enemy id on each peer";
        EXPECT_FALSE(view->has_enemy(first));
    }
    ASSERT_TRUE(alice_after.jewels.contains(first));

    // Alice picks it up: counted on her peer and on Bob's, who still held it, once each.
    ASSERT_TRUE(command(alice, "COLLECT " + std::to_string(first), "COLLECTING"));
    const auto collected = [&](std::int64_t id) {
        return [id](const GameView &view) { return !view.jewels.contains(id) && view.score > 0; };
    };
    const GameView alice_scored = wait_for_view(alice, collected(first));
    const GameView bob_scored = wait_for_view(bob, collected(first));
    const int value = alice_scored.score;
    EXPECT_GT(value, 0);
    EXPECT_EQ(bob_scored.score, value) << "counted twice, or the larger total not kept";
    EXPECT_EQ(alice_scored.score_label, std::to_string(value));
    EXPECT_EQ(bob_scored.score_label, std::to_string(value));

    // A kill on the owner's peer, picked up on Bob's: both totals become two jewels' worth. The
    // enemy is picked now: one picked with the first would have had time to walk up to a soldier,
    // whose touch would collect its jewel.
    const GameView later = wait_for_view(
        bob, [&](const GameView &view) { return !view.live_enemies.empty() && view.live_enemies.rbegin()->first > first; });
    ASSERT_FALSE(later.live_enemies.empty());
    const std::int64_t second = later.live_enemies.rbegin()->first;
    EXPECT_EQ(command(alice, "KILL " + std::to_string(second), "KILLED"), "KILLED " + std::to_string(second) + " true");
    wait_for_view(alice, dropped(second));
    ASSERT_TRUE(wait_for_view(bob, dropped(second)).jewels.contains(second));
    ASSERT_TRUE(command(bob, "COLLECT " + std::to_string(second), "COLLECTING"));
    const auto doubled = [&](const GameView &view) { return view.score == 2 * value; };
    EXPECT_EQ(wait_for_view(bob, doubled).score, 2 * value);
    EXPECT_EQ(wait_for_view(alice, doubled).score, 2 * value);
    // A second pick-up of a jewel that is gone changes nothing.
    ASSERT_TRUE(command(alice, "COLLECT " + std::to_string(second), "COLLECTING"));
    EXPECT_EQ(view_of(alice).value_or(GameView{}).score, 2 * value);
    EXPECT_EQ(view_of(bob).value_or(GameView{}).score, 2 * value);
}

// Each soldier carries its ring of orbiting weapons on every peer. Nobody attacks and no spear
// falls, so only a ring kills: an enemy that walks into one dies on both peers, each drops one
// jewel for it, and its pick-up is counted once.
TEST_F(TwoPlayerRingGameTest, AnEnemyWalkingIntoARingDiesOnBothPeersWithOneJewelCountedOnce) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    PeerProcess &alice = peer(ALICE);
    PeerProcess &bob = peer(BOB);

    float ring_radius = 0.0F;
    for (PeerProcess *side : {&alice, &bob}) {
        ASSERT_EQ(wait_for_view(*side, [](const GameView &view) { return view.soldiers.size() == 2; }).soldiers.size(),
                  2U);
        for (const std::int64_t player : {ALICE, BOB}) {
            SCOPED_TRACE("ring of " + std::to_string(player));
            const std::optional<std::string> ring = command(*side, "RING " + std::to_string(player), "RING");
            ASSERT_TRUE(ring.has_value());
            std::istringstream words(*ring);
            std::string word;
            std::int64_t owner = 0;
            words >> word >> owner;
            EXPECT_EQ(owner, player);
            std::vector<float> distances;
            for (float distance = 0; words >> distance;) {
                distances.push_back(distance);
            }
            // Several weapons, all on one circle around the soldier.
            ASSERT_GE(distances.size(), 2U) << *ring;
            for (const float distance : distances) {
                EXPECT_NEAR(distance, distances.front(), 0.01F) << *ring;
            }
            EXPECT_GT(distances.front(), 1.0F) << *ring;
            ring_radius = distances.front();
        }
    }

    // The first death on the owner's peer, where the enemy was when it died: within a ring's
    // reach (the weapon's and the enemy's size) of a soldier, none of which moves.
    const std::optional<std::string> death = alice.wait_for_prefix("DEATH ", deadline_in(GAME_LIMIT));
    ASSERT_TRUE(death.has_value()) << "no enemy died";
    std::istringstream words(*death);
    std::string word;
    std::int64_t victim_id = 0;
    Position died_at;
    ASSERT_TRUE(words >> word >> victim_id >> died_at.x >> died_at.y >> died_at.z) << *death;
    const GameView owner_view = view_of(alice).value_or(GameView{});
    ASSERT_EQ(owner_view.soldiers.size(), 2U);
    float nearest = std::numeric_limits<float>::max();
    for (const auto &[player, position] : owner_view.soldiers) {
        nearest = std::min(nearest, on_ground(died_at).distance_to(on_ground(position)));
    }
    EXPECT_LT(nearest, ring_radius + 1.5F) << "enemy " << victim_id << " died at " << died_at << ", away from every ring";

    const auto dropped = [id = victim_id](const GameView &view) {
        return view.jewels.count(id) == 1 && !view.has_enemy(id);
    };
    for (PeerProcess *side : {&alice, &bob}) {
        const GameView after = wait_for_view(*side, dropped);
        EXPECT_EQ(after.jewels.count(victim_id), 1U) << "one jewel per enemy id on each peer";
        EXPECT_FALSE(after.has_enemy(victim_id));
    }

    ASSERT_TRUE(command(bob, "COLLECT " + std::to_string(victim_id), "COLLECTING"));
    const auto collected = [id = victim_id](const GameView &view) {
        return !view.jewels.contains(id) && view.score > 0;
    };
    const int value = jewel_value();
    ASSERT_GT(value, 0);
    for (PeerProcess *side : {&bob, &alice}) {
        const GameView scored = wait_for_view(*side, collected);
        EXPECT_EQ(scored.score, value) << "not counted, or counted twice";
        EXPECT_EQ(scored.score_label, std::to_string(value));
    }
}

// The lobby owner's process dies without a word: the other peer's heartbeat misses it four
// ticks in a row, reports it, removes its soldier once, and its game ends with the owner gone.
TEST_F(TwoPlayerGameTest, TheLatencyIsShownAndASilentOwnerIsReportedAndItsSoldierRemovedOnce) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    PeerProcess &alice = peer(ALICE);
    PeerProcess &bob = peer(BOB);
    const std::regex ping("Ping: [0-9]+ ms");
    for (PeerProcess *side : {&alice, &bob}) {
        const GameView view = wait_for_view(*side, [&](const GameView &latest) {
            return latest.soldiers.size() == 2 && std::regex_match(latest.latency_label, ping);
        });
        EXPECT_TRUE(std::regex_match(view.latency_label, ping)) << view.latency_label;
    }

    alice.kill();
    ASSERT_TRUE(bob.wait_for_prefix("HOST GONE", deadline_in(GAME_LIMIT)));
    // The owner-gone ending on the game-over screen.
    EXPECT_EQ(bob.wait_for_prefix("GAME OVER", deadline_in(GAME_LIMIT)), "GAME OVER The game host disconnected");
    // A few more heartbeat ticks, for a second report to show up, were there one.
    wait_for_view(
        bob, [](const GameView &) { return false; }, std::chrono::seconds{2});
    EXPECT_EQ(count_lines(bob, "REMOVED " + std::to_string(ALICE)), 1U);
    EXPECT_EQ(count_lines(bob, "HOST GONE"), 1U);
    EXPECT_GE(count_lines(bob, "DISCONNECTED " + std::to_string(ALICE)), 1U);
    // The soldiers left when the game ended: Bob's own.
    EXPECT_EQ(count_lines(bob, "SOLDIERS " + std::to_string(BOB)), 1U);
    EXPECT_TRUE(view_of(bob).value_or(GameView{}).soldiers.empty()) << "the switch frees the soldiers";
    bob.send("QUIT");
    EXPECT_EQ(bob.wait_for_exit(deadline_in(GAME_LIMIT)), 0);
    const std::string log = read_log("bob.log");
    EXPECT_EQ(count_text(log, "Player 11 has disconnected due to inactivity. Missed count: 4"), 1U);
    EXPECT_EQ(count_text(log, "Lobby owner disconnected. Stopping the game"), 1U);
}

// Three players: all agree on who owns the lobby and show only the owner's enemies; an echo
// stamped by Carol that Bob sends reaches Alice too, who ignores it, while Carol takes it as her
// own heartbeat's round trip; when Carol's process dies, Alice and Bob each report her to the
// other and remove her soldier once.
TEST_F(ThreePlayerGameTest, TheOwnerIsAgreedAnEchoForAnotherPeerIsIgnoredAndADepartureIsReportedByPeers) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    std::map<std::int64_t, GameView> views;
    for (const std::int64_t id : {ALICE, BOB, CAROL}) {
        views[id] = wait_for_view(
            peer(id), [](const GameView &view) { return view.soldiers.size() == 3 && !view.live_enemies.empty(); });
        EXPECT_EQ(views[id].owner, ALICE) << "peer " << id;
        EXPECT_EQ(views[id].owns_lobby, id == ALICE) << "peer " << id;
        EXPECT_EQ(views[id].local_soldier, id);
        EXPECT_EQ(views[id].soldiers.size(), 3U);
    }
    const GameView owner_now = view_of(peer(ALICE)).value_or(GameView{});
    for (const std::int64_t id : {BOB, CAROL}) {
        for (const auto &[enemy, position] : views[id].live_enemies) {
            EXPECT_TRUE(owner_now.has_enemy(enemy)) << "peer " << id << " shows enemy " << enemy;
        }
    }

    // Stamped four seconds ago: taken as a round trip only by the stamper. Bob's real echo of
    // Carol's own heartbeat may replace that round trip before her label's next tick, so the
    // forged echo goes again until her label shows it.
    const auto slow_ping = [](const std::string &line) {
        std::smatch match;
        static const std::regex ping("PING Ping: ([0-9]+) ms");
        return std::regex_match(line, match, ping) && std::stoll(match[1]) >= 1000;
    };
    const Clock::time_point echo_deadline = deadline_in(GAME_LIMIT);
    std::optional<std::string> slow;
    while (!slow && Clock::now() < echo_deadline) {
        const std::size_t from = peer(CAROL).line_count();
        ASSERT_TRUE(command(peer(BOB), "ECHO " + std::to_string(CAROL) + " 4000", "ECHOED"));
        slow = peer(CAROL).wait_for_line(slow_ping, std::min(echo_deadline, Clock::now() + std::chrono::seconds{1}),
                                         from);
    }
    EXPECT_TRUE(slow.has_value()) << "Carol took no round trip from it";
    // Alice's label has had a few ticks to show it, had she taken it.
    wait_for_view(
        peer(ALICE), [](const GameView &) { return false; }, std::chrono::seconds{1});
    const std::vector<std::string> alice_lines = peer(ALICE).lines();
    EXPECT_EQ(std::count_if(alice_lines.begin(), alice_lines.end(), slow_ping), 0);

    peer(CAROL).kill();
    for (const std::int64_t id : {ALICE, BOB}) {
        ASSERT_TRUE(peer(id).wait_for_prefix("REMOVED " + std::to_string(CAROL), deadline_in(GAME_LIMIT)));
    }
    // The first to miss her four times reports her to the other, whose record is then closed,
    // so the report reaches at least one of them; neither removes her twice.
    const std::string reported = "Player 33 has disconnected (identified by another player)";
    EXPECT_TRUE(test_support::wait_until(
        [&] { return count_text(read_log("alice.log"), reported) + count_text(read_log("bob.log"), reported) >= 1; },
        GAME_LIMIT));
    for (const std::int64_t id : {ALICE, BOB}) {
        SCOPED_TRACE("peer " + std::to_string(id));
        PeerProcess &side = peer(id);
        const GameView after = view_of(side).value_or(GameView{});
        EXPECT_EQ(after.soldiers.size(), 2U);
        EXPECT_FALSE(after.soldiers.contains(CAROL));
        EXPECT_EQ(count_lines(side, "REMOVED " + std::to_string(CAROL)), 1U);
        EXPECT_EQ(count_lines(side, "HOST GONE"), 0U);
    }
}

} // namespace
