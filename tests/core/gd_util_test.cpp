#include "class_registration.hpp"

#include <gtest/gtest.h>

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include "util/enum_util.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"

namespace {

using namespace godot;

// A test-only node that records what its bound handler receives.
class Beacon : public Node {
    GDCLASS(Beacon, Node)

public:
    static constexpr const char *SIGNAL_FLASHED = "flashed";

    // The id from the most recent delivery; 0 until the handler first runs.
    int64_t last_id = 0;
    // Counts deliveries, so a duplicate connection would show up as 2 after one emission.
    int calls = 0;

    void on_flashed(int64_t id) {
        last_id = id;
        ++calls;
    }

protected:
    // The handler is bound under the resolved name. The Callable in on_flashed() must use that
    // same name, or the engine finds no method to call.
    static void _bind_methods() {
        ADD_SIGNAL(MethodInfo(SIGNAL_FLASHED, PropertyInfo(Variant::INT, "id")));
        ClassDB::bind_method(D_METHOD(FunctionNameResolver::resolve<Beacon, &Beacon::on_flashed>(), "id"),
                             &Beacon::on_flashed);
    }
};

class GDUtilTest : public godot::standin::testing::EngineTest {
protected:
    void SetUp() override {
        // The class must be registered before memnew(Beacon) can build an instance the engine
        // recognises.
        test_support::register_classes<Beacon>();
        beacon = engine.add_to_root(memnew(Beacon));
    }

    // Builds a new Callable on each call. Two calls give equal targets, which is how the
    // duplicate-connection test produces an identical second connection.
    Callable on_flashed() const {
        return Callable(beacon, FunctionNameResolver::resolve<Beacon, &Beacon::on_flashed>());
    }

    Beacon *beacon = nullptr;
};

TEST_F(GDUtilTest, ConnectedSignalReachesTheResolvedMethod) {
    // The final 0 is the connection flags argument.
    ASSERT_TRUE(GDUtil::connect(beacon, Beacon::SIGNAL_FLASHED, on_flashed(), 0));
    EXPECT_TRUE(GDUtil::emit_signal(beacon, Beacon::SIGNAL_FLASHED, int64_t{42}));
    EXPECT_EQ(beacon->last_id, 42);
    // An empty message filter counts every ERROR line, so this asserts that nothing at all was
    // logged.
    EXPECT_EQ(engine.count_log_messages("", "ERROR"), 0u);
}

TEST_F(GDUtilTest, UndeclaredSignalFailsWithOneErrorLine) {
    // Emitting a signal the class never declared returns false rather than aborting.
    EXPECT_FALSE(GDUtil::emit_signal(beacon, "no_such_signal"));
    EXPECT_EQ(engine.count_log_messages("", "ERROR"), 1u);
    EXPECT_EQ(engine.count_log_messages("Object Beacon failed to emit signal no_such_signal. Reason: ERR_UNAVAILABLE",
                                        "ERROR"),
              1u);
}

TEST_F(GDUtilTest, SecondIdenticalConnectionFailsAndNamesTheError) {
    ASSERT_TRUE(GDUtil::connect(beacon, Beacon::SIGNAL_FLASHED, on_flashed(), 0));
    // The engine rejects a second connection of the same signal to the same Callable, and connect
    // reports that as false.
    EXPECT_FALSE(GDUtil::connect(beacon, Beacon::SIGNAL_FLASHED, on_flashed(), 0));

    // The expected log names the signal, the object's class and the resolved handler name,
    // followed by the engine's Error name.
    const std::string expected = std::string("Failed to connect signal flashed to object Beacon (Beacon::") +
                                 FunctionNameResolver::resolve<Beacon, &Beacon::on_flashed>() +
                                 "). Reason: ERR_INVALID_PARAMETER";
    EXPECT_EQ(engine.count_log_messages(expected, "ERROR"), 1u);

    // The one connection still delivers once.
    GDUtil::emit_signal(beacon, Beacon::SIGNAL_FLASHED, int64_t{7});
    // Only the first connection took effect, so one emission calls the handler exactly once.
    EXPECT_EQ(beacon->calls, 1);
}

TEST_F(GDUtilTest, ConnectingANullCallableIsLoggedNotFatal) {
    // A default-constructed Callable is refused with ERR_INVALID_PARAMETER; the test expects a
    // false return and one logged line.
    EXPECT_FALSE(GDUtil::connect(beacon, Beacon::SIGNAL_FLASHED, Callable(), 0));
    EXPECT_EQ(engine.count_log_messages("Reason: ERR_INVALID_PARAMETER", "ERROR"), 1u);
}

TEST_F(GDUtilTest, EditorModeFollowsTheEngine) {
    EXPECT_FALSE(GDUtil::is_editor_mode());
    engine.set_editor_hint(true);
    EXPECT_TRUE(GDUtil::is_editor_mode());
}

TEST(EngineErrorNames, NamesComeFromTheEnginesEnumeration) {
    struct Case {
        int value;
        const char *name;
    };
    for (const Case &c : {Case{0, "OK"}, Case{2, "ERR_UNAVAILABLE"}, Case{31, "ERR_INVALID_PARAMETER"},
                          Case{37, "ERR_METHOD_NOT_FOUND"}, Case{48, "ERR_PRINTER_ON_FIRE"}, Case{49, ""}}) {
        // Value 49 expects an empty string, so a value past the listed names must map to "" rather
        // than to a number.
        EXPECT_EQ(EnumUtil::to_string(static_cast<Error>(c.value)), c.name) << c.value;
    }
}

} // namespace

// A looked-up node is a T or nothing; a missing one and one of another class are logged once and
// never dereferenced by the caller.
TEST_F(GDUtilTest, FindNodeAnswersOnlyANodeOfTheAskedClass) {
    // Two children of the fixture's Beacon: one of the asked class, and a plain Node with a name
    // that does exist.
    auto *child = memnew(Beacon);
    child->set_name("Child");
    beacon->add_child(child);
    auto *plain = memnew(Node);
    plain->set_name("Plain");
    beacon->add_child(plain);

    // A hit returns the child itself and logs nothing.
    EXPECT_EQ(GDUtil::find_node<Beacon>(beacon, "Child"), child);
    EXPECT_EQ(engine.count_log_messages("", "ERROR"), 0u);

    EXPECT_EQ(GDUtil::find_node<Beacon>(beacon, "Missing"), nullptr);
    // The node exists but is not a Beacon; the typed lookup treats it the same as a missing one.
    EXPECT_EQ(GDUtil::find_node<Beacon>(beacon, "Plain"), nullptr);
    EXPECT_EQ(engine.count_log_messages("found no Beacon at Missing", "ERROR"), 1u);
    EXPECT_EQ(engine.count_log_messages("found no Beacon at Plain", "ERROR"), 1u);
    // Both misses go only to the log; neither raises an engine error.
    EXPECT_EQ(engine.count_engine_errors(""), 0u);
}
