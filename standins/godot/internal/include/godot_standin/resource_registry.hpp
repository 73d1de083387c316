#pragma once

// Resources that tests (and engine layers) place under "res://" paths without any file behind
// them. The loader looks here before the project folder. Safe from any thread (loader threads read it).

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>

#include <functional>

namespace godot {
class Node;
}

namespace godot::standin {

using SceneFactory = std::function<Node *()>;

// load(p_path) gives a PackedScene whose instantiate() runs the factory on every call.
void register_scene_factory(const String &p_path, SceneFactory p_factory);
// load(p_path) gives this very resource, whatever the cache mode; its path is set to p_path.
void register_resource(const String &p_path, const Ref<Resource> &p_resource);
void unregister_resource_path(const String &p_path);
// Drops every registered entry (test teardown); resources still referenced elsewhere live on.
void clear_resource_registry();

} // namespace godot::standin
