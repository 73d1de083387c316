/*
 * Dispatches input pushed into a Viewport through its nodes in phases, and keeps the viewport's
 * list of 3D cameras. push_input snapshots the subtree once, stopping at nested viewports. It then
 * runs _input, the optional GUI route, _shortcut_input and _unhandled_key_input for key events,
 * and finally _unhandled_input. A pointer event left unhandled is queued for picking and marked
 * handled. The camera methods keep cameras_3d and camera_3d in step and notify cameras whenever
 * the current one changes.
 */
#include "tree_walk.hpp"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse.hpp>
#include <godot_cpp/classes/input_event_screen_drag.hpp>
#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <algorithm>
#include <atomic>

namespace godot {

namespace {

using InputCallback = void (Node::*)(const Ref<InputEvent> &);
using InputFlag = bool (Node::*)() const;

// One GUI route is shared by all viewports, and nullptr skips the GUI phase. Being atomic, a store
// and a load never race.
std::atomic<Viewport::GuiInputRoute> gui_route{ nullptr };

// Last in tree order first, like the engine's input groups. Stops once the event is handled.
void deliver(Viewport *p_viewport, const std::vector<standin::TrackedNode> &p_nodes, const Ref<InputEvent> &p_event,
		InputFlag p_wants, InputCallback p_callback) {
	const ObjectID viewport_id(p_viewport->get_instance_id());
	for (auto entry = p_nodes.rbegin(); entry != p_nodes.rend(); ++entry) {
		// Skips nodes freed since the snapshot, nodes now outside the tree, and nodes not asking
		// for this phase.
		if (!entry->is_alive() || !entry->node->is_inside_tree() || !(entry->node->*p_wants)()) {
			continue;
		}
		(entry->node->*p_callback)(p_event);
		// A callback may free the viewport, so its id is checked before is_input_handled is read.
		if (ObjectDB::get_instance(viewport_id) != p_viewport || p_viewport->is_input_handled()) {
			return;
		}
	}
}

bool is_pointer_event(const Ref<InputEvent> &p_event) {
	return Object::cast_to<InputEventMouse>(p_event.ptr()) != nullptr ||
			Object::cast_to<InputEventScreenTouch>(p_event.ptr()) != nullptr ||
			Object::cast_to<InputEventScreenDrag>(p_event.ptr()) != nullptr;
}

} // namespace

void Viewport::_standin_set_gui_route(GuiInputRoute p_route) {
	gui_route.store(p_route);
}

void Viewport::push_input(const Ref<InputEvent> &p_event, bool p_in_local_coords) {
	(void)p_in_local_coords;
	ERR_FAIL_COND(p_event.is_null());
	ERR_FAIL_COND_MSG(!is_inside_tree(), "Can't push input to a viewport outside the scene tree.");
	// Reset on every push so the previous event's handled state cannot stop this one.
	input_handled = false;
	// Pointer events update mouse_position before any node sees them, so handlers reading it get
	// this event's position.
	if (const auto *mouse = Object::cast_to<InputEventMouse>(p_event.ptr())) {
		mouse_position = mouse->get_position();
	} else if (const auto *touch = Object::cast_to<InputEventScreenTouch>(p_event.ptr())) {
		mouse_position = touch->get_position();
	} else if (const auto *drag = Object::cast_to<InputEventScreenDrag>(p_event.ptr())) {
		mouse_position = drag->get_position();
	}
	const ObjectID self(get_instance_id());
	// Checked after every phase: it stays true only while this viewport exists and no node has
	// handled the event.
	const auto still_open = [&]() { return ObjectDB::get_instance(self) == this && !input_handled; };
	// One snapshot serves every phase, so nodes added during dispatch miss this event, while
	// deliver filters out removed ones.
	const std::vector<standin::TrackedNode> nodes = standin::snapshot_tree_order(this, true);
	deliver(this, nodes, p_event, &Node::is_processing_input, &Node::_input);
	if (!still_open()) {
		return;
	}
	if (const GuiInputRoute route = gui_route.load()) {
		route(this, p_event);
		if (!still_open()) {
			return;
		}
	}
	const bool key = Object::cast_to<InputEventKey>(p_event.ptr()) != nullptr;
	if (key) {
		deliver(this, nodes, p_event, &Node::is_processing_shortcut_input, &Node::_shortcut_input);
		if (!still_open()) {
			return;
		}
		deliver(this, nodes, p_event, &Node::is_processing_unhandled_key_input, &Node::_unhandled_key_input);
		if (!still_open()) {
			return;
		}
	}
	deliver(this, nodes, p_event, &Node::is_processing_unhandled_input, &Node::_unhandled_input);
	if (!still_open()) {
		return;
	}
	if (is_pointer_event(p_event)) {
		// The queued events are handed out later by _standin_take_picking_events.
		picking_events.push_back(p_event);
		set_input_as_handled();
	}
}

std::vector<Ref<InputEvent>> Viewport::_standin_take_picking_events() {
	std::vector<Ref<InputEvent>> taken;
	// The swap hands over the queue and leaves it empty in one step.
	taken.swap(picking_events);
	return taken;
}

bool Viewport::_standin_camera_3d_add(Camera3D *p_camera) {
	if (std::find(cameras_3d.begin(), cameras_3d.end(), p_camera) == cameras_3d.end()) {
		cameras_3d.push_back(p_camera);
	}
	// True only when this camera is the sole one listed, whether it was just added or was already
	// there; duplicates are never added.
	return cameras_3d.size() == 1;
}

void Viewport::_standin_camera_3d_remove(Camera3D *p_camera) {
	std::erase(cameras_3d, p_camera);
	// Removing the current camera also clears camera_3d and sends it NOTIFICATION_LOST_CURRENT,
	// without choosing a successor.
	if (camera_3d == p_camera) {
		_standin_camera_3d_set(nullptr);
	}
}

void Viewport::_standin_camera_3d_set(Camera3D *p_camera) {
	if (camera_3d == p_camera) {
		return;
	}
	if (camera_3d != nullptr) {
		// The old camera is told first, then camera_3d switches, then the new camera is told.
		camera_3d->notification(Camera3D::NOTIFICATION_LOST_CURRENT);
	}
	camera_3d = p_camera;
	if (camera_3d != nullptr) {
		camera_3d->notification(Camera3D::NOTIFICATION_BECAME_CURRENT);
	}
}

void Viewport::_standin_camera_3d_make_next_current(Camera3D *p_exclude) {
	// Iterates over a copy, since notifications sent by make_current can run code that edits
	// cameras_3d.
	const std::vector<Camera3D *> candidates = cameras_3d;
	for (Camera3D *camera : candidates) {
		// Stops as soon as any camera is current, whether the previous make_current set it or it
		// was set before the loop.
		if (camera_3d != nullptr) {
			return;
		}
		// One made current just now may have removed others.
		if (camera == p_exclude || std::find(cameras_3d.begin(), cameras_3d.end(), camera) == cameras_3d.end() ||
				!camera->is_inside_tree()) {
			continue;
		}
		camera->make_current();
	}
}

void Viewport::set_viewport_size(const Vector2 &p_size) {
	// size_changed is emitted only when the size actually changes.
	if (size == p_size) {
		return;
	}
	size = p_size;
	emit_signal("size_changed");
}

void Viewport::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_visible_rect"), &Viewport::get_visible_rect);
	ClassDB::bind_method(D_METHOD("get_camera_3d"), &Viewport::get_camera_3d);
	ClassDB::bind_method(D_METHOD("push_input", "event", "in_local_coords"), &Viewport::push_input, false);
	ClassDB::bind_method(D_METHOD("set_input_as_handled"), &Viewport::set_input_as_handled);
	ClassDB::bind_method(D_METHOD("is_input_handled"), &Viewport::is_input_handled);
	ClassDB::bind_method(D_METHOD("get_mouse_position"), &Viewport::get_mouse_position);
	ClassDB::bind_method(D_METHOD("gui_get_focus_owner"), &Viewport::gui_get_focus_owner);
	ClassDB::bind_method(D_METHOD("gui_release_focus"), &Viewport::gui_release_focus);
	ADD_SIGNAL(MethodInfo("size_changed"));
	ADD_SIGNAL(MethodInfo("gui_focus_changed", PropertyInfo(Variant::OBJECT, "node")));
}

Window::Window() {
	set_viewport_size(DEFAULT_SIZE);
}

void Window::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &Window::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &Window::get_size);
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "size"), "set_size", "get_size");
}

} // namespace godot
