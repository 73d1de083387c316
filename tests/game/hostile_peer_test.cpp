// One hostile player in an online game: a game peer that sends crafted game messages through its
// own coordinator (the game peer's hostile verbs) to victims linked to it over real ICE on
// loopback, as the lobby owner and as a member. The victims stay playable, their memory and
// logs bounded, and what honest play needs (a later score, a returning enemy) still arrives.
#include "online_game_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace online_game;

// Memory growth allowed to a victim under a flood: loose, since AddressSanitizer's quarantine and
// the allocators' caches inflate the resident set; the faults grew it by hundreds of MiB.
constexpr std::int64_t RESIDENT_GROWTH_LIMIT_KB = 64 * 1024;
// What all of a victim's inboxes may hold at once: a few MiB.
constexpr std::size_t INBOX_BYTES_LIMIT = 4 * 1024 * 1024;
// What a victim's inboxes may still hold once it has caught up with a flood: a soldier state or
// two between frames.
constexpr std::size_t CAUGHT_UP_MESSAGES = 8;
// Generous for a hundred thousand datagrams from a sanitized peer.
constexpr std::chrono::seconds FLOOD_LIMIT{180};

struct Memory {
    std::size_t inbox_bytes = 0;
    std::size_t inbox_messages = 0;
    std::int64_t resident_kb = 0;
};

std::optional<Memory> memory_of(PeerProcess &peer) {
    const std::size_t from = peer.line_count();
    peer.send("MEMORY");
    const std::optional<std::string> line = peer.wait_for_prefix("MEMORY ", deadline_in(GAME_LIMIT), from);
    Memory memory;
    std::istringstream words(line.value_or(""));
    std::string word;
    if (words >> word >> memory.inbox_bytes >> memory.inbox_messages >> memory.resident_kb) {
        return memory;
    }
    return std::nullopt;
}

struct Limits {
    std::size_t jewel_cap = 0;
    std::size_t inbox_messages = 0;
    std::size_t inbox_bytes = 0;
    float max_coordinate = 0.0F;
    double snapshot_enemies_per_second = 0.0;
    double snapshot_enemy_burst = 0.0;
};

Limits limits_of(PeerProcess &peer) {
    const std::size_t from = peer.line_count();
    peer.send("LIMITS");
    std::istringstream words(peer.wait_for_prefix("LIMITS ", deadline_in(GAME_LIMIT), from).value_or(""));
    std::string word;
    Limits limits;
    words >> word >> limits.jewel_cap >> limits.inbox_messages >> limits.inbox_bytes >> limits.max_coordinate >>
        limits.snapshot_enemies_per_second >> limits.snapshot_enemy_burst;
    return limits;
}

std::size_t line_count_of(const std::string &log) {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
}

