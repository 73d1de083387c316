#pragma once

#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cstddef>
#include <vector>

namespace godot::standin {

// The one process-wide queue of deferred calls. Posting is safe from any thread; flush() runs
// on the main thread, in global post order, until the queue is empty (calls posted while
// flushing run in the same flush). A call whose object is gone is dropped silently.
class DeferredCalls {
public:
	static void post_method(ObjectID p_object, const StringName &p_method, std::vector<Variant> p_args);
	static void post_callable(const Callable &p_callable, std::vector<Variant> p_args);
	static void flush();
	static size_t pending_count();
	// Drops every queued call without running it (test teardown).
	static void clear();
};

} // namespace godot::standin
