/*
 * Implements Resource's lifecycle and copying, and PackedScene instantiation. The destructor
 * removes the resource from the path cache. duplicate builds an object of the same class and
 * copies each stored property it finds by walking the class and its ancestors. instantiate runs
 * the scene's builder and records the scene path on the root node.
 */
#include "../core/core_internal.hpp"
#include "resource_cache.hpp"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/class_db_introspection.hpp>

namespace godot {

Resource::~Resource() {
	// The cache holds no reference, so without this it would keep a pointer to freed memory under
	// the resource's path.
	standin::ResourceCache::forget(this);
}

void Resource::set_path(const String &p_path) {
	path = p_path;
}

Ref<Resource> Resource::duplicate(bool p_subresources) const {
	const StringName class_name = standin::class_name_of(this);
	// A class that ClassDB cannot instantiate makes the copy fail with a null Ref.
	Ref<Resource> copy(ClassDB::instantiate(class_name));
	ERR_FAIL_COND_V(copy.is_null(), Ref<Resource>());
	// Walks from the exact class up through its parents until there is no parent or the name is
	// empty, so inherited properties such as resource_name are copied too.
	for (std::optional<StringName> current = class_name; current && !current->is_empty();
			current = standin::ClassDBIntrospection::get_parent_class(*current)) {
		for (const standin::BoundPropertyInfo &property : standin::ClassDBIntrospection::get_property_list(*current)) {
			// Only properties with STORAGE usage and both accessors are copied; resource_path is
			// bound with EDITOR usage alone, so the copy's path is not carried over.
			if ((property.info.usage & PROPERTY_USAGE_STORAGE) == 0 || property.setter.is_empty() ||
					property.getter.is_empty()) {
				continue;
			}
			Variant value = get(property.info.name);
			const Ref<Resource> held(value);
			// Deep mode duplicates only resources held directly by a property; resources inside
			// arrays or dictionaries are copied as shared references.
			if (p_subresources && held.is_valid()) {
				value = held->duplicate(true);
			}
			copy->set(property.info.name, value);
		}
	}
	return copy;
}

void Resource::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_path", "path"), &Resource::set_path);
	ClassDB::bind_method(D_METHOD("get_path"), &Resource::get_path);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &Resource::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Resource::get_name);
	ClassDB::bind_method(D_METHOD("set_local_to_scene", "enable"), &Resource::set_local_to_scene);
	ClassDB::bind_method(D_METHOD("is_local_to_scene"), &Resource::is_local_to_scene);
	// Script callers get a shallow copy unless they pass true.
	ClassDB::bind_method(D_METHOD("duplicate", "subresources"), &Resource::duplicate, false);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_path", "get_path");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
}

Node *PackedScene::instantiate(GenEditState p_edit_state) const {
	(void)p_edit_state; // no editor here: every state builds the same tree
	ERR_FAIL_COND_V_MSG(!can_instantiate(), nullptr, "Can't instantiate an empty PackedScene.");
	Node *root = builder();
	if (root != nullptr) {
		// The root node carries the scene's path as its scene file path; a null builder result is
		// returned as it is.
		root->set_scene_file_path(get_path());
	}
	return root;
}

} // namespace godot