// The log lines holding the text.
std::vector<std::string> lines_with(const std::string &log, const std::string &text) {
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

bool all_finite(const std::map<std::int64_t, Position> &positions) {
    return std::all_of(positions.begin(), positions.end(), [](const auto &entry) { return entry.second.is_finite(); });
}

bool within(const Position &position, float bound) {
    return std::abs(position.x) <= bound && std::abs(position.y) <= bound && std::abs(position.z) <= bound;
}

class HostileGameTest : public OnlineGameTest {
protected:
    // What each peer last answered, next to the logs the fixture prints.
    void TearDown() override {
        if (HasFailure()) {
            for (std::size_t index = 0; index < peers.size(); ++index) {
                const std::vector<std::string> lines = peers[index]->lines();
                std::cerr << "---- " << team[index].name << "'s last answers ----\n";
                for (std::size_t line = lines.size() > 20 ? lines.size() - 20 : 0; line < lines.size(); ++line) {
                    std::cerr << lines[line] << "\n";
                }
            }
        }
        OnlineGameTest::TearDown();
    }

    // Sends the flood and waits until the hostile peer has sent all of it.
    bool flood(PeerProcess &hostile, const std::string &kind_and_count) {
        return command(hostile, "FLOOD " + kind_and_count, "FLOODED", FLOOD_LIMIT).has_value();
    }
};

// Alice owns the lobby, Bob is a member.
class TwoPlayerHostileTest : public HostileGameTest {
protected:
    [[nodiscard]] std::vector<Member> members() const override { return {{"alice", ALICE}, {"bob", BOB}}; }
};

class ThreePlayerHostileTest : public HostileGameTest {
protected:
    [[nodiscard]] std::vector<Member> members() const override {
        return {{"alice", ALICE}, {"bob", BOB}, {"carol", CAROL}};
    }
};

// A flood queues ahead of the hostile peer's own heartbeats, which reach the victim only once it
// has gone out: a heartbeat every ten seconds keeps the victim from taking the hostile peer for
// gone (four in a row missed) meanwhile, so that the link is still there for a later score.
class SlowHeartbeatHostileTest : public TwoPlayerHostileTest {
protected:
    [[nodiscard]] std::vector<std::string> timer_arguments() const override {
        return {"--enemy-period", "0.5", "--spear-period", "3600", "--heartbeat-period", "10"};
    }
};

// Three players whose owner spawns no enemies of its own: every enemy the others see comes from
// what the owner crafts.
class QuietOwnerHostileTest : public ThreePlayerHostileTest {
protected:
    [[nodiscard]] std::vector<std::string> timer_arguments() const override {
        return {"--enemy-period", "3600", "--spear-period", "3600", "--heartbeat-period", "0.25"};
    }
};

// The hostile lobby owner alternates snapshots of 512 new enemies with empty ones: each enemy
// a snapshot made dies with the next, dropping a jewel that its peer announces to the others.
// The owner's own announced drops fill most of the cap first, so that Bob's deaths reach it
// soon at the rate snapshots may create enemies: one cap holds for both, Bob's and Carol's
// jewels never exceed it, and Bob's soldier still walks.
TEST_F(QuietOwnerHostileTest, SnapshotsOfNewEnemiesLeaveNoMoreJewelsThanTheCapAndTheVictimStillWalks) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    PeerProcess &alice = peer(ALICE);
    PeerProcess &bob = peer(BOB);
    PeerProcess &carol = peer(CAROL);
    const Limits limits = limits_of(bob);
    ASSERT_GT(limits.jewel_cap, 0U);
    ASSERT_GT(limits.snapshot_enemies_per_second, 0.0);
    const GameView bob_start = wait_for_view(bob, [](const GameView &view) { return view.soldiers.size() == 3; });
    ASSERT_EQ(bob_start.local_soldier, BOB);

    // Drops the owner announces, up to a few below the cap.
    constexpr std::size_t LEFT_FOR_DEATHS = 16;
    ASSERT_GT(limits.jewel_cap, LEFT_FOR_DEATHS);
    const std::size_t announced = limits.jewel_cap - LEFT_FOR_DEATHS;
    ASSERT_TRUE(flood(alice, "jewel " + std::to_string(announced)));
    const GameView filled =
        wait_for_view(bob, [announced](const GameView &view) { return view.jewels.size() >= announced; });
    ASSERT_GE(filled.jewels.size(), announced);

    // Until Bob's deaths bring his jewels to the cap (at the rate snapshots may create enemies,
    // on a loaded machine's slower game time), then a few seconds more over it.
    const double seconds_to_cap = std::max(0.0, static_cast<double>(LEFT_FOR_DEATHS) - limits.snapshot_enemy_burst) /
                                  limits.snapshot_enemies_per_second;
    const Clock::time_point give_up =
        Clock::now() + std::chrono::seconds(static_cast<std::int64_t>(3.0 * seconds_to_cap + 30.0));
    constexpr std::chrono::seconds OVER_THE_CAP{5};
    std::optional<Clock::time_point> flood_end;
    std::size_t most_jewels_bob = 0;
    std::size_t most_jewels_carol = 0;
    while (Clock::now() < flood_end.value_or(give_up)) {
        ASSERT_TRUE(flood(alice, "spawn 20"));
        most_jewels_bob = std::max(most_jewels_bob, view_of(bob).value_or(GameView{}).jewels.size());
        most_jewels_carol = std::max(most_jewels_carol, view_of(carol).value_or(GameView{}).jewels.size());
        ASSERT_LE(most_jewels_bob, limits.jewel_cap);
        ASSERT_LE(most_jewels_carol, limits.jewel_cap);
        if (!flood_end && most_jewels_bob == limits.jewel_cap) {
            flood_end = Clock::now() + OVER_THE_CAP;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_EQ(most_jewels_bob, limits.jewel_cap) << "the flood never reached the cap: the case shows nothing";
    // Reached once and never left: one line.
    EXPECT_EQ(
        count_text(read_log("bob.log"), ": " + std::to_string(limits.jewel_cap) + " jewels lie in the scene already"),
        1U);

    // Still under attack, Bob's soldier walks about as far in a second and a half of his game's
    // time as it would unattacked (at 5 units a second, less the moments before the key is
    // down). Game time, since a loaded machine slows his frames whatever the flood does.
    ASSERT_TRUE(command(alice, "FLOOD spawn 20", "FLOODING"));
    const GameView bob_before = view_of(bob).value_or(GameView{});
    ASSERT_TRUE(bob_before.soldiers.contains(BOB));
    ASSERT_TRUE(command(bob, "PRESS ui_up", "PRESSED"));
    constexpr std::uint64_t WALK_FRAMES = 90;
    const GameView moved = wait_for_view(
        bob, [&](const GameView &view) { return view.physics_frames >= bob_before.physics_frames + WALK_FRAMES; });
    ASSERT_TRUE(command(bob, "RELEASE ui_up", "RELEASED"));
    ASSERT_GE(moved.physics_frames, bob_before.physics_frames + WALK_FRAMES) << "Bob's game stopped";
    ASSERT_TRUE(moved.soldiers.contains(BOB));
    EXPECT_GT(moved.soldiers.at(BOB).distance_to(bob_before.soldiers.at(BOB)), 3.0F)
        << "from " << bob_before.soldiers.at(BOB) << " in " << moved.physics_frames - bob_before.physics_frames
        << " physics frames";
    EXPECT_LE(view_of(carol).value_or(GameView{}).jewels.size(), limits.jewel_cap);
}

// The hostile owner lists 512 new enemies far outside the world: Bob and Carol drop those
// records as they drop a position that is not finite, and make none of them.
TEST_F(QuietOwnerHostileTest, SnapshotRecordsFarOutsideTheWorldMakeNoEnemy) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    PeerProcess &alice = peer(ALICE);
    const Limits limits = limits_of(peer(BOB));
    ASSERT_GT(limits.max_coordinate, 0.0F);
    wait_for_view(peer(CAROL), [](const GameView &view) { return view.soldiers.size() == 3; });
    ASSERT_TRUE(command(alice, "PLACE 1e30 0.5 1e30", "PLACED"));
    ASSERT_TRUE(flood(alice, "spawn 1"));

    const auto far_enemy = [&limits](const std::map<std::int64_t, Position> &enemies) {
        return std::any_of(enemies.begin(), enemies.end(),
                           [&limits](const auto &enemy) { return !within(enemy.second, limits.max_coordinate); });
    };
    for (const auto &[name, victim] : {std::pair{"bob", BOB}, std::pair{"carol", CAROL}}) {
        SCOPED_TRACE(name);
        const std::string log = std::string(name) + ".log";
        EXPECT_TRUE(test_support::wait_until(
            [&] { return count_text(read_log(log), "Dropped 512 enemy records whose position") == 1; }, GAME_LIMIT));
        const GameView view = view_of(peer(victim)).value_or(GameView{});
        EXPECT_FALSE(far_enemy(view.live_enemies));
        EXPECT_FALSE(far_enemy(view.dead_enemies));
    }
}

// The hostile member floods the owner with a hundred thousand drops, pick-ups and scores, then
// with ten thousand scores padded to 60 KB. Alice's inboxes hold a few MiB at most throughout,
// her memory stays about where it was, and a valid score sent after the flood shows within 5 s.
TEST_F(SlowHeartbeatHostileTest, FloodsOfGoldMessagesKeepTheInboxesSmallAndALaterScoreStillShows) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    PeerProcess &alice = peer(ALICE);
    PeerProcess &bob = peer(BOB);
    wait_for_view(alice, [](const GameView &view) { return view.soldiers.size() == 2; });
    const std::optional<Memory> before = memory_of(alice);
    ASSERT_TRUE(before);
    const std::size_t log_lines_before = line_count_of(read_log("alice.log"));

    std::size_t samples = 0;
    std::size_t most_inbox_bytes = 0;
    std::int64_t most_resident_kb = before->resident_kb;
    const Clock::time_point flood_start = Clock::now();
    for (const char *flood_command : {"FLOOD mixed 100000", "FLOOD score 10000 60000"}) {
        SCOPED_TRACE(flood_command);
        const std::size_t from = bob.line_count();
        bob.send(flood_command);
        const Clock::time_point deadline = deadline_in(FLOOD_LIMIT);
        // Alice's memory now and then, until Bob has sent all of it.
        while (!bob.wait_for_prefix("FLOODED", deadline_in(std::chrono::milliseconds(200)), from) &&
               Clock::now() < deadline) {
            const std::optional<Memory> now = memory_of(alice);
            ASSERT_TRUE(now);
            ++samples;
            most_inbox_bytes = std::max(most_inbox_bytes, now->inbox_bytes);
            most_resident_kb = std::max(most_resident_kb, now->resident_kb);
        }
        ASSERT_TRUE(bob.wait_for_prefix("FLOODED", deadline, from));
    }
    const double flood_seconds = std::chrono::duration<double>(Clock::now() - flood_start).count();
    const std::optional<Memory> after = memory_of(alice);
    ASSERT_TRUE(after);
    most_inbox_bytes = std::max(most_inbox_bytes, after->inbox_bytes);
    most_resident_kb = std::max(most_resident_kb, after->resident_kb);
    EXPECT_GE(samples, 3U) << "too few looks at the memory during the flood";
    EXPECT_LE(most_inbox_bytes, INBOX_BYTES_LIMIT);
    EXPECT_LT(most_resident_kb - before->resident_kb, RESIDENT_GROWTH_LIMIT_KB)
        << before->resident_kb << " kB before, at most " << most_resident_kb << " kB during the flood";

    // Bob has sent all of it, but Alice may still be draining it: a score arriving at a full inbox
    // is dropped like the flood's own. Once her inboxes hold no more than a few messages, the
    // flood is over there too (the last datagrams in flight cannot fill them again), and the next
    // valid score shows within 5 s.
    ASSERT_TRUE(test_support::wait_until(
        [&] {
            const std::optional<Memory> now = memory_of(alice);
            return now && now->inbox_messages <= CAUGHT_UP_MESSAGES;
        },
        FLOOD_LIMIT))
        << "Alice never drained the flood";
    ASSERT_TRUE(command(bob, "SEND-SCORE 4242", "SENT SCORE"));
    const GameView scored = wait_for_view(
        alice, [](const GameView &view) { return view.score_label == "4242"; }, std::chrono::seconds{5});
    EXPECT_EQ(scored.score_label, "4242");
    EXPECT_EQ(scored.score, 4242);
    // The flood's warnings are rate-limited: a few lines per second of it, not one per message.
    const std::size_t log_lines = line_count_of(read_log("alice.log")) - log_lines_before;
    EXPECT_LT(static_cast<double>(log_lines), 50.0 + 10.0 * flood_seconds) << "over " << flood_seconds << " s";
}

