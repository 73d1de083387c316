#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

// Loads resources by path: first the stand-in's registry of "res://" entries (see
// godot_standin/resource_registry.hpp), then the project folder's files (".tscn" scenes).
// Safe from any thread; threaded loads run on loader threads of their own.
class ResourceLoader : public Object {
	GDSTANDIN_ENGINE_CLASS(ResourceLoader, Object)

public:
	enum ThreadLoadStatus {
		THREAD_LOAD_INVALID_RESOURCE = 0,
		THREAD_LOAD_IN_PROGRESS = 1,
		THREAD_LOAD_FAILED = 2,
		THREAD_LOAD_LOADED = 3,
	};

	enum CacheMode {
		CACHE_MODE_IGNORE = 0,
		CACHE_MODE_REUSE = 1,
		CACHE_MODE_REPLACE = 2,
		CACHE_MODE_IGNORE_DEEP = 3,
		CACHE_MODE_REPLACE_DEEP = 4,
	};

	static ResourceLoader *get_singleton();

	// A null Ref, with an engine error, when nothing can be loaded from the path.
	Ref<Resource> load(const String &p_path, const String &p_type_hint = String(), CacheMode p_cache_mode = CACHE_MODE_REUSE);
	bool exists(const String &p_path, const String &p_type_hint = String());
	bool has_cached(const String &p_path);

	// Starts loading the path on a loader thread. Each call is one request that load_threaded_get
	// collects; a path already requested shares the load under way.
	Error load_threaded_request(const String &p_path, const String &p_type_hint = String(), bool p_use_sub_threads = false, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	// With a progress array, sets it to one element: the progress from 0 to 1.
	ThreadLoadStatus load_threaded_get_status(const String &p_path, const Array &p_progress = Array());
	// Waits until the load has finished; null when it failed or nothing is pending for the path.
	Ref<Resource> load_threaded_get(const String &p_path);

protected:
	static void _bind_methods() {}

private:
	ResourceLoader() = default;
};

} // namespace godot
