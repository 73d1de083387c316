/*
 * Tests RomanSoldier's own state handling, through the shared SoldierTest fixture.
 * process_animations picks body and light animations from the velocity, the skill requests and the
 * animation already playing. serialise_state and broadcast_event turn the local soldier into
 * PLAYER_ACTIONED messages. On a remote soldier, received messages wait until a frame applies the
 * last one and replays its attacks. Remote soldiers are used wherever keyboard input would
 * overwrite the requests or the velocity. A peer state that is not finite or is huge is dropped
 * whole, with one warning.
 */
#include "soldier_fixture.hpp"

#include "multiplayer/events/heartbeat_event.h"
#include "recording_gateway.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// What plays before the step, what the step is asked for, and what plays after it. The light
// player's animation is checked only when the step starts an attack.
struct AnimationCase {
    const char *name;
    const char *playing; // nullptr: the scene's own start ("idle")
    // moving gives the velocity (0, 0, 1); primary and secondary are the skill requests made
    // before the step.
    bool moving;
    bool primary;
    bool secondary;
    const char *expected;
    const char *expected_light; // nullptr: no attack started
};

void PrintTo(const AnimationCase &c, std::ostream *os) {
    *os << c.name;
}

class AnimationStepTest : public test_support::SoldierTest, public ::testing::WithParamInterface<AnimationCase> {};

TEST_P(AnimationStepTest, PlaysWhatTheRequestsAndTheCurrentAnimationAllow) {
    const AnimationCase &c = GetParam();
    // A remote soldier: no keyboard overwrites its requests or its velocity.
    RomanSoldier *soldier = spawn_soldier(false, REMOTE_PLAYER);
    ASSERT_NE(soldier, nullptr);
    if (c.playing != nullptr) {
        body_player(soldier)->play(c.playing);
    }
    // Stopped so that any light animation seen afterwards was started by this step.
    light_player(soldier)->stop();
    soldier->set_velocity(c.moving ? Vector3(0, 0, 1) : Vector3());
    soldier->set_is_using_primary_skill(c.primary)->set_is_using_secondary_skill(c.secondary);

    // One animation step, called directly instead of through a frame.
    soldier->process_animations();

    EXPECT_EQ(body_animation(soldier), c.expected);
    EXPECT_EQ(light_animation(soldier), c.expected_light != nullptr ? c.expected_light : "");
    // A request that did not start now is dropped.
    EXPECT_FALSE(soldier->is_using_primary_skill());
    EXPECT_FALSE(soldier->is_using_secondary_skill());
}

// Running or stopping never cuts an attack short. A request for the attack already playing is
// dropped, while the other attack cuts it short. With both requests the swing wins from idle, but
// the spin wins during a swing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationStepTest,
    ::testing::Values(AnimationCase{"StandingIdles", nullptr, false, false, false, "idle", nullptr},
                      AnimationCase{"MovingRuns", nullptr, true, false, false, "run", nullptr},
                      AnimationCase{"StoppingIdles", "run", false, false, false, "idle", nullptr},
                      AnimationCase{"PrimarySwings", nullptr, false, true, false, "swing", "light"},
                      AnimationCase{"SecondarySpins", "run", true, false, true, "spinattack", "light2"},
                      AnimationCase{"BothRequestsSwing", nullptr, false, true, true, "swing", "light"},
                      AnimationCase{"RunningNeverCutsASwing", "swing", true, false, false, "swing", nullptr},
                      AnimationCase{"StoppingNeverCutsASpin", "spinattack", false, false, false, "spinattack", nullptr},
                      AnimationCase{"SwingRequestDuringSwingIsDropped", "swing", false, true, false, "swing", nullptr},
                      AnimationCase{"SpinRequestDuringSpinIsDropped", "spinattack", false, false, true, "spinattack",
                                    nullptr},
                      AnimationCase{"SpinCutsASwingShort", "swing", false, false, true, "spinattack", "light2"},
                      AnimationCase{"SwingCutsASpinShort", "spinattack", false, true, false, "swing", "light"},
                      AnimationCase{"BothDuringSwingSpin", "swing", false, true, true, "spinattack", "light2"}),
    [](const auto &row) { return std::string(row.param.name); });