// Soldier states a member crafts with huge but finite values, each alone and all at once, the
// member's own states silenced so that only the crafted ones speak for its soldier. On the owner,
// that soldier's copy and the enemies chasing it stay finite and within the world's bounds, so
// do the owner's snapshots as Carol shows them, and the owner's spears still launch. Jewels the
// member drops far outside the world are made nowhere.
TEST_F(ThreePlayerHostileTest, HugeSoldierStatesLeaveTheCopyTheEnemiesAndTheSpearsOfTheVictimFinite) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    PeerProcess &alice = peer(ALICE);
    PeerProcess &bob = peer(BOB);
    PeerProcess &carol = peer(CAROL);
    const Limits limits = limits_of(alice);
    ASSERT_GT(limits.max_coordinate, 0.0F);
    wait_for_view(alice,
                  [](const GameView &view) { return view.soldiers.size() == 3 && view.live_enemies.size() >= 3; });
    ASSERT_TRUE(command(bob, "SILENCE", "SILENCED"));

    struct HugeState {
        const char *name;
        const char *values; // position, velocity, rotation
    };
    const HugeState cases[] = {
        {"velocity", "4 1 -4 3e38 0 3e38 0"},
        {"position", "1e30 1 1e30 0 0 0 0"},
        {"rotation", "4 1 -4 0 0 0 1e30"},
        {"all at once", "1e30 1e30 1e30 3e38 3e38 3e38 1e30"},
    };
    for (const HugeState &state : cases) {
        SCOPED_TRACE(state.name);
        // A few seconds of states, at the sync tick's pace and faster.
        const Clock::time_point end = deadline_in(std::chrono::seconds{3});
        while (Clock::now() < end) {
            ASSERT_TRUE(command(bob, std::string("STATES 10 ") + state.values, "FLOODED"));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const GameView alice_view = view_of(alice).value_or(GameView{});
        ASSERT_TRUE(alice_view.soldiers.contains(BOB));
        EXPECT_TRUE(alice_view.soldiers.at(BOB).is_finite()) << alice_view.soldiers.at(BOB);
        EXPECT_TRUE(within(alice_view.soldiers.at(BOB), limits.max_coordinate)) << alice_view.soldiers.at(BOB);
        EXPECT_TRUE(all_finite(alice_view.live_enemies));
        EXPECT_TRUE(all_finite(alice_view.dead_enemies));
        const GameView carol_view = view_of(carol).value_or(GameView{});
        EXPECT_TRUE(all_finite(carol_view.live_enemies)) << "the owner's snapshots carried a non-finite enemy";
        EXPECT_TRUE(all_finite(carol_view.soldiers));
    }

    // Jewels dropped that far, then one in the island: Alice and Carol make only the last, which
    // they apply after the others.
    ASSERT_TRUE(command(bob, "PLACE 1e30 1 1e30", "PLACED"));
    ASSERT_TRUE(flood(bob, "jewel 5"));
    ASSERT_TRUE(command(bob, "PLACE 6 1 6", "PLACED"));
    ASSERT_TRUE(flood(bob, "jewel 1"));
    const auto has_jewel_near = [](const Position &place) {
        return [place](const GameView &view) {
            return std::any_of(view.jewels.begin(), view.jewels.end(), [&place](const auto &jewel) {
                return std::hypot(jewel.second.x - place.x, jewel.second.z - place.z) < 0.5F;
            });
        };
    };
    const auto has_far_jewel = [&limits](const GameView &view) {
        return std::any_of(view.jewels.begin(), view.jewels.end(),
                           [&limits](const auto &jewel) { return !within(jewel.second, limits.max_coordinate); });
    };
    for (PeerProcess *victim : {&alice, &carol}) {
        const GameView jewels = wait_for_view(*victim, has_jewel_near({6.0F, 1.0F, 6.0F}));
        EXPECT_TRUE(has_jewel_near({6.0F, 1.0F, 6.0F})(jewels)) << "the jewel in the island never came";
        EXPECT_FALSE(has_far_jewel(jewels));
    }

    // Alice's spear falls onto the live enemy nearest to her soldier.
    const GameView armed = wait_for_view(alice, [](const GameView &view) { return !view.live_enemies.empty(); });
    ASSERT_FALSE(armed.live_enemies.empty());
    EXPECT_EQ(armed.spears, 0);
    EXPECT_EQ(command(alice, "SPEAR", "SPEAR "), "SPEAR 1") << "no enemy taken as the nearest";
}

