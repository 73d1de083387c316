/*
 * Tests how Emitter and Receiver objects connect, emit, disconnect and get freed through signals,
 * with engine error messages captured rather than printed. The fixture gives each test a fresh
 * emitter and receiver and a fresh capture. SetUp registers the test classes before creating
 * either object and turns stderr output off. TearDown turns it back on before freeing both
 * objects. Receiver appends one text entry to calls for each slot it runs, and the tests compare
 * that list against the expected sequence. They also check the number and wording of the errors
 * caught along the way.
 */
#include "core_test_classes.hpp"

#include <godot_cpp/core/object.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin/error_output.hpp>

#include <gtest/gtest.h>

using namespace godot;
using namespace core_test;

namespace {

class CoreSignalsTest : public ::testing::Test {
protected:
	// Runs before every test, so no connection or recorded call carries over from one test to the
	// next.
	void SetUp() override {
		register_test_classes();
		emitter = memnew(Emitter);
		receiver = memnew(Receiver);
		standin::set_engine_messages_to_stderr(false);
	}
	// Stderr output is restored before the frees, so any message raised while freeing the objects
	// is printed rather than hidden.
	void TearDown() override {
		standin::set_engine_messages_to_stderr(true);
		memdelete(emitter);
		memdelete(receiver);
	}

	// Builds a new Callable on every call. Two of them compare equal (see
	// CallableReportsItsTarget), which is what lets the duplicate-connection checks below detect a
	// repeat.
	Callable on_id() const { return Callable(receiver, Receiver::resolver_name); }

