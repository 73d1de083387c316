#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_standin/resource_registry.hpp>

#include <string>

namespace godot::standin {

// The loader's side of the registry (standin/resource_registry.hpp).
class ResourceRegistry {
public:
	static bool has(const std::string &p_path);
	// The registered resource, or a new PackedScene running the registered factory; null when
	// nothing is registered under the path.
	static Ref<Resource> create(const std::string &p_path);
};

} // namespace godot::standin
