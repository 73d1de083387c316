#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/core/property_info.hpp>

namespace godot {

// Live objects by id; safe from any thread. A freed object's id finds nothing.
class ObjectDB {
public:
	static Object *get_instance(uint64_t p_object_id);
	static Object *get_instance(ObjectID p_object_id) { return get_instance(static_cast<uint64_t>(p_object_id)); }
	static size_t get_object_count();
};

} // namespace godot