// Five thousand snapshots from a member, whom only the owner may send: each victim drops every
// one, and its log holds about one line per second of the flood, the line after a quiet spell
// telling how many were left out.
TEST_F(ThreePlayerHostileTest, AFloodOfSnapshotsFromAMemberLeavesAboutOneLogLinePerSecond) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    PeerProcess &bob = peer(BOB);
    wait_for_view(peer(CAROL), [](const GameView &view) { return view.soldiers.size() == 3; });
    const Clock::time_point flood_start = Clock::now();
    ASSERT_TRUE(flood(bob, "snapshot 5000"));
    // One more once a second has passed: its line carries the count of those left out.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(flood(bob, "snapshot 1"));

    struct Victim {
        const char *log;
        std::string warning;
    };
    const Victim victims[] = {
        {"alice.log", "Dropped an enemy snapshot from player 22: this peer owns the lobby"},
        {"carol.log", "Dropped an enemy snapshot from player 22: the lobby owner is player 11"},
    };
    for (const Victim &victim : victims) {
        SCOPED_TRACE(victim.log);
        std::vector<std::string> lines;
        const auto counted = [&lines] {
            return std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
                return line.find(" lines like this left out)") != std::string::npos;
            });
        };
        test_support::wait_until(
            [&] {
                lines = lines_with(read_log(victim.log), victim.warning);
                return lines.size() >= 2 && counted();
            },
            GAME_LIMIT);
        const double seconds = std::chrono::duration<double>(Clock::now() - flood_start).count();
        EXPECT_GE(lines.size(), 2U);
        EXPECT_TRUE(counted()) << "no line tells of those left out";
        EXPECT_LE(static_cast<double>(lines.size()), seconds + 2.0) << "over " << seconds << " s";
    }
}

