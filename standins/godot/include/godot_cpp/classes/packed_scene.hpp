#pragma once

#include <godot_cpp/classes/resource.hpp>

#include <functional>

namespace godot {

class Node;

namespace standin {
struct PackedSceneAccess;
}

// A scene that builds a new node tree on each instantiate().
class PackedScene : public Resource {
	GDSTANDIN_ENGINE_CLASS(PackedScene, Resource)
	friend struct standin::PackedSceneAccess;

public:
	enum GenEditState {
		GEN_EDIT_STATE_DISABLED = 0,
		GEN_EDIT_STATE_INSTANCE = 1,
		GEN_EDIT_STATE_MAIN = 2,
		GEN_EDIT_STATE_MAIN_INHERITED = 3,
	};

	// A new tree whose root carries this scene's path as its scene file path; nullptr (with an
	// engine error) for an empty scene or a scene that builds nothing.
	Node *instantiate(GenEditState p_edit_state = GEN_EDIT_STATE_DISABLED) const;
	bool can_instantiate() const { return static_cast<bool>(builder); }

protected:
	static void _bind_methods() {}

private:
	// Engine side (standin::PackedSceneAccess): what instantiate() runs. Set by the loader (scene
	// files, registered factories).
	using Builder = std::function<Node *()>;
	void _standin_set_builder(Builder p_builder) { builder = std::move(p_builder); }

	Builder builder;
};

} // namespace godot