// The scene's lengths: swing 0.6 s, spin 1.0 s.
TEST_F(AnimationStepTest, AttackRunsToItsEndThenTheSoldierIdles) {
    // The spin is started by a request on the first frame. Then 5 × 0.18 = 0.9 s, still under the
    // spin's 1.0 s; 2 more frames reach 1.26 s, past its end, and the soldier idles.
    RomanSoldier *soldier = spawn_soldier(false, REMOTE_PLAYER);
    ASSERT_NE(soldier, nullptr);
    soldier->set_is_using_secondary_skill(true);
    engine.process_frames(1);
    ASSERT_EQ(body_animation(soldier), "spinattack");

    engine.process_frames(5, 0.18);
    EXPECT_EQ(body_animation(soldier), "spinattack");
    engine.process_frames(2, 0.18);
    EXPECT_EQ(body_animation(soldier), "idle");
}

class SoldierStateTest : public test_support::SoldierTest {};

TEST_F(SoldierStateTest, StateOutCarriesPositionVelocityHeadingAndAttacks) {
    RomanSoldier *soldier = spawn_soldier(true, LOCAL_PLAYER, Vector3(1, 2, 3));
    ASSERT_NE(soldier, nullptr);
    // A heading of 0.75 rad from zero, which the first message's y_rotation should carry.
    soldier->rotate_y(0.75F);
    soldier->set_velocity(Vector3(4, 0, -5));
    test_support::RecordingGateway gateway;
    soldier->set_network_message_gateway(&gateway);

    soldier->broadcast_event(soldier->serialise_state());
    // The spin is playing without a request, yet the next message reports the secondary skill.
    body_player(soldier)->play("spinattack");
    soldier->broadcast_event(soldier->serialise_state());
    // A pending request alone sets the primary flag in the third message.
    soldier->set_is_using_primary_skill(true);
    soldier->broadcast_event(soldier->serialise_state());

    const std::vector<test_support::RecordingGateway::Bytes> sent = gateway.messages();
    ASSERT_EQ(sent.size(), 3U);
    // The gateway records raw bytes; each message is decoded as a GameMessage and read as
    // PLAYER_ACTIONED, which gives null for any other kind.
    const auto *first = flatbuffers::GetRoot<flatice::GameMessage>(sent[0].data())->message_as_PLAYER_ACTIONED();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position().x(), 1.0F);
    EXPECT_EQ(first->position().y(), 2.0F);
    EXPECT_EQ(first->position().z(), 3.0F);
    EXPECT_EQ(first->velocity().x(), 4.0F);
    EXPECT_EQ(first->velocity().z(), -5.0F);
    EXPECT_NEAR(first->y_rotation(), 0.75F, 1e-6);
    EXPECT_FALSE(first->is_using_primary_skill());
    EXPECT_FALSE(first->is_using_secondary_skill());

    const auto *spinning = flatbuffers::GetRoot<flatice::GameMessage>(sent[1].data())->message_as_PLAYER_ACTIONED();
    EXPECT_FALSE(spinning->is_using_primary_skill());
    EXPECT_TRUE(spinning->is_using_secondary_skill());
    const auto *requested = flatbuffers::GetRoot<flatice::GameMessage>(sent[2].data())->message_as_PLAYER_ACTIONED();
    EXPECT_TRUE(requested->is_using_primary_skill());
    // Sending clears nothing.
    EXPECT_TRUE(soldier->is_using_primary_skill());
}

TEST_F(SoldierStateTest, OnlyTheLocalSoldierIsGathered) {
    // Only the local soldier's state is serialised.
    EXPECT_TRUE(spawn_soldier(true)->is_serialisation_enabled_for_this_instance());
    EXPECT_FALSE(spawn_soldier(false, REMOTE_PLAYER)->is_serialisation_enabled_for_this_instance());
}

