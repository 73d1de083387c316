#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <deque>
#include <map>
#include <set>
#include <utility>

namespace godot {

namespace standin {
struct SingletonAccess;
} // namespace standin

// The input singleton: the state of actions, keys and mouse buttons, and the queue of events
// waiting for the next frame. Main thread only.
//
// Events given to parse_input_event wait in a buffer, as on the engine's platforms: the next
// iteration delivers them at its start (before its physics ticks), updating the action state and
// then pushing each one to the root window. An action is "just pressed" (or released) in the
// physics tick after its delivery (or its action_press()/action_release()), as the engine stamps
// it with the physics frames plus one: the first tick of the next iteration when it came between
// frames, the next tick when it came inside one. In process frames it is "just" in the frame
// current at its delivery.
class Input : public Object {
	GDSTANDIN_ENGINE_CLASS(Input, Object)

public:
	static Input *get_singleton();

	bool is_action_pressed(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_just_pressed(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_just_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const;
	Vector2 get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y,
			const StringName &p_positive_y, float p_deadzone = -1.0f) const;
	// At once, without an event: only the action state changes.
	void action_press(const StringName &p_action, float p_strength = 1.0f);
	void action_release(const StringName &p_action);

	bool is_key_pressed(Key p_keycode) const;
	bool is_physical_key_pressed(Key p_keycode) const;
	bool is_mouse_button_pressed(MouseButton p_button) const;

	// Buffered until the next frame start.
	void parse_input_event(const Ref<InputEvent> &p_event);
	// Delivers the buffered events now (the engine host does it at each frame start).
	void flush_buffered_events();

	// A touch's first finger also acts as the left mouse button (on by default, as the engine's
	// input_devices/pointing/emulate_mouse_from_touch).
	void set_emulate_mouse_from_touch(bool p_emulate) { emulate_mouse_from_touch = p_emulate; }
	bool is_emulating_mouse_from_touch() const { return emulate_mouse_from_touch; }

protected:
	static void _bind_methods();

private:
	friend struct standin::SingletonAccess;
	// Engine side: forgets every state and buffered event and switches emulation back on.
	void _standin_reset();

	struct ActionState {
		// (device, index of the action's event) -> pressed and strength
		std::map<std::pair<int32_t, int32_t>, std::pair<bool, float>> device_states;
		bool api_pressed = false;
		float api_strength = 0;
		bool pressed = false; // cache over the device states and the api press
		float strength = 0;
		bool exact = true;
		uint64_t pressed_physics_frame = UINT64_MAX;
		uint64_t pressed_process_frame = UINT64_MAX;
		uint64_t released_physics_frame = UINT64_MAX;
		uint64_t released_process_frame = UINT64_MAX;
	};

	Input() = default;
	void parse_now(const Ref<InputEvent> &p_event, bool p_is_emulated);
	void emulate_mouse(const Ref<InputEvent> &p_event);
	void update_actions(const Ref<InputEvent> &p_event);
	void update_cache(ActionState &p_state);
	void stamp(ActionState &p_state, bool p_was_pressed);
	void stamp_release(ActionState &p_state);
	const ActionState *state_of(const StringName &p_action, bool p_exact_match) const;
	void dispatch(const Ref<InputEvent> &p_event);

	std::map<StringName, ActionState> action_states;
	std::set<Key> keys_pressed;
	std::set<Key> physical_keys_pressed;
	uint64_t mouse_button_mask = 0;
	std::deque<Ref<InputEvent>> buffered_events;
	int32_t mouse_from_touch_index = -1;
	bool emulate_mouse_from_touch = true;
};

} // namespace godot
