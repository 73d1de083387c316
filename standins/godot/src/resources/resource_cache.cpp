#include "resource_cache.hpp"

#include <mutex>
#include <unordered_map>

namespace godot::standin {

namespace {

struct CacheState {
	std::mutex mutex;
	std::unordered_map<std::string, Resource *> by_path;
};

// Never destroyed: resources may be freed during static destruction.
CacheState &cache_state() {
	static CacheState *state = new CacheState();
	return *state;
}

} // namespace

Ref<Resource> ResourceCache::get(const std::string &p_path) {
	CacheState &state = cache_state();
	const std::lock_guard lock(state.mutex);
	const auto found = state.by_path.find(p_path);
	// An entry whose last reference is going on another thread is as good as gone.
	if (found == state.by_path.end() || !found->second->_standin_reference_if_alive()) {
		return Ref<Resource>();
	}
	Ref<Resource> resource(found->second);
	found->second->unreference(); // the one taken above; `resource` holds its own
	return resource;
}

bool ResourceCache::has(const std::string &p_path) {
	CacheState &state = cache_state();
	const std::lock_guard lock(state.mutex);
	return state.by_path.contains(p_path);
}

void ResourceCache::put(const std::string &p_path, Resource *p_resource) {
	CacheState &state = cache_state();
	const std::lock_guard lock(state.mutex);
	state.by_path[p_path] = p_resource;
}

void ResourceCache::forget(const Resource *p_resource) {
	CacheState &state = cache_state();
	const std::lock_guard lock(state.mutex);
	std::erase_if(state.by_path, [p_resource](const auto &p_entry) { return p_entry.second == p_resource; });
}

} // namespace godot::standin
