#include "resource_cache.hpp"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/error_macros.hpp>

namespace godot {

Resource::~Resource() {
	standin::ResourceCache::forget(this);
}

void Resource::set_path(const String &p_path) {
	path = p_path;
}

Node *PackedScene::instantiate(GenEditState p_edit_state) const {
	(void)p_edit_state; // no editor here: every state builds the same tree
	ERR_FAIL_COND_V_MSG(!can_instantiate(), nullptr, "Can't instantiate an empty PackedScene.");
	Node *root = builder();
	if (root != nullptr) {
		root->set_scene_file_path(get_path());
	}
	return root;
}

} // namespace godot
