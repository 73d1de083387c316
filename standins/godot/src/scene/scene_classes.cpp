#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_standin/engine_classes.hpp>

namespace godot {

void InputEvent::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_pressed"), &InputEvent::is_pressed);
	ClassDB::bind_method(D_METHOD("is_echo"), &InputEvent::is_echo);
	ClassDB::bind_method(D_METHOD("set_device", "device"), &InputEvent::set_device);
	ClassDB::bind_method(D_METHOD("get_device"), &InputEvent::get_device);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "device"), "set_device", "get_device");
}

namespace {

void register_scene_classes() {
	ClassDB::register_engine_class<Engine>();
	ClassDB::register_engine_class<InputEvent>();
	ClassDB::register_engine_class<Node>();
	ClassDB::register_engine_class<Viewport>();
	ClassDB::register_engine_class<Window>();
	ClassDB::register_engine_class<Timer>();
	ClassDB::register_engine_class<SceneTree>();
}

GODOT_STANDIN_ENGINE_CLASSES(register_scene_classes);

} // namespace

} // namespace godot