TEST_F(SoldierStateTest, PlayerIdIsAlsoTheNodesMetadata) {
    RomanSoldier *soldier = spawn_soldier(false, REMOTE_PLAYER);
    EXPECT_EQ(soldier->get_player_id(), REMOTE_PLAYER);
    // The id is also stored as node metadata under PLAYER_ID_META.
    EXPECT_EQ(static_cast<std::int64_t>(soldier->get_meta(RomanSoldier::PLAYER_ID_META)), REMOTE_PLAYER);

    soldier->set_player_name("Légionnaire");
    EXPECT_EQ(soldier->get_player_name(), "Légionnaire");
    auto *label = Object::cast_to<Label3D>(soldier->get_node_or_null("NameLabel"));
    ASSERT_NE(label, nullptr);
    // String::utf8 decodes the literal's UTF-8 bytes, the same way the label text was set.
    EXPECT_EQ(label->get_text(), String::utf8("Légionnaire"));
}

// The next frame applies the last of the waiting states and replays its attacks.
TEST_F(SoldierStateTest, StateInBecomesTheRemoteStateAndReplaysTheAttack) {
    RomanSoldier *soldier = spawn_soldier(false, REMOTE_PLAYER);
    ASSERT_NE(soldier, nullptr);
    // This first state never shows: the second message arrives before the frame and replaces it.
    soldier->unsafe_process_network_event(test_support::received_event(REMOTE_PLAYER, action(Vector3(9, 9, 9))));
    soldier->unsafe_process_network_event(
        test_support::received_event(REMOTE_PLAYER, action(Vector3(1, 0, 2), Vector3(0, 0, 5), 1.5F, true, true)));

    engine.process_frames(1);

    EXPECT_EQ(soldier->get_remote_position(), Vector3(1, 0, 2));
    EXPECT_EQ(soldier->get_remote_velocity(), Vector3(0, 0, 5));
    EXPECT_EQ(soldier->get_remote_rotation(), 1.5F);
    EXPECT_TRUE(soldier->reset_processed_network_message());
    // Both flags: the swing only; the same message during the swing starts the spin.
    EXPECT_EQ(body_animation(soldier), "swing");
    // The same flags again, this time during the swing.
    soldier->unsafe_process_network_event(
        test_support::received_event(REMOTE_PLAYER, action(Vector3(1, 0, 2), Vector3(0, 0, 5), 1.5F, true, true)));
    engine.process_frames(1);
    EXPECT_EQ(body_animation(soldier), "spinattack");
}

TEST_F(SoldierStateTest, RemoteSoldierFollowsTheReceivedState) {
    RomanSoldier *soldier = spawn_soldier(false, REMOTE_PLAYER);
    ASSERT_NE(soldier, nullptr);
    // The state is applied by the frame. (3,0,0) is a squared distance of 9 from the origin, far
    // beyond 0.9, so the physics tick snaps x to 3 and moves z by 2/60 ≈ 0.033.
    soldier->unsafe_process_network_event(
        test_support::received_event(REMOTE_PLAYER, action(Vector3(3, 0, 0), Vector3(0, 0, 2))));
    engine.process_frames(1);

    engine.physics_ticks(1);

    // Far enough away to snap, then it moves on with the reported velocity.
    EXPECT_NEAR(soldier->get_position().x, 3.0F, 1e-4);
    EXPECT_NEAR(soldier->get_position().z, 2.0F / 60.0F, 1e-3);
    EXPECT_EQ(soldier->get_velocity(), Vector3(0, 0, 2));
}

