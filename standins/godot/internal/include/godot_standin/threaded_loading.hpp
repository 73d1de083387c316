#pragma once

// Test control over ResourceLoader's threaded loads. Safe from any thread.

#include <godot_cpp/variant/string.hpp>

namespace godot::standin {

class ThreadedLoadControl {
public:
	// Loader threads of the path wait before loading (status THREAD_LOAD_IN_PROGRESS) until released.
	static void hold(const String &p_path);
	static void release(const String &p_path);
	// While a load of the path is in progress its status reports this progress (0 to 1), as the
	// engine's loader does part of the way through a scene; 0 otherwise.
	static void set_progress(const String &p_path, float p_progress);
	// Every load of the path (threaded or not) fails with an engine error and gives a null Ref.
	static void make_fail(const String &p_path);
	// Releases every hold, forgets every failure and progress, waits for the loader threads and drops every
	// pending request. Runs at engine shutdown too.
	static void reset();
};

} // namespace godot::standin
