#pragma once

// The engine side of the stand-in's classes: what the host, the layers and the tests reach that
// the binding does not offer an extension. Each struct is a friend of its class.

#include <godot_cpp/classes/collision_object2d.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/shape2d.hpp>
#include <godot_cpp/classes/viewport.hpp>

#include <cstddef>
#include <utility>

namespace godot::standin {

struct ObjectAccess {
	// The registered class the object was made as (GDCLASS / GDSTANDIN_ENGINE_CLASS name).
	static const char *class_name(const Object *p_object) { return p_object->_standin_class_name(); }
	// An inert stand-in for a runtime extension class created inside the editor.
	static bool is_placeholder(const Object *p_object) { return p_object->_standin_is_placeholder(); }
	static const StringName &placeholder_class(const Object *p_object) { return p_object->_standin_placeholder_class(); }
	static void make_placeholder(Object *p_object, const StringName &p_extension_class) {
		p_object->_standin_make_placeholder(p_extension_class);
	}
};

struct NodeAccess {
	// Runs the engine-side reaction of the node's class (Timer, Viewport, ...).
	// Enters or leaves the tree as its root (the host's root window).
	static void set_tree(Node *p_node, SceneTree *p_tree) { p_node->_standin_set_tree(p_tree); }
};

struct SceneTreeAccess {
	static bool is_quit_requested(const SceneTree *p_tree) { return p_tree->_standin_is_quit_requested(); }
	static int32_t get_exit_code(const SceneTree *p_tree) { return p_tree->_standin_get_exit_code(); }
	static void queue_delete(SceneTree *p_tree, Node *p_node) { p_tree->_standin_queue_delete(p_node); }
	// Frees every queued object, first queued first; objects queued meanwhile are freed too.
	static void flush_delete_queue(SceneTree *p_tree) { p_tree->_standin_flush_delete_queue(); }
	static size_t delete_queue_size(const SceneTree *p_tree) { return p_tree->_standin_delete_queue_size(); }
	// Frees the queued objects, then lets the root leave the tree and frees it with every node.
	static void finalize(SceneTree *p_tree) { p_tree->_standin_finalize(); }
	// Called by a node leaving the tree.
	static void node_removed(SceneTree *p_tree, Node *p_node) { p_tree->_standin_node_removed(p_node); }
	static void set_process_delta(SceneTree *p_tree, double p_delta) { p_tree->_standin_set_process_delta(p_delta); }
	static void set_physics_delta(SceneTree *p_tree, double p_delta) { p_tree->_standin_set_physics_delta(p_delta); }
	static double get_process_delta(const SceneTree *p_tree) { return p_tree->_standin_get_process_delta(); }
	static double get_physics_delta(const SceneTree *p_tree) { return p_tree->_standin_get_physics_delta(); }
};

struct EngineAccess {
	static void set_main_loop(Engine *p_engine, MainLoop *p_main_loop) { p_engine->_standin_set_main_loop(p_main_loop); }
	static void set_in_physics_frame(Engine *p_engine, bool p_in_physics) {
		p_engine->_standin_set_in_physics_frame(p_in_physics);
	}
	static void count_process_frame(Engine *p_engine) { p_engine->_standin_count_process_frame(); }
	static void count_physics_frame(Engine *p_engine) { p_engine->_standin_count_physics_frame(); }
	static void set_editor_hint(Engine *p_engine, bool p_enabled) { p_engine->set_editor_hint(p_enabled); }
	static void set_frames_per_second(Engine *p_engine, double p_frames_per_second) {
		p_engine->set_frames_per_second(p_frames_per_second);
	}
};

struct OSAccess {
	static void set_feature(OS *p_os, const String &p_feature, bool p_present) { p_os->set_feature(p_feature, p_present); }
	static void set_permission_answer(OS *p_os, bool p_granted) { p_os->set_permission_answer(p_granted); }
	static void set_cmdline_args(OS *p_os, const PackedStringArray &p_args) { p_os->set_cmdline_args(p_args); }
};

// The settings the tests and the runner change, back to their defaults when the host shuts down.
struct SingletonAccess {
	// Counters, FPS, tick rate and editor hint.
	static void reset(Engine *p_engine) { p_engine->_standin_reset(); }
	// Features, permission answer and arguments.
	static void reset(OS *p_os) { p_os->_standin_reset(); }
	// Every action state and buffered event.
	static void reset(Input *p_input) { p_input->_standin_reset(); }
	// Every action (the project's come back at each start).
	static void reset(InputMap *p_map) { p_map->_standin_clear(); }
};

struct PackedSceneAccess {
	// What instantiate() runs. Set by the loader (scene files, registered factories).
	using Builder = PackedScene::Builder;
	static void set_builder(PackedScene *p_scene, Builder p_builder) { p_scene->_standin_set_builder(std::move(p_builder)); }
	static void set_builder(const Ref<PackedScene> &p_scene, Builder p_builder) {
		set_builder(p_scene.ptr(), std::move(p_builder));
	}
};

struct Node3DAccess {
	// Between NOTIFICATION_ENTER_WORLD and NOTIFICATION_EXIT_WORLD.
	static bool is_inside_world(const Node3D *p_node) { return p_node->_standin_is_inside_world(); }
};

// The GUI's state kept in each viewport, for the UI and picking layers.
struct ViewportAccess {
	static void set_gui_route(Viewport::GuiInputRoute p_route) { Viewport::_standin_set_gui_route(p_route); }
	static ObjectID &focus_owner(Viewport *p_viewport) { return p_viewport->_standin_focus_owner; }
	static ObjectID &mouse_focus(Viewport *p_viewport) { return p_viewport->_standin_mouse_focus; }
	static uint64_t &mouse_focus_buttons(Viewport *p_viewport) { return p_viewport->_standin_mouse_focus_buttons; }
	static std::map<int32_t, ObjectID> &touch_focus(Viewport *p_viewport) { return p_viewport->_standin_touch_focus; }
	static ObjectID &popup_owner(Viewport *p_viewport) { return p_viewport->_standin_popup_owner; }
	static std::vector<Ref<InputEvent>> take_picking_events(Viewport *p_viewport) {
		return p_viewport->_standin_take_picking_events();
	}
};

// Picking: the shapes' hit test and the picked object's delivery.
struct Shape2DAccess {
	// In the shape's own coordinates, edges included.
	static bool has_point(const Shape2D *p_shape, const Vector2 &p_point) { return p_shape->_standin_has_point(p_point); }
};

struct CollisionObject2DAccess {
	// Emits "input_event" and calls _input_event.
	static void input_event(CollisionObject2D *p_object, Viewport *p_viewport, const Ref<InputEvent> &p_event,
			int32_t p_shape_idx) {
		p_object->_standin_input_event(p_viewport, p_event, p_shape_idx);
	}
};

struct OptionButtonAccess {
	// Where the open list shows the item, in the viewport's frame.
	static Rect2 popup_item_rect(const OptionButton *p_button, int32_t p_idx) { return p_button->popup_item_rect(p_idx); }
	static void popup_input(OptionButton *p_button, const Ref<InputEvent> &p_event) { p_button->popup_input(p_event); }
};

struct ControlAccess {
	// Emits "gui_input", then calls _gui_input and the engine class's own reaction, each unless the
	// event got handled meanwhile.
	static void call_gui_input(Control *p_control, const Ref<InputEvent> &p_event) {
		p_control->_standin_call_gui_input(p_event);
	}
};

} // namespace godot::standin
