/*
 * Keeps a per-item visible flag and derives effective visibility by walking CanvasItem parents.
 * set_visible only notifies the item itself when it is out of the tree or an ancestor hides it;
 * otherwise it sends NOTIFICATION_VISIBILITY_CHANGED down the subtree, and the notification hook
 * turns each one into the visibility_changed signal. Global transforms compose the same way,
 * parent times local, and z_index is clamped when written.
 */
#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/object.hpp>

namespace godot {

CanvasItem *CanvasItem::get_parent_item() const {
	// Null when there is no parent or it is not a CanvasItem, which ends the visibility and
	// transform walks.
	return Object::cast_to<CanvasItem>(get_parent());
}

bool CanvasItem::is_visible_in_tree() const {
	// Out of the tree an item counts as hidden whatever its flags say.
	if (!is_inside_tree()) {
		return false;
	}
	// Every item up to the first non-CanvasItem ancestor must have its own flag set; a visible
	// child of a hidden parent is not visible in the tree.
	for (const CanvasItem *item = this; item != nullptr; item = item->get_parent_item()) {
		if (!item->visible) {
			return false;
		}
	}
	return true;
}

void CanvasItem::set_visible(bool p_visible) {
	if (visible == p_visible) {
		return;
	}
	visible = p_visible;
	const CanvasItem *parent_item = get_parent_item();
	// Only ancestors are checked, so this tells whether the change can reach the screen; an
	// in-tree item with no CanvasItem parent counts as having a visible parent.
	const bool parent_visible = is_inside_tree() && (parent_item == nullptr || parent_item->is_visible_in_tree());
	if (!parent_visible) {
		// Nothing changes on screen; only this item hears of it.
		notification(NOTIFICATION_VISIBILITY_CHANGED);
		return;
	}
	// All ancestors are visible here, so the new flag is also the new visibility in the tree.
	propagate_visibility_changed(p_visible);
}

// Down to the items whose own flag is set: a hidden child does not change with its parent.
void CanvasItem::propagate_visibility_changed(bool p_visible_in_tree) {
	// Saved because a notification handler may free the item; then neither the signal nor the
	// children are touched.
	const ObjectID self(get_instance_id());
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	if (ObjectDB::get_instance(self) != this) {
		return;
	}
	// hidden fires only when becoming hidden; showing emits only visibility_changed.
	if (!p_visible_in_tree) {
		emit_signal("hidden");
	}
	// The child count is re-read on each pass in case a handler adds or removes children; the true
	// argument includes internal children.
	for (int32_t i = 0; i < get_child_count(true); ++i) {
		CanvasItem *child = Object::cast_to<CanvasItem>(get_child(i, true));
		if (child != nullptr && child->visible) {
			child->propagate_visibility_changed(p_visible_in_tree);
		}
	}
}

void CanvasItem::set_z_index(int32_t p_z_index) {
	// The engine's range (RenderingServer::CANVAS_ITEM_Z_MIN/MAX).
	constexpr int32_t z_min = -4096;
	constexpr int32_t z_max = 4096;
	// Clamped on write, so 5000 is stored as 4096 and -5000 as -4096.
	z_index = p_z_index < z_min ? z_min : (p_z_index > z_max ? z_max : p_z_index);
}

void CanvasItem::_standin_notification(int p_what) {
	// The base handler runs first; this is where the notifications sent by
	// propagate_visibility_changed become the visibility_changed signal.
	Node::_standin_notification(p_what);
	if (p_what == NOTIFICATION_VISIBILITY_CHANGED) {
		emit_signal("visibility_changed");
	}
}

Transform2D CanvasItem::get_global_transform() const {
	const CanvasItem *parent_item = get_parent_item();
	// Recursive: an item without a CanvasItem parent uses its local transform, and each level
	// below multiplies its own on the right.
	return parent_item != nullptr ? parent_item->get_global_transform() * get_transform() : get_transform();
}

Rect2 CanvasItem::get_viewport_rect() const {
	const Viewport *viewport = get_viewport();
	// An empty rect when no viewport is found.
	return viewport != nullptr ? viewport->get_visible_rect() : Rect2();
}

// item_rect_changed is declared here but emitted by Control's layout update.
void CanvasItem::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &CanvasItem::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &CanvasItem::is_visible);
	ClassDB::bind_method(D_METHOD("is_visible_in_tree"), &CanvasItem::is_visible_in_tree);
	ClassDB::bind_method(D_METHOD("show"), &CanvasItem::show);
	ClassDB::bind_method(D_METHOD("hide"), &CanvasItem::hide);
	ClassDB::bind_method(D_METHOD("set_modulate", "modulate"), &CanvasItem::set_modulate);
	ClassDB::bind_method(D_METHOD("get_modulate"), &CanvasItem::get_modulate);
	ClassDB::bind_method(D_METHOD("set_self_modulate", "self_modulate"), &CanvasItem::set_self_modulate);
	ClassDB::bind_method(D_METHOD("get_self_modulate"), &CanvasItem::get_self_modulate);
	ClassDB::bind_method(D_METHOD("set_z_index", "z_index"), &CanvasItem::set_z_index);
	ClassDB::bind_method(D_METHOD("get_z_index"), &CanvasItem::get_z_index);
	ClassDB::bind_method(D_METHOD("get_viewport_rect"), &CanvasItem::get_viewport_rect);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "modulate"), "set_modulate", "get_modulate");
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "self_modulate"), "set_self_modulate", "get_self_modulate");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "z_index"), "set_z_index", "get_z_index");
	ADD_SIGNAL(MethodInfo("visibility_changed"));
	ADD_SIGNAL(MethodInfo("hidden"));
	ADD_SIGNAL(MethodInfo("item_rect_changed"));
}

} // namespace godot
