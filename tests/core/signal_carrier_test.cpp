/*
 * Checks the global signal carrier that game-wide events pass through: which signals its class
 * declares, how one emission of the enemy-death signal reaches handlers that take different
 * arguments, what happens once those handlers are freed, and that the global nodes keep their
 * per-frame callbacks off. Each test registers the carrier, the lifecycle manager and the test's
 * listener class, then boots the engine with the carrier. Listeners are then added to the root and
 * connected through add_listener.
 */
#include "class_registration.hpp"

#include <gtest/gtest.h>

#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/class_db_introspection.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include "autoload/game_lifecycle_manager.h"
#include "autoload/global_signal_carrier.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"

namespace {

using namespace godot;

// Stands for the monitors: two take the enemy id only, one the id and the position.
class DeathListener : public Node {
    GDCLASS(DeathListener, Node)

public:
    // Every call the listener receives, as text, in order of arrival; the tests compare this whole
    // list after emitting.
    std::vector<std::string> heard;

    void on_enemy_died(int64_t id) { heard.push_back("id " + std::to_string(id)); }
    void on_enemy_died_at(int64_t id, const Vector3 &position) {
        // Only the integer part of x is recorded, so Vector3(3, 0, 1) gives "id 12 at 3".
        heard.push_back("id " + std::to_string(id) + " at " + std::to_string(static_cast<int>(position.x)));
    }

protected:
    // Both handlers are bound under the names FunctionNameResolver gives them, which are the same
    // names add_listener uses to build its Callables, so a connection by name reaches these
    // methods.
    static void _bind_methods() {
        ClassDB::bind_method(
            D_METHOD(FunctionNameResolver::resolve<DeathListener, &DeathListener::on_enemy_died>(), "id"),
            &DeathListener::on_enemy_died);
        ClassDB::bind_method(D_METHOD(FunctionNameResolver::resolve<DeathListener, &DeathListener::on_enemy_died_at>(),
                                      "id", "position"),
                             &DeathListener::on_enemy_died_at);
    }
};

class SignalCarrierTest : public godot::standin::testing::EngineTest {
protected:
    void SetUp() override {
        // Registration comes first because the carrier is instanced with memnew on the next lines.
        test_support::register_runtime_classes<GlobalSignalCarrier, GameLifeCycleManager>();
        test_support::register_classes<DeathListener>();
        carrier = memnew(GlobalSignalCarrier);
        carrier->set_name("SignalCarrier");
        engine.boot({carrier});
    }

    // The signal is emitted with an id and a position. A listener that does not want the position
    // gets its id-only handler wrapped in unbind(1), which drops the last argument, so emitting
    // (12, Vector3(3, 0, 1)) calls on_enemy_died(12).
    DeathListener *add_listener(bool wants_position) {
        auto *listener = engine.add_to_root(memnew(DeathListener));
        const Callable handler =
            wants_position
                ? Callable(listener, FunctionNameResolver::resolve<DeathListener, &DeathListener::on_enemy_died_at>())
                : Callable(listener, FunctionNameResolver::resolve<DeathListener, &DeathListener::on_enemy_died>())
                      .unbind(1);
        // Flags 0 makes a plain connection; a failed connect fails the test here.
        EXPECT_TRUE(GDUtil::connect(carrier, GlobalSignalCarrier::SIGNAL_ENEMY_DIED, handler, 0));
        return listener;
    }

    GlobalSignalCarrier *carrier = nullptr;
};

TEST_F(SignalCarrierTest, DeclaresTheGameWideSignals) {
    const std::vector<MethodInfo> signals =
        godot::standin::ClassDBIntrospection::get_signal_list("GlobalSignalCarrier");
    // The death and gold signals are declared with no arguments, although the tests below emit the
    // death signal with an id and a position. Only the disconnect signal declares its one integer
    // argument.
    ASSERT_EQ(signals.size(), 3u);
    EXPECT_EQ(signals[0].name, StringName("signal_enemy_died"));
    EXPECT_TRUE(signals[0].arguments.empty());
    EXPECT_EQ(signals[1].name, StringName("signal_gold_collected"));
    EXPECT_TRUE(signals[1].arguments.empty());
    EXPECT_EQ(signals[2].name, StringName("signal_player_disconnected"));
    ASSERT_EQ(signals[2].arguments.size(), 1u);
    EXPECT_EQ(signals[2].arguments[0].name, StringName("player_id"));
    EXPECT_EQ(signals[2].arguments[0].type, Variant::INT);
}

TEST_F(SignalCarrierTest, OneDeathReachesEveryHandlerWithTheArgumentsItTakes) {
    DeathListener *enemies = add_listener(false);
    DeathListener *spears = add_listener(false);
    DeathListener *gold = add_listener(true);

    // One emission with id 12 at (3, 0, 1): two listeners hear only the id, and the third also
    // hears x 3.
    EXPECT_TRUE(GDUtil::emit_signal(carrier, GlobalSignalCarrier::SIGNAL_ENEMY_DIED, int64_t{12}, Vector3(3, 0, 1)));

    EXPECT_EQ(enemies->heard, std::vector<std::string>{"id 12"});
    EXPECT_EQ(spears->heard, std::vector<std::string>{"id 12"});
    EXPECT_EQ(gold->heard, std::vector<std::string>{"id 12 at 3"});
    // Every handler takes arguments that fit, so the engine reports no error.
    EXPECT_TRUE(engine.engine_errors().empty());
}

TEST_F(SignalCarrierTest, AFreedHandlerIsNoLongerCalled) {
    DeathListener *kept = add_listener(true);
    DeathListener *freed = add_listener(false);
    // queue_free takes effect only once a frame ends, so one frame is processed before emitting.
    freed->queue_free();
    engine.process_frames(1);

    EXPECT_TRUE(GDUtil::emit_signal(carrier, GlobalSignalCarrier::SIGNAL_ENEMY_DIED, int64_t{5}, Vector3()));
    EXPECT_EQ(kept->heard, std::vector<std::string>{"id 5 at 0"});

    kept->queue_free();
    engine.process_frames(1);
    // No handler left: the engine reports the signal as unheard.
    EXPECT_FALSE(GDUtil::emit_signal(carrier, GlobalSignalCarrier::SIGNAL_ENEMY_DIED, int64_t{6}, Vector3()));
    // That single unheard emission is logged once, as an error with the reason ERR_UNAVAILABLE.
    EXPECT_EQ(engine.count_log_messages("Reason: ERR_UNAVAILABLE", "ERROR"), 1u);
}

TEST_F(SignalCarrierTest, GlobalNodesSwitchTheirCallbacksOff) {
    auto *lifecycle = engine.add_to_root(memnew(GameLifeCycleManager));
    // Both global nodes are checked alike; SCOPED_TRACE names the class in any failure.
    for (Node *node : {static_cast<Node *>(carrier), static_cast<Node *>(lifecycle)}) {
        SCOPED_TRACE(String(node->get_class()).utf8().get_data());
        EXPECT_FALSE(node->is_processing());
        EXPECT_FALSE(node->is_physics_processing());
        EXPECT_FALSE(node->is_processing_input());
    }
    // Internal processing is checked on the carrier only.
    EXPECT_FALSE(carrier->is_processing_internal());
}

} // namespace
