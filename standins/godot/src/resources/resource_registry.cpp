/*
 * Lets code register scene factories or ready-made resources under a project path, so that
 * ResourceLoader finds them before looking at files. Keys are localized paths in a map guarded by
 * a mutex. The map is never destroyed and is emptied by an engine shutdown hook. create returns a
 * registered resource as it is, or wraps a factory in a new PackedScene as that scene's builder.
 * Removals move entries out under the lock and release them after it is dropped.
 */
#include "resource_registry.hpp"

#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_standin/class_access.hpp>
#include <godot_standin/engine_host.hpp>
#include <godot_standin/project.hpp>

#include <mutex>
#include <unordered_map>
#include <variant>

namespace godot::standin {

namespace {

using RegistryEntry = std::variant<SceneFactory, Ref<Resource>>;

struct RegistryState {
	std::mutex mutex;
	std::unordered_map<std::string, RegistryEntry> by_path;
};

// Never destroyed: registered resources must not be freed during static destruction.
RegistryState &registry_state() {
	// Allocated and never deleted, matching the comment above.
	static RegistryState *state = new RegistryState();
	return *state;
}

// Calls clear_resource_registry, so registrations are released through the same route when the
// engine shuts down.
void clear_registry_at_shutdown() {
	clear_resource_registry();
}

// Registered entries belong to one engine run (a test's), like the tree they fill.
[[maybe_unused]] const bool registry_cleared_at_shutdown = register_engine_shutdown_hook(clear_registry_at_shutdown);

std::string registry_key(const String &p_path) {
	return ProjectFolder::localize(p_path.utf8().get_data());
}

} // namespace

void register_scene_factory(const String &p_path, SceneFactory p_factory) {
	RegistryState &state = registry_state();
	const std::lock_guard lock(state.mutex);
	// Registering again under the same key replaces the earlier factory or resource.
	state.by_path.insert_or_assign(registry_key(p_path), RegistryEntry(std::move(p_factory)));
}

void register_resource(const String &p_path, const Ref<Resource> &p_resource) {
	const std::string key = registry_key(p_path);
	if (p_resource.is_valid()) {
		p_resource->set_path(String::utf8(key.c_str()));
	}
	RegistryEntry entry(p_resource);
	RegistryState &state = registry_state();
	const std::lock_guard lock(state.mutex);
	state.by_path.insert_or_assign(key, std::move(entry));
}

void unregister_resource_path(const String &p_path) {
	RegistryEntry removed;
	{
		RegistryState &state = registry_state();
		const std::lock_guard lock(state.mutex);
		const auto found = state.by_path.find(registry_key(p_path));
		if (found == state.by_path.end()) {
			return;
		}
		removed = std::move(found->second);
		state.by_path.erase(found);
	}
	// `removed` goes here, outside the lock: freeing a resource may reach the registry again.
}

void clear_resource_registry() {
	std::unordered_map<std::string, RegistryEntry> removed;
	{
		RegistryState &state = registry_state();
		const std::lock_guard lock(state.mutex);
		// The swap empties the map in one step; the old entries are destroyed when removed leaves
		// scope, after the lock is released.
		removed.swap(state.by_path);
	}
}

bool ResourceRegistry::has(const std::string &p_path) {
	RegistryState &state = registry_state();
	const std::lock_guard lock(state.mutex);
	return state.by_path.contains(p_path);
}

Ref<Resource> ResourceRegistry::create(const std::string &p_path) {
	RegistryEntry entry;
	{
		RegistryState &state = registry_state();
		const std::lock_guard lock(state.mutex);
		const auto found = state.by_path.find(p_path);
		if (found == state.by_path.end()) {
			return Ref<Resource>();
		}
		// Copied under the lock and used after it, so running the factory or handing out the Ref
		// does not hold the mutex.
		entry = found->second;
	}
	// A resource entry returns the same object on every create, so each load of it shares one
	// instance.
	if (const auto *resource = std::get_if<Ref<Resource>>(&entry)) {
		return *resource;
	}
	Ref<PackedScene> scene;
	scene.instantiate();
	// A factory entry gives a new PackedScene on each create, with the factory as its builder.
	standin::PackedSceneAccess::set_builder(scene, std::get<SceneFactory>(std::move(entry)));
	return scene;
}

} // namespace godot::standin