// The hostile owner sends an older snapshot, one from before its newest enemy X was made, after
// a newer one: X dies on Bob. The owner's next snapshots list X alive, and X comes back. An enemy
// Y whose death Bob was told of stays dead, although the owner keeps listing it alive.
TEST_F(TwoPlayerHostileTest, AnEnemyLostToALateSnapshotComesBackButOneReportedDeadDoesNot) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    PeerProcess &alice = peer(ALICE);
    PeerProcess &bob = peer(BOB);
    const GameView before = wait_for_view(bob, [](const GameView &view) { return view.live_enemies.size() >= 4; });
    ASSERT_GE(before.live_enemies.size(), 4U);
    // Soldiers without rings: nothing but what the case sends kills an enemy.
    EXPECT_EQ(command(alice, "RING " + std::to_string(ALICE), "RING"), "RING " + std::to_string(ALICE));
    // The newest two: far from the soldiers, so no swing area kills them during the test.
    const std::int64_t late = before.live_enemies.rbegin()->first;
    const std::int64_t reported_dead = std::next(before.live_enemies.rbegin())->first;

    ASSERT_TRUE(command(alice, "SNAPSHOT-WITHOUT " + std::to_string(late), "SENT SNAPSHOT"));
    ASSERT_TRUE(command(alice, "DIED " + std::to_string(reported_dead), "SENT DIED"));
    // Both die on Bob.
    const GameView died = wait_for_view(bob, [&](const GameView &view) {
        return !view.soldiers.empty() && !view.live_enemies.contains(late) &&
               !view.live_enemies.contains(reported_dead);
    });
    ASSERT_FALSE(died.live_enemies.contains(late));
    ASSERT_FALSE(died.live_enemies.contains(reported_dead));

    const GameView back = wait_for_view(bob, [&](const GameView &view) { return view.live_enemies.contains(late); });
    EXPECT_TRUE(back.live_enemies.contains(late)) << "enemy " << late << " never came back";
    // Y's death runs its course on Bob (its node gone, as after any death)...
    const GameView y_gone =
        wait_for_view(bob, [&](const GameView &view) { return !view.has_enemy(reported_dead); });
    ASSERT_FALSE(y_gone.has_enemy(reported_dead)) << "enemy " << reported_dead << " never finished dying";
    // ...and a few more of the owner's snapshots, all listing Y alive, do not bring it back.
    const GameView later = wait_for_view(
        bob, [](const GameView &) { return false; }, std::chrono::seconds{1});
    const GameView owner = view_of(alice).value_or(GameView{});
    ASSERT_TRUE(owner.live_enemies.contains(reported_dead))
        << "the owner's enemy died there too: the case shows nothing";
    ASSERT_TRUE(owner.live_enemies.contains(late));
    EXPECT_FALSE(later.has_enemy(reported_dead)) << "enemy " << reported_dead << " came back";
    EXPECT_TRUE(later.live_enemies.contains(late));
}

} // namespace
