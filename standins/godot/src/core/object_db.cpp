/*
 * Keeps a process-wide map from instance ids to Object pointers, handing out ids from a counter
 * that starts at 1, so 0 is never issued. object_db_add and object_db_remove change the map, while
 * get_instance and get_object_count read it. Every access first takes the registry's mutex.
 */
#include "core_internal.hpp"

#include <godot_cpp/core/object.hpp>

#include <mutex>
#include <unordered_map>

namespace godot {

namespace {

// Guarded: worker threads look objects up through callables and deferred calls.
struct ObjectRegistry {
	std::mutex mutex;
	std::unordered_map<uint64_t, Object *> objects;
	uint64_t next_id = 1;
};

ObjectRegistry &registry() {
	// Allocated once and never deleted, so the registry is still there for lookups made late in
	// shutdown.
	static ObjectRegistry *objects = new ObjectRegistry();
	return *objects;
}

} // namespace

Object *ObjectDB::get_instance(uint64_t p_object_id) {
	ObjectRegistry &objects = registry();
	std::lock_guard lock(objects.mutex);
	const auto found = objects.objects.find(p_object_id);
	return found != objects.objects.end() ? found->second : nullptr;
}

size_t ObjectDB::get_object_count() {
	ObjectRegistry &objects = registry();
	std::lock_guard lock(objects.mutex);
	return objects.objects.size();
}

uint64_t standin::object_db_add(Object *p_object) {
	ObjectRegistry &objects = registry();
	std::lock_guard lock(objects.mutex);
	const uint64_t id = objects.next_id++;
	objects.objects.emplace(id, p_object);
	return id;
}

void standin::object_db_remove(uint64_t p_id) {
	ObjectRegistry &objects = registry();
	std::lock_guard lock(objects.mutex);
	objects.objects.erase(p_id);
}

} // namespace godot
