#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <map>

namespace godot::standin {

// The copies of a scene's local-to-scene resources for one instance: every value that holds such
// a resource (directly, or inside arrays and dictionaries) gets the same copy within the
// instance; other resources stay shared between instances, as in the engine.
class LocalSceneResources {
public:
	Variant localize(const Variant &p_value);

private:
	std::map<const Resource *, Ref<Resource>> copies;
};

} // namespace godot::standin
