#pragma once

// Test control over ResourceLoader's threaded loads. Safe from any thread.

#include <godot_cpp/variant/string.hpp>

namespace godot::standin {

class ThreadedLoadControl {
public:
	// Loader threads of the path wait before loading (status THREAD_LOAD_IN_PROGRESS) until released.
	static void hold(const String &p_path);
	static void release(const String &p_path);
	// Every load of the path (threaded or not) fails with an engine error and gives a null Ref.
	static void make_fail(const String &p_path);
	// Releases every hold, forgets every failure, waits for the loader threads and drops every
	// pending request. Runs at engine shutdown too.
	static void reset();
};

} // namespace godot::standin
