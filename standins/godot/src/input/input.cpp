/*
 * Keeps per-action, key and mouse-button state for the Input singleton. parse_input_event only
 * queues events. flush_buffered_events sends each one through parse_now, which updates the key
 * sets and the button mask, may synthesize mouse events from touch and feeds them back through
 * parse_now, updates action states from InputMap matches, and finally pushes the event to the
 * scene root. Each ActionState merges an API press with presses keyed by device and event index.
 * update_cache recomputes the merged values, and stamp records the frames where they change, so
 * the just-pressed and just-released queries compare against the engine's frame counters.
 */
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/input_event_screen_drag.hpp>
#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/engine_host.hpp>

#include <algorithm>

namespace godot {

namespace {

// Button n occupies bit n-1, so MOUSE_BUTTON_LEFT (1) gives mask 1 and MOUSE_BUTTON_RIGHT (2)
// gives mask 2.
uint64_t mask_of(MouseButton p_button) {
	if (p_button == MOUSE_BUTTON_NONE) {
		return 0;
	}
	return uint64_t(1) << (static_cast<uint64_t>(p_button) - 1);
}

String unknown_action_message(const StringName &p_action) {
	return "The InputMap action \"" + String(p_action) + "\" doesn't exist.";
}

} // namespace

Input *Input::get_singleton() {
	// Created once on the first call; _standin_reset clears its state between runs rather than
	// replacing it.
	static Input *singleton = memnew(Input);
	return singleton;
}

const Input::ActionState *Input::state_of(const StringName &p_action, bool p_exact_match) const {
	const auto found = action_states.find(p_action);
	// An exact query finds nothing if the last matching event was not an exact match, and callers
	// then treat the action as not pressed.
	if (found == action_states.end() || (p_exact_match && !found->second.exact)) {
		return nullptr;
	}
	return &found->second;
}

bool Input::is_action_pressed(const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, unknown_action_message(p_action));
	const ActionState *action_state = state_of(p_action, p_exact_match);
	return action_state != nullptr && action_state->pressed;
}

// Not tied to the current state: a press and release delivered together are both "just" seen,
// as with the engine's default (non-legacy) rule.
bool Input::is_action_just_pressed(const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, unknown_action_message(p_action));
	const ActionState *action_state = state_of(p_action, p_exact_match);
	if (action_state == nullptr) {
		return false;
	}
	const Engine *engine = Engine::get_singleton();
	// In a physics frame the physics counter is compared; stamp stores the physics frame plus one,
	// so the next tick is the one that matches.
	return engine->is_in_physics_frame() ? action_state->pressed_physics_frame == engine->get_physics_frames()
										 : action_state->pressed_process_frame == engine->get_process_frames();
}

bool Input::is_action_just_released(const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, unknown_action_message(p_action));
	const ActionState *action_state = state_of(p_action, p_exact_match);
	if (action_state == nullptr) {
		return false;
	}
	const Engine *engine = Engine::get_singleton();
	return engine->is_in_physics_frame() ? action_state->released_physics_frame == engine->get_physics_frames()
										 : action_state->released_process_frame == engine->get_process_frames();
}

float Input::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), 0.0f, unknown_action_message(p_action));
	const ActionState *action_state = state_of(p_action, p_exact_match);
	return action_state != nullptr ? action_state->strength : 0.0f;
}

float Input::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	// Only the merged strength is stored, so raw and plain strength are the same value.
	return get_action_strength(p_action, p_exact_match);
}

float Input::get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const {
	// For example, positive 0.8 and negative 0.3 give 0.5.
	return get_action_strength(p_positive_action) - get_action_strength(p_negative_action);
}

