#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/transform2d.hpp>

namespace godot {

// The base of 2D nodes and controls: visibility, colour and the 2D transform chain. Nothing is
// drawn. A canvas item's parent item is its parent when that is a canvas item; otherwise (under
// the root or a 3D node) it starts a new chain at the canvas origin.
class CanvasItem : public Node {
	GDSTANDIN_ENGINE_CLASS(CanvasItem, Node)

public:
	static constexpr int NOTIFICATION_TRANSFORM_CHANGED = 2000;
	static constexpr int NOTIFICATION_VISIBILITY_CHANGED = 31;

	CanvasItem() = default;

	// Changing it sends NOTIFICATION_VISIBILITY_CHANGED ("visibility_changed") here and to the
	// visible canvas items below; hiding emits "hidden" as well.
	void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	// Visible itself and along its chain of parent items; false outside the tree.
	bool is_visible_in_tree() const;
	void show() { set_visible(true); }
	void hide() { set_visible(false); }

	void set_modulate(const Color &p_modulate) { modulate = p_modulate; }
	Color get_modulate() const { return modulate; }
	void set_self_modulate(const Color &p_modulate) { self_modulate = p_modulate; }
	Color get_self_modulate() const { return self_modulate; }
	void set_z_index(int32_t p_z_index);
	int32_t get_z_index() const { return z_index; }

	// The parent when it is a canvas item, else nullptr.
	CanvasItem *get_parent_item() const;
	virtual Transform2D get_transform() const { return Transform2D(); }
	// The parent item's global transform times this item's own.
	Transform2D get_global_transform() const;
	Transform2D get_global_transform_with_canvas() const { return get_global_transform(); }
	// The root viewport's visible rectangle (Rect2() outside the tree).
	Rect2 get_viewport_rect() const;
	// What a child control lays itself out in; a canvas item that is no control gives no area.
	virtual Rect2 get_anchorable_rect() const { return Rect2(); }

	// Stand-in hooks: NOTIFICATION_VISIBILITY_CHANGED emits "visibility_changed".
	void _standin_notification(int p_what) override;

protected:
	static void _bind_methods();

private:
	void propagate_visibility_changed(bool p_visible_in_tree);

	Color modulate = Color(1, 1, 1, 1);
	Color self_modulate = Color(1, 1, 1, 1);
	int32_t z_index = 0;
	bool visible = true;
};

} // namespace godot
