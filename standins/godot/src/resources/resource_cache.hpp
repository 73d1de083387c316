#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>

#include <string>

namespace godot::standin {

// Loaded resources by path. The cache holds no reference: a resource leaves it when freed, so
// the next load reads the source again, as in the engine.
class ResourceCache {
public:
	static Ref<Resource> get(const std::string &p_path);
	static bool has(const std::string &p_path);
	// Replaces what was cached under the path.
	static void put(const std::string &p_path, Resource *p_resource);
	// Every entry that points to this resource (called by Resource's destructor).
	static void forget(const Resource *p_resource);
};

} // namespace godot::standin