Vector2 Input::get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y,
		const StringName &p_positive_y, float p_deadzone) const {
	const Vector2 vector(get_action_raw_strength(p_positive_x) - get_action_raw_strength(p_negative_x),
			get_action_raw_strength(p_positive_y) - get_action_raw_strength(p_negative_y));
	// A negative deadzone means the average of the four actions' deadzones; four actions at 0.5
	// give 0.5.
	if (p_deadzone < 0.0f) {
		const InputMap *map = InputMap::get_singleton();
		p_deadzone = 0.25f *
				(map->action_get_deadzone(p_positive_x) + map->action_get_deadzone(p_negative_x) +
						map->action_get_deadzone(p_positive_y) + map->action_get_deadzone(p_negative_y));
	}
	const float length = vector.length();
	if (length <= p_deadzone) {
		return Vector2();
	}
	// Vectors longer than one are normalized with no deadzone remap.
	if (length > 1.0f) {
		return vector / length;
	}
	// Remaps the deadzone edge to 0 and length 1 to 1: with deadzone 0.2, a length of 0.6 becomes
	// 0.4 / 0.8 = 0.5. A deadzone of 1 or more returns zero above for every length up to 1, so
	// this never divides by zero.
	return vector * (((length - p_deadzone) / (1.0f - p_deadzone)) / length);
}

void Input::action_press(const StringName &p_action, float p_strength) {
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), unknown_action_message(p_action));
	ActionState &action_state = action_states[p_action];
	const bool was_pressed = action_state.pressed;
	action_state.api_pressed = true;
	// Clamped to [0, 1], so action_press(a, 2) stores 1.
	action_state.api_strength = std::clamp(p_strength, 0.0f, 1.0f);
	action_state.exact = true;
	// The cache is recomputed before stamping, because stamp compares the old pressed flag with
	// the new one.
	update_cache(action_state);
	// Pressing again while already pressed changes no frame stamps.
	stamp(action_state, was_pressed);
}

void Input::action_release(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), unknown_action_message(p_action));
	ActionState &action_state = action_states[p_action];
	// Releasing through the API lets go of every device's press too, and counts as a release even
	// when nothing was pressed.
	action_state.device_states.clear();
	action_state.api_pressed = false;
	action_state.api_strength = 0;
	action_state.exact = true;
	update_cache(action_state);
	// Stamped unconditionally, so just_released holds even if the action was never pressed.
	stamp_release(action_state);
}

bool Input::is_key_pressed(Key p_keycode) const {
	// Logical keycodes only; physical keys are tracked in a separate set.
	return keys_pressed.contains(p_keycode);
}

bool Input::is_physical_key_pressed(Key p_keycode) const {
	return physical_keys_pressed.contains(p_keycode);
}

bool Input::is_mouse_button_pressed(MouseButton p_button) const {
	return (mouse_button_mask & mask_of(p_button)) != 0;
}

void Input::parse_input_event(const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND(p_event.is_null());
	// Nothing changes until the next flush; a null event is rejected with an error.
	buffered_events.push_back(p_event);
}

void Input::flush_buffered_events() {
	// Events parsed while delivering wait for the next flush, as in the engine.
	std::deque<Ref<InputEvent>> events;
	// The buffer is emptied before delivery starts, so events parsed during delivery wait for the
	// next flush.
	events.swap(buffered_events);
	for (const Ref<InputEvent> &event : events) {
		parse_now(event, false);
	}
}

void Input::parse_now(const Ref<InputEvent> &p_event, bool p_is_emulated) {
	const Ref<InputEventKey> key = p_event;
	// Echoes leave the key sets alone but still go on to the action update and dispatch.
	if (key.is_valid() && !key->is_echo()) {
		// KEY_NONE is skipped, so an event carrying only a physical keycode updates only the
		// physical set.
		if (key->get_keycode() != KEY_NONE) {
			if (key->is_pressed()) {
				keys_pressed.insert(key->get_keycode());
			} else {
				keys_pressed.erase(key->get_keycode());
			}
		}
		if (key->get_physical_keycode() != KEY_NONE) {
			if (key->is_pressed()) {
				physical_keys_pressed.insert(key->get_physical_keycode());
			} else {
				physical_keys_pressed.erase(key->get_physical_keycode());
			}
		}
	}
	const Ref<InputEventMouseButton> button = p_event;
	if (button.is_valid()) {
		if (button->is_pressed()) {
			mouse_button_mask |= mask_of(button->get_button_index());
		} else {
			mouse_button_mask &= ~mask_of(button->get_button_index());
		}
	}
	// Synthesized events arrive with p_is_emulated set, so they never trigger emulation again.
	if (!p_is_emulated) {
		emulate_mouse(p_event);
	}
	// Actions are updated before dispatch, so handlers already see the new state.
	update_actions(p_event);
	dispatch(p_event);
}

