/*
 * Runs 2D physics picking on the root window at the start of each physics tick. An engine
 * initializer adds a frame hook that takes the pointer events push_input queued on the root. For
 * each event it collects the pickable CollisionObject2D nodes with a nonzero collision layer.
 * Every object whose enabled shapes hold the event position gets _standin_input_event with the
 * matching shape index. Objects are held as ObjectIDs, so ones freed by earlier callbacks are
 * skipped.
 */
#include <godot_standin/class_access.hpp>
#include <godot_cpp/classes/collision_object2d.hpp>
#include <godot_cpp/classes/collision_shape2d.hpp>
#include <godot_cpp/classes/input_event_mouse.hpp>
#include <godot_cpp/classes/input_event_screen_drag.hpp>
#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/engine_host.hpp>

#include <optional>
#include <vector>

namespace godot {

namespace {

std::optional<Vector2> pointer_position(const Ref<InputEvent> &p_event) {
	if (const auto *mouse = Object::cast_to<InputEventMouse>(p_event.ptr())) {
		return mouse->get_position();
	}
	if (const auto *touch = Object::cast_to<InputEventScreenTouch>(p_event.ptr())) {
		return touch->get_position();
	}
	if (const auto *drag = Object::cast_to<InputEventScreenDrag>(p_event.ptr())) {
		return drag->get_position();
	}
	return std::nullopt;
}

// Depth-first, parents before children, internal children included. A nested Viewport and its
// whole subtree are left out, but the search continues below non-pickable objects.
void collect_pickable(Node *p_node, std::vector<ObjectID> &r_objects) {
	for (int32_t i = 0; i < p_node->get_child_count(true); ++i) {
		Node *child = p_node->get_child(i, true);
		if (Object::cast_to<Viewport>(child) != nullptr) {
			continue;
		}
		if (const auto *object = Object::cast_to<CollisionObject2D>(child);
				object != nullptr && object->is_pickable() && object->get_collision_layer() != 0) {
			r_objects.emplace_back(object->get_instance_id());
		}
		collect_pickable(child, r_objects);
	}
}

// The index of the object's first enabled shape that holds the point, counting its shapes in
// child order; -1 when none does.
int32_t shape_under(const CollisionObject2D *p_object, const Vector2 &p_point) {
	int32_t index = 0;
	for (int32_t i = 0; i < p_object->get_child_count(true); ++i) {
		const auto *shape_node = Object::cast_to<CollisionShape2D>(p_object->get_child(i, true));
		if (shape_node == nullptr || shape_node->get_shape().is_null()) {
			continue;
		}
		// Maps the point into the shape's local space. For example, a shape at global (100, 50)
		// with no rotation or scale turns (110, 55) into (10, 5).
		const Vector2 local = shape_node->get_global_transform().affine_inverse().xform(p_point);
		// Disabled shapes still advance the index, so every shape node with a shape resource keeps
		// a fixed index.
		if (!shape_node->is_disabled() && shape_node->get_shape()->_standin_has_point(local)) {
			return index;
		}
		++index;
	}
	return -1;
}

// Every pickable object under the point gets each event, in tree order.
void pick(Viewport *p_viewport) {
	const ObjectID viewport_id(p_viewport->get_instance_id());
	for (const Ref<InputEvent> &event : standin::ViewportAccess::take_picking_events(p_viewport)) {
		const std::optional<Vector2> point = pointer_position(event);
		if (!point) {
			continue;
		}
		std::vector<ObjectID> objects;
		// Collected again for each event, so objects added or freed by an earlier event's
		// callbacks are accounted for.
		collect_pickable(p_viewport, objects);
		for (const ObjectID id : objects) {
			auto *object = Object::cast_to<CollisionObject2D>(ObjectDB::get_instance(id));
			if (object == nullptr || !object->is_inside_tree()) {
				continue;
			}
			const int32_t shape_idx = shape_under(object, *point);
			if (shape_idx >= 0) {
				object->_standin_input_event(p_viewport, event, shape_idx);
			}
			// Checked after every object, hit or not; if a callback freed the viewport, the rest
			// of the pass is dropped.
			if (ObjectDB::get_instance(viewport_id) != p_viewport) {
				return;
			}
		}
	}
}

// The engine picks in the viewport's physics step after the events came in.
void start_picking() {
	standin::EngineHost::get().get_frame_hooks().add(standin::FrameStage::PHYSICS_TICK_START, standin::FRAME_HOOK_ORDER_PICKING,
			"physics_picking", [](double) {
				SceneTree *tree = standin::EngineHost::get().get_tree();
				// Only the root window is picked; with no tree, or with the root outside it, the
				// tick does nothing.
				Window *root = tree != nullptr ? tree->get_root() : nullptr;
				if (root != nullptr && root->is_inside_tree()) {
					pick(root);
				}
			});
}

GODOT_STANDIN_ENGINE_INITIALIZER(start_picking);

} // namespace

} // namespace godot
