#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/resource_loader.hpp>

#include <string>

namespace godot::standin {

// Pending threaded loads by localized path: one loader thread per path, shared by every request
// of the path until each request has been collected.
class ThreadedLoads {
public:
	static Error request(const std::string &p_path, const String &p_type_hint, ResourceLoader::CacheMode p_cache_mode);
	// THREAD_LOAD_INVALID_RESOURCE when no request of the path is pending.
	static ResourceLoader::ThreadLoadStatus status(const std::string &p_path, float &r_progress);
	// Waits until the load has finished and collects one request; null when none is pending or the load failed.
	static Ref<Resource> take(const std::string &p_path);
	// The hook's failing paths (ThreadedLoadControl::make_fail).
	static bool must_fail(const std::string &p_path);
};

} // namespace godot::standin