// The first finger down acts as the left mouse button until it lifts; its drags move the mouse.
// The emulated mouse event goes out before the touch event itself, as in the engine.
void Input::emulate_mouse(const Ref<InputEvent> &p_event) {
	if (!emulate_mouse_from_touch) {
		return;
	}
	const Ref<InputEventScreenTouch> touch = p_event;
	if (touch.is_valid()) {
		bool translate = false;
		if (touch->is_pressed()) {
			// Only a press while no finger is tracked (-1) claims the mouse.
			if (mouse_from_touch_index == -1) {
				translate = true;
				mouse_from_touch_index = touch->get_index();
			}
		} else if (touch->get_index() == mouse_from_touch_index) {
			translate = true;
			mouse_from_touch_index = -1;
		}
		if (!translate) {
			return;
		}
		Ref<InputEventMouseButton> button;
		button.instantiate();
		button->set_device(InputEvent::DEVICE_ID_EMULATION);
		button->set_position(touch->get_position());
		button->set_global_position(touch->get_position());
		button->set_pressed(touch->is_pressed());
		button->set_canceled(touch->is_canceled());
		button->set_button_index(MOUSE_BUTTON_LEFT);
		button->set_double_click(touch->is_double_tap());
		const uint64_t left = mask_of(MOUSE_BUTTON_LEFT);
		// The mask shows the state after this press or release; mouse_button_mask itself changes
		// when the synthesized event passes through parse_now.
		button->set_button_mask(touch->is_pressed() ? (mouse_button_mask | left) : (mouse_button_mask & ~left));
		parse_now(button, true);
		return;
	}
	const Ref<InputEventScreenDrag> drag = p_event;
	// Drags by other fingers are ignored, and the motion carries the current button mask.
	if (drag.is_valid() && drag->get_index() == mouse_from_touch_index) {
		Ref<InputEventMouseMotion> motion;
		motion.instantiate();
		motion->set_device(InputEvent::DEVICE_ID_EMULATION);
		motion->set_position(drag->get_position());
		motion->set_global_position(drag->get_position());
		motion->set_relative(drag->get_relative());
		motion->set_screen_relative(drag->get_screen_relative());
		motion->set_velocity(drag->get_velocity());
		motion->set_screen_velocity(drag->get_screen_velocity());
		motion->set_button_mask(mouse_button_mask);
		parse_now(motion, true);
	}
}

void Input::update_actions(const Ref<InputEvent> &p_event) {
	// An echo counts as a press: after the press it repeats, it changes nothing.
	InputMap *map = InputMap::get_singleton();
	for (const StringName &action : map->_standin_action_names()) {
		bool pressed = false;
		float strength = 0;
		float raw_strength = 0;
		int event_index = -1;
		// Actions the event does not match are skipped; exact matching is off here.
		if (!map->event_get_action_status(p_event, action, false, &pressed, &strength, &raw_strength, &event_index)) {
			continue;
		}
		ActionState &action_state = action_states[action];
		// Keyed by device and event index, so two bindings or devices keep separate entries, and
		// the action stays pressed while any one of them is.
		action_state.device_states[{ p_event->get_device(), event_index }] = { pressed, strength };
		if (!pressed) {
			action_state.api_pressed = false; // a release lets go of an action_press() too
			action_state.api_strength = 0;
		}
		// exact reflects only the latest matching event.
		action_state.exact = map->event_is_action(p_event, action, true);
		const bool was_pressed = action_state.pressed;
		update_cache(action_state);
		stamp(action_state, was_pressed);
	}
}