	Emitter *emitter = nullptr;
	Receiver *receiver = nullptr;
	// Lives as long as the fixture, so error_count covers every engine error raised during the
	// test body.
	standin::EngineMessageCapture capture;
};

// Each rejected connect returns ERR_INVALID_PARAMETER: an empty callable, a null target, an
// undeclared signal, an exact duplicate, and a duplicate hidden behind unbind in either order.
TEST_F(CoreSignalsTest, ConnectErrors) {
	EXPECT_EQ(emitter->connect("died", Callable()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(emitter->connect("died", Callable(nullptr, "on_none")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(emitter->connect("undeclared", on_id()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(emitter->connect("died", on_id()), OK);
	EXPECT_EQ(emitter->connect("died", on_id()), ERR_INVALID_PARAMETER);
	// An unbind wrapper is the same connection as its base, both ways round.
	EXPECT_EQ(emitter->connect("died", on_id().unbind(1)), ERR_INVALID_PARAMETER);
	const Callable none = Callable(receiver, "on_none");
	EXPECT_EQ(emitter->connect("no_args", none.unbind(2)), OK);
	EXPECT_EQ(emitter->connect("no_args", none), ERR_INVALID_PARAMETER);
	// The method itself is only looked up when called.
	EXPECT_EQ(emitter->connect("no_args", Callable(receiver, "does_not_exist")), OK);
	// The six rejected connects above each raised exactly one error, and the three accepted ones
	// raised none.
	EXPECT_EQ(capture.error_count(), 6u);
}

// With nothing connected, emit_signal returns ERR_UNAVAILABLE and raises no error, even for a
// signal that was never declared.
TEST_F(CoreSignalsTest, EmitWithoutConnectionsIsUnavailableAndSilent) {
	EXPECT_EQ(emitter->emit_signal("undeclared"), ERR_UNAVAILABLE);
	EXPECT_EQ(emitter->emit_signal("no_args"), ERR_UNAVAILABLE);
	ASSERT_EQ(emitter->connect("no_args", Callable(receiver, "on_none")), OK);
	EXPECT_EQ(emitter->emit_signal("no_args"), OK);
	emitter->disconnect("no_args", Callable(receiver, "on_none"));
	// The disconnect left no connections, so the signal is back to the unavailable case.
	EXPECT_EQ(emitter->emit_signal("no_args"), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.error_count(), 0u);
	// Only the one emission made while connected reached on_none.
	EXPECT_EQ(receiver->calls, std::vector<std::string>{ "none" });
}

// The no_args declaration does not filter arguments: the 9 passed to emit_signal reaches the
// one-argument slot unchanged.
TEST_F(CoreSignalsTest, ArgumentsGoAsEmittedWhateverTheDeclaration) {
	ASSERT_EQ(emitter->connect("no_args", on_id()), OK);
	EXPECT_EQ(emitter->emit_signal("no_args", int64_t(9)), OK);
	EXPECT_EQ(receiver->calls, std::vector<std::string>{ "id 9" });
}

// Three slots get (3, Vector3(5, 0, 0)). The first takes both. The second takes one argument and
// fails. The third drops both through unbind(2). The failure sets the return value to
// ERR_METHOD_NOT_FOUND, but it does not stop the slot after it.
TEST_F(CoreSignalsTest, FailingSlotReportsMethodNotFoundAndOthersStillRun) {
	ASSERT_EQ(emitter->connect("died", Callable(receiver, "on_id_position")), OK);
	ASSERT_EQ(emitter->connect("died", on_id()), OK); // takes one argument, gets two
	ASSERT_EQ(emitter->connect("died", Callable(receiver, "on_none").unbind(2)), OK);
	EXPECT_EQ(emitter->emit_signal("died", int64_t(3), Vector3(5, 0, 0)), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(receiver->calls, (std::vector<std::string>{ "id 3 at 5", "none" }));
	ASSERT_EQ(capture.error_count(), 1u);
	// The single error names the signal that was being emitted.
	EXPECT_NE(capture.error_texts()[0].find("Error calling from signal 'died'"), std::string::npos);
}

// unbind(1) removes the trailing Vector3, so the one-argument slot sees only 11.
TEST_F(CoreSignalsTest, UnbindDropsTheLastArguments) {
	ASSERT_EQ(emitter->connect("died", on_id().unbind(1)), OK);
	EXPECT_EQ(emitter->emit_signal("died", int64_t(11), Vector3()), OK);
	EXPECT_EQ(receiver->calls, std::vector<std::string>{ "id 11" });
}

// Freeing the target removes the connection itself, so the emission finds nothing connected
// instead of reporting a failed call.
TEST_F(CoreSignalsTest, ConnectionsDieWithTheirTarget) {
	Receiver *doomed = memnew(Receiver);
	ASSERT_EQ(emitter->connect("no_args", Callable(doomed, "on_none")), OK);
	memdelete(doomed);
	EXPECT_EQ(emitter->emit_signal("no_args"), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.error_count(), 0u);
}

TEST_F(CoreSignalsTest, SourceFreedFirstLeavesTheTargetClean) {
	// Frees the emitter while the fixture's receiver is still connected to it. The receiver is
	// freed later in TearDown.
	Emitter *source = memnew(Emitter);
	ASSERT_EQ(source->connect("no_args", Callable(receiver, "on_none")), OK);
	memdelete(source);
	// The receiver no longer remembers the connection: freeing it touches nothing freed.
	Receiver *other = memnew(Receiver);
	// A second receiver is connected and freed to check that freeing a target leaves the emitter
	// with no connections.
	ASSERT_EQ(emitter->connect("no_args", Callable(other, "on_none")), OK);
	memdelete(other);
	EXPECT_EQ(emitter->emit_signal("no_args"), ERR_UNAVAILABLE);
}

// The first slot frees its own emitter in the middle of the emission. The second slot still runs,
// and emit_signal still returns OK.
TEST_F(CoreSignalsTest, SlotMayFreeTheEmitterDuringEmission) {
	Emitter *doomed = memnew(Emitter);
	const Callable free_emitter = standin::make_function_callable(
			[&doomed](const Variant **, int) {
				memdelete(doomed);
				doomed = nullptr;
				return Variant();
			},
			receiver);
	ASSERT_EQ(doomed->connect("no_args", free_emitter), OK);
	ASSERT_EQ(doomed->connect("no_args", Callable(receiver, "on_none")), OK);
	EXPECT_EQ(doomed->emit_signal("no_args"), OK);
	EXPECT_EQ(doomed, nullptr);
	EXPECT_EQ(receiver->calls, std::vector<std::string>{ "none" });
	// The engine warns about freeing an emitting object.
	EXPECT_EQ(capture.error_count(), 1u);
}

// The first slot disconnects the second while the emission is running. Only the end state is
// checked: the second slot is gone and the first is still connected.
TEST_F(CoreSignalsTest, SlotMayDisconnectDuringEmission) {
	const Callable none(receiver, "on_none");
	const Callable disconnecting = standin::make_function_callable(
			[this, none](const Variant **, int) {
				emitter->disconnect("no_args", none);
				return Variant();
			},
			receiver);
	ASSERT_EQ(emitter->connect("no_args", disconnecting), OK);
	ASSERT_EQ(emitter->connect("no_args", none), OK);
	EXPECT_EQ(emitter->emit_signal("no_args"), OK);
	EXPECT_FALSE(emitter->is_connected("no_args", none));
	EXPECT_TRUE(emitter->is_connected("no_args", disconnecting));
}

TEST_F(CoreSignalsTest, UserSignalsCanBeConnected) {
	// Declares the signal at run time with one STRING parameter. has_signal and connect then
	// accept it like a declared signal.
	emitter->add_user_signal(MethodInfo("custom", PropertyInfo(Variant::STRING, "text")));
	EXPECT_TRUE(emitter->has_signal("custom"));
	ASSERT_EQ(emitter->connect("custom", Callable(receiver, "on_text")), OK);
	EXPECT_EQ(emitter->emit_signal("custom", String("hello")), OK);
	EXPECT_EQ(receiver->calls, std::vector<std::string>{ "text hello" });
}

// Callables compare by object and method name. An unbind wrapper is not equal to its base, but
// get_base_comparator gives the base back. A method that returns nothing gives a NIL result.
TEST_F(CoreSignalsTest, CallableReportsItsTarget) {
	const Callable callable = on_id();
	EXPECT_EQ(callable.get_object(), receiver);
	EXPECT_EQ(callable.get_method(), StringName(Receiver::resolver_name));
	EXPECT_TRUE(callable.is_valid());
	// is_valid also checks that the method exists, and this name has no method.
	EXPECT_FALSE(Callable(receiver, "nope").is_valid());
	EXPECT_EQ(callable, Callable(receiver, Receiver::resolver_name));
	EXPECT_FALSE(callable == callable.unbind(1));
	EXPECT_EQ(callable.unbind(1).get_base_comparator(), callable);
	EXPECT_EQ(callable.call(int64_t(2)).get_type(), Variant::NIL);
	EXPECT_EQ(receiver->calls, std::vector<std::string>{ "id 2" });

	// Once its object is freed, a callable reports a null object and stops being valid.
	Receiver *doomed = memnew(Receiver);
	const Callable dangling(doomed, "on_none");
	memdelete(doomed);
	EXPECT_EQ(dangling.get_object(), nullptr);
	EXPECT_FALSE(dangling.is_valid());
}

} // namespace