TEST_F(SoldierStateTest, OtherMessageKindsAreSkipped) {
    RomanSoldier *soldier = spawn_soldier(false, REMOTE_PLAYER);
    ASSERT_NE(soldier, nullptr);
    soldier->unsafe_process_network_event(
        test_support::received_event(REMOTE_PLAYER, game_events::HeartbeatEvent(REMOTE_PLAYER, 1)));
    // A raw message that is not a PLAYER_ACTIONED event is skipped like the heartbeat.
    soldier->unsafe_process_network_event(IncomingMessage(REMOTE_PLAYER, 1, "not verified"));

    engine.process_frames(1);

    EXPECT_FALSE(soldier->reset_processed_network_message());
    EXPECT_EQ(soldier->get_remote_position(), Vector3());
}

struct NonFiniteCase {
    const char *name;
    Vector3 position;
    Vector3 velocity;
    float rotation;
};

void PrintTo(const NonFiniteCase &c, std::ostream *os) {
    *os << c.name;
}

class NonFiniteStateTest : public test_support::SoldierTest, public ::testing::WithParamInterface<NonFiniteCase> {};

// A hostile or broken peer: the whole state is dropped, its attack flags too, and the soldier
// keeps the last good one.
TEST_P(NonFiniteStateTest, StateIsDroppedWhole) {
    const NonFiniteCase &c = GetParam();
    RomanSoldier *soldier = spawn_soldier(false, REMOTE_PLAYER);
    ASSERT_NE(soldier, nullptr);
    // A good state at (1,0,1): a squared distance of 2 snaps the body there with zero velocity,
    // giving the last good state.
    soldier->unsafe_process_network_event(test_support::received_event(REMOTE_PLAYER, action(Vector3(1, 0, 1))));
    engine.process_frames(1);
    engine.physics_ticks(1);
    const Vector3 position = soldier->get_position();

    soldier->unsafe_process_network_event(
        test_support::received_event(REMOTE_PLAYER, action(c.position, c.velocity, c.rotation, true)));
    engine.process_frames(1);
    engine.physics_ticks(2);

    EXPECT_EQ(soldier->get_remote_position(), Vector3(1, 0, 1));
    EXPECT_EQ(soldier->get_position(), position);
    EXPECT_TRUE(soldier->get_velocity().is_finite());
    EXPECT_TRUE(std::isfinite(soldier->get_global_rotation().y));
    // Still idle: the dropped state's attack flag was never replayed.
    EXPECT_EQ(body_animation(soldier), "idle");
    EXPECT_EQ(engine.count_log_messages("Dropped a remote state that is not finite"), 1U);
}

// 3e38 is close to the float maximum of about 3.4e38, so a few frames of movement would overflow.
// All the huge values exceed the bounds of 10000, 1000 and 100.
INSTANTIATE_TEST_SUITE_P(
    Values, NonFiniteStateTest,
    ::testing::Values(NonFiniteCase{"PositionNotANumber", Vector3(NOT_A_NUMBER, 0, 0), Vector3(), 0.0F},
                      NonFiniteCase{"PositionInfinite", Vector3(0, 0, -INFINITE), Vector3(), 0.0F},
                      NonFiniteCase{"VelocityInfinite", Vector3(1, 0, 1), Vector3(INFINITE, 0, 0), 0.0F},
                      NonFiniteCase{"VelocityNotANumber", Vector3(1, 0, 1), Vector3(0, NOT_A_NUMBER, 0), 0.0F},
                      NonFiniteCase{"RotationNotANumber", Vector3(1, 0, 1), Vector3(), NOT_A_NUMBER},
                      NonFiniteCase{"RotationInfinite", Vector3(1, 0, 1), Vector3(), INFINITE},
                      // Finite but huge: the soldier would reach infinity within frames.
                      NonFiniteCase{"VelocityHuge", Vector3(1, 0, 1), Vector3(3.0e38F, 0, 0), 0.0F},
                      NonFiniteCase{"PositionHuge", Vector3(0, 1.0e30F, 0), Vector3(), 0.0F},
                      NonFiniteCase{"RotationHuge", Vector3(1, 0, 1), Vector3(), 1.0e30F}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