void Input::update_cache(ActionState &p_state) {
	p_state.pressed = p_state.api_pressed;
	p_state.strength = p_state.api_strength;
	for (const auto &[key, device_state] : p_state.device_states) {
		(void)key;
		p_state.pressed = p_state.pressed || device_state.first;
		p_state.strength = std::max(p_state.strength, device_state.second);
	}
}

// A change may come part way through a physics tick, so the first tick to see it is the next one.
void Input::stamp(ActionState &p_state, bool p_was_pressed) {
	if (p_state.pressed && !p_was_pressed) {
		const Engine *engine = Engine::get_singleton();
		// The process frame is the current one, while the physics frame is one ahead, as explained
		// above.
		p_state.pressed_physics_frame = engine->get_physics_frames() + 1;
		p_state.pressed_process_frame = engine->get_process_frames();
	}
	if (!p_state.pressed && p_was_pressed) {
		stamp_release(p_state);
	}
}

void Input::stamp_release(ActionState &p_state) {
	const Engine *engine = Engine::get_singleton();
	p_state.released_physics_frame = engine->get_physics_frames() + 1;
	p_state.released_process_frame = engine->get_process_frames();
}

void Input::dispatch(const Ref<InputEvent> &p_event) {
	const standin::EngineHost &host = standin::EngineHost::get();
	SceneTree *tree = host.get_tree();
	Window *root = tree != nullptr ? tree->get_root() : nullptr;
	// Without a root in the tree the event is dropped, though the input state has already been
	// updated.
	if (root == nullptr || !root->is_inside_tree()) {
		return;
	}
	root->push_input(p_event);
}

void Input::_standin_reset() {
	action_states.clear();
	keys_pressed.clear();
	physical_keys_pressed.clear();
	mouse_button_mask = 0;
	buffered_events.clear();
	mouse_from_touch_index = -1;
	// Mouse emulation from touch is switched back on by the reset.
	emulate_mouse_from_touch = true;
}

void Input::_bind_methods() {
	// The bound defaults are: exact_match false, a deadzone of -1 (averaged) and a press strength
	// of 1.
	ClassDB::bind_method(D_METHOD("is_action_pressed", "action", "exact_match"), &Input::is_action_pressed, false);
	ClassDB::bind_method(D_METHOD("is_action_just_pressed", "action", "exact_match"), &Input::is_action_just_pressed, false);
	ClassDB::bind_method(D_METHOD("is_action_just_released", "action", "exact_match"), &Input::is_action_just_released, false);
	ClassDB::bind_method(D_METHOD("get_action_strength", "action", "exact_match"), &Input::get_action_strength, false);
	ClassDB::bind_method(D_METHOD("get_axis", "negative_action", "positive_action"), &Input::get_axis);
	ClassDB::bind_method(D_METHOD("get_vector", "negative_x", "positive_x", "negative_y", "positive_y", "deadzone"),
			&Input::get_vector, -1.0f);
	ClassDB::bind_method(D_METHOD("action_press", "action", "strength"), &Input::action_press, 1.0f);
	ClassDB::bind_method(D_METHOD("action_release", "action"), &Input::action_release);
	ClassDB::bind_method(D_METHOD("parse_input_event", "event"), &Input::parse_input_event);
	ClassDB::bind_method(D_METHOD("flush_buffered_events"), &Input::flush_buffered_events);
	ClassDB::bind_method(D_METHOD("set_emulate_mouse_from_touch", "enable"), &Input::set_emulate_mouse_from_touch);
	ClassDB::bind_method(D_METHOD("is_emulating_mouse_from_touch"), &Input::is_emulating_mouse_from_touch);
}

} // namespace godot
