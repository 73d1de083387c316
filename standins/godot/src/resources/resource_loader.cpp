/*
 * Implements ResourceLoader's synchronous and threaded entry points. load localizes the path and
 * may reuse a cached resource. Otherwise it builds the resource from the registry or from the
 * project folder (.tscn scenes and .png textures), sets its path and caches it when the cache mode
 * allows. Every result is then checked against the type hint. A thread-local stack of paths being
 * loaded catches a scene that includes itself. The threaded calls only localize the path and pass
 * it to ThreadedLoads.
 */
#include "png_texture_loader.hpp"
#include "resource_cache.hpp"
#include "resource_registry.hpp"
#include "text_scene_loader.hpp"
#include "threaded_loads.hpp"

#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_standin/project.hpp>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace godot {

namespace {

std::string to_utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

String to_string(const std::string &p_utf8) {
	return String::utf8(p_utf8.c_str(), static_cast<int64_t>(p_utf8.size()));
}

std::string expected_type_text(const String &p_type_hint) {
	return p_type_hint.is_empty() ? std::string("unknown") : to_utf8(p_type_hint);
}

// The deep modes reach the scene's external resources; the others load them through the cache.
ResourceLoader::CacheMode dependency_cache_mode(ResourceLoader::CacheMode p_mode) {
	switch (p_mode) {
		case ResourceLoader::CACHE_MODE_IGNORE_DEEP:
		case ResourceLoader::CACHE_MODE_REPLACE_DEEP:
			return p_mode;
		default:
			return ResourceLoader::CACHE_MODE_REUSE;
	}
}

bool stores_in_cache(ResourceLoader::CacheMode p_mode) {
	// Both replace modes store, so put overwrites the entry the earlier load left under the path.
	return p_mode != ResourceLoader::CACHE_MODE_IGNORE && p_mode != ResourceLoader::CACHE_MODE_IGNORE_DEEP;
}

// Paths being loaded right now on this thread, to refuse a scene that (indirectly) contains itself.
std::vector<std::string> &paths_in_progress() {
	thread_local std::vector<std::string> paths;
	return paths;
}

class LoadInProgress {
public:
	// Pushes on construction and pops on destruction, so early returns still pop; nested loads pop
	// in reverse order, which keeps back() matching.
	explicit LoadInProgress(const std::string &p_path) { paths_in_progress().push_back(p_path); }
	~LoadInProgress() { paths_in_progress().pop_back(); }
	LoadInProgress(const LoadInProgress &) = delete;
	LoadInProgress &operator=(const LoadInProgress &) = delete;
};

Ref<Resource> load_from_project_folder(const std::string &p_path, const String &p_type_hint,
		ResourceLoader::CacheMode p_cache_mode) {
	const std::optional<std::filesystem::path> file = standin::ProjectFolder::to_file_path(p_path);
	std::error_code error;
	// A missing project folder and a path that is not a regular file are both reported as not
	// found.
	if (!file || !std::filesystem::is_regular_file(*file, error)) {
		ERR_PRINT(("Resource file not found: " + p_path + " (expected type: " + expected_type_text(p_type_hint) + ")").c_str());
		return Ref<Resource>();
	}
	if (file->extension() == ".tscn") {
		// The scene's dependencies load with the derived mode; the scene itself is cached by load,
		// not here.
		return standin::load_text_scene(p_path, *file, dependency_cache_mode(p_cache_mode));
	}
	if (file->extension() == ".png") {
		return standin::load_png_texture(p_path, *file);
	}
	ERR_PRINT(("No loader found for resource: " + p_path + " (expected type: " + expected_type_text(p_type_hint) + ")").c_str());
	return Ref<Resource>();
}

} // namespace

ResourceLoader *ResourceLoader::get_singleton() {
	static ResourceLoader *singleton = memnew(ResourceLoader);
	return singleton;
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode) {
	const std::string path = standin::ProjectFolder::localize(to_utf8(p_path));
	Ref<Resource> resource;
	// Only REUSE looks in the cache; the replace and ignore modes always build a new resource.
	if (p_cache_mode == CACHE_MODE_REUSE) {
		resource = standin::ResourceCache::get(path);
	}
	if (resource.is_null()) {
		auto &in_progress = paths_in_progress();
		// Checked before this path is pushed: a.tscn holding b.tscn holding a.tscn fails on the
		// second a.tscn, which is not cached yet because caching happens only after its load ends.
		ERR_FAIL_COND_V_MSG(std::find(in_progress.begin(), in_progress.end(), path) != in_progress.end(), Ref<Resource>(),
				("Cyclic resource inclusion: " + path + " (re)loads itself.").c_str());
		const LoadInProgress guard(path);
		ERR_FAIL_COND_V_MSG(standin::ThreadedLoads::must_fail(path), Ref<Resource>(), ("Failed loading resource: " + path + ".").c_str());
		// Registered entries take precedence over files at the same path.
		resource = standin::ResourceRegistry::has(path) ? standin::ResourceRegistry::create(path)
														: load_from_project_folder(path, p_type_hint, p_cache_mode);
		if (resource.is_null()) {
			return resource;
		}
		resource->set_path(to_string(path));
		if (stores_in_cache(p_cache_mode)) {
			standin::ResourceCache::put(path, resource.ptr());
		}
	}
	// The type check also applies to cache hits; a mismatch returns null but leaves the resource
	// in the cache.
	ERR_FAIL_COND_V_MSG(!p_type_hint.is_empty() && !ClassDB::is_parent_class(resource->get_class(), p_type_hint),
			Ref<Resource>(),
			("Resource " + path + " is a " + to_utf8(resource->get_class()) + ", not a " + to_utf8(p_type_hint) + ".").c_str());
	return resource;
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	(void)p_type_hint;
	// The type hint plays no part: a cached or registered path exists even if no file backs it.
	const std::string path = standin::ProjectFolder::localize(to_utf8(p_path));
	if (standin::ResourceCache::has(path) || standin::ResourceRegistry::has(path)) {
		return true;
	}
	const std::optional<std::filesystem::path> file = standin::ProjectFolder::to_file_path(path);
	std::error_code error;
	return file && std::filesystem::is_regular_file(*file, error);
}

bool ResourceLoader::has_cached(const String &p_path) {
	return standin::ResourceCache::has(standin::ProjectFolder::localize(to_utf8(p_path)));
}

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads,
		CacheMode p_cache_mode) {
	(void)p_use_sub_threads; // One loader thread per path either way.
	return standin::ThreadedLoads::request(standin::ProjectFolder::localize(to_utf8(p_path)), p_type_hint, p_cache_mode);
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, const Array &p_progress) {
	float progress = 0.0F;
	const ThreadLoadStatus status = standin::ThreadedLoads::status(standin::ProjectFolder::localize(to_utf8(p_path)), progress);
	// The copy shares storage with the caller's Array, so resizing it to one element and writing
	// the progress there is what the caller sees.
	Array progress_out = p_progress;
	progress_out.resize(1);
	progress_out.set(0, progress);
	return status;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path) {
	return standin::ThreadedLoads::take(standin::ProjectFolder::localize(to_utf8(p_path)));
}

} // namespace godot
