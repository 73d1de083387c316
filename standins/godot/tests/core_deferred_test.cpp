/*
 * Checks that deferred calls wait in the shared DeferredCalls queue until flush runs them in
 * posting order. The calls can be posted through Object::call_deferred, a Callable or a function
 * callable. The fixture clears the queue both before and after every test so no post leaks into
 * the next one, and Receiver records each call it gets as a string in calls.
 */
#include "core_test_classes.hpp"

#include <godot_standin/callable_function.hpp>
#include <godot_standin/deferred_calls.hpp>
#include <godot_standin/error_output.hpp>

#include <gtest/gtest.h>

using namespace godot;
using namespace core_test;
using standin::DeferredCalls;

namespace {

class CoreDeferredTest : public ::testing::Test {
protected:
	void SetUp() override {
		register_test_classes();
		// The queue is shared between tests, so anything left from an earlier test would run at
		// this test's flush.
		DeferredCalls::clear();
		receiver = memnew(Receiver);
	}
	void TearDown() override {
		DeferredCalls::clear();
		memdelete(receiver);
	}

	Receiver *receiver = nullptr;
};

TEST_F(CoreDeferredTest, RunAtFlushInPostOrder) {
	receiver->call_deferred(Receiver::resolver_name, 1);
	Callable(receiver, "on_text").call_deferred(String("two"));
	receiver->call_deferred("on_none");
	// Posting alone must run nothing.
	EXPECT_TRUE(receiver->calls.empty());
	DeferredCalls::flush();
	EXPECT_EQ(receiver->calls, (std::vector<std::string>{ "id 1", "text two", "none" }));
	// flush empties the queue once it finishes.
	EXPECT_EQ(DeferredCalls::pending_count(), 0u);
}

TEST_F(CoreDeferredTest, CallsPostedDuringAFlushRunInTheSameFlush) {
	receiver->call_deferred("post_more", 2);
	DeferredCalls::flush();
	// One post yields three records, so calls queued while a flush runs are run by that same flush
	// rather than left pending.
	EXPECT_EQ(receiver->calls, (std::vector<std::string>{ "post 2", "post 1", "post 0" }));
}

TEST_F(CoreDeferredTest, FreedTargetsAreDroppedSilently) {
	standin::EngineMessageCapture capture;
	Receiver *doomed = memnew(Receiver);
	doomed->call_deferred("on_none");
	Callable(doomed, "on_none").call_deferred();
	standin::make_function_callable([](const Variant **, int) -> Variant { ADD_FAILURE(); return Variant(); }, doomed)
			.call_deferred();
	// The target is freed before the flush, so all three posts, including the function callable
	// bound to it, must be skipped without any error; the lambda fails the test if it ever runs.
	memdelete(doomed);
	DeferredCalls::flush();
	EXPECT_EQ(capture.error_count(), 0u);
}

TEST_F(CoreDeferredTest, UnknownMethodOrBadArgumentsPrintAnEngineError) {
	standin::EngineMessageCapture capture;
	standin::set_engine_messages_to_stderr(false);
	receiver->call_deferred("no_such_method");
	receiver->call_deferred(Receiver::resolver_name, "not a number");
	receiver->call_deferred("on_none");
	DeferredCalls::flush();
	standin::set_engine_messages_to_stderr(true);
	// Each failing call prints one error, and the later valid call still runs.
	EXPECT_EQ(capture.error_count(), 2u);
	EXPECT_EQ(receiver->calls, std::vector<std::string>{ "none" });
}

} // namespace
