/*
 * Keeps the named actions, each with a deadzone and an ordered list of bound events, in one lazily
 * created singleton, and answers whether an incoming event triggers an action. Lookups scan the
 * action list by name; event queries ask each bound event in turn, through find_event and after a
 * device filter, to match the incoming one. InputEvent's action queries all arrive through
 * event_get_action_status, where InputEventAction events skip the bound list and match by name.
 */
#include <godot_cpp/classes/input_event_action.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <algorithm>

namespace godot {

namespace {

// The index of the action's first event that matches p_event on its device, or -1.
template <typename Events>
int find_event(const Events &p_events, float p_deadzone, const Ref<InputEvent> &p_event, bool p_exact_match,
		bool *r_pressed, float *r_strength, float *r_raw_strength) {
	// Scans in binding order and stops at the first hit, so when two bindings match, the earlier
	// one supplies the outputs and the index.
	for (size_t i = 0; i < p_events.size(); ++i) {
		const Ref<InputEvent> &candidate = p_events[i];
		const int32_t device = candidate->get_device();
		// A binding on ALL_DEVICES accepts events from any device; otherwise the devices must be
		// equal.
		if (device != InputMap::ALL_DEVICES && device != p_event->get_device()) {
			continue;
		}
		// The binding is the receiver and the incoming event the argument, so the binding's codes
		// and modifiers set the rule; InputEventKey, InputEventMouseButton and InputEventAction
		// write outputs only when they match.
		if (candidate->action_match(p_event, p_exact_match, p_deadzone, r_pressed, r_strength, r_raw_strength)) {
			return static_cast<int>(i);
		}
	}
	return -1;
}

} // namespace

InputMap *InputMap::get_singleton() {
	// Created by the first call; later calls return the same pointer, and C++ runs this
	// initialiser only once even if first calls overlap.
	static InputMap *singleton = memnew(InputMap);
	return singleton;
}

String InputMap::unknown_action_message(const StringName &p_action) {
	return "The InputMap action \"" + String(p_action) + "\" doesn't exist.";
}

const InputMap::Action *InputMap::find(const StringName &p_action) const {
	// Linear search by name, giving null when no action has it.
	const auto found = std::find_if(actions.begin(), actions.end(), [&](const Action &p_entry) { return p_entry.name == p_action; });
	return found != actions.end() ? &*found : nullptr;
}

InputMap::Action *InputMap::find(const StringName &p_action) {
	// The mutable overload reuses the const search and casts the result back to mutable.
	return const_cast<Action *>(static_cast<const InputMap *>(this)->find(p_action));
}

bool InputMap::has_action(const StringName &p_action) const {
	return find(p_action) != nullptr;
}

TypedArray<StringName> InputMap::get_actions() const {
	TypedArray<StringName> names;
	// Names come out in the order the actions were added.
	for (const Action &action : actions) {
		names.push_back(action.name);
	}
	return names;
}

// Same names in the same order as get_actions, as a std::vector for C++ callers.
std::vector<StringName> InputMap::_standin_action_names() const {
	std::vector<StringName> names;
	names.reserve(actions.size());
	for (const Action &action : actions) {
		names.push_back(action.name);
	}
	return names;
}

void InputMap::add_action(const StringName &p_action, float p_deadzone) {
	// A duplicate name reports an error and leaves the existing action and its deadzone unchanged.
	ERR_FAIL_COND_MSG(has_action(p_action), "InputMap already has action \"" + String(p_action) + "\".");
	Action action;
	action.name = p_action;
	action.deadzone = p_deadzone;
	actions.push_back(std::move(action));
}

void InputMap::erase_action(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!has_action(p_action), unknown_action_message(p_action));
	// Removes the action together with all its bound events.
	std::erase_if(actions, [&](const Action &p_entry) { return p_entry.name == p_action; });
}

void InputMap::action_set_deadzone(const StringName &p_action, float p_deadzone) {
	Action *action = find(p_action);
	ERR_FAIL_NULL_MSG(action, unknown_action_message(p_action));
	action->deadzone = p_deadzone;
}

float InputMap::action_get_deadzone(const StringName &p_action) const {
	const Action *action = find(p_action);
	// A missing action reports an error and returns 0.
	ERR_FAIL_NULL_V_MSG(action, 0.0f, unknown_action_message(p_action));
	return action->deadzone;
}

void InputMap::action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND_MSG(p_event.is_null(), "It's not a reference to a valid InputEvent object.");
	Action *action = find(p_action);
	ERR_FAIL_NULL_MSG(action, unknown_action_message(p_action));
	// The exact-match search keeps out an event that already matches a binding, and such an event
	// is skipped without an error.
	if (find_event(action->events, action->deadzone, p_event, true, nullptr, nullptr, nullptr) >= 0) {
		return; // already there
	}
	action->events.push_back(p_event);
}

bool InputMap::action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event) const {
	ERR_FAIL_COND_V(p_event.is_null(), false);
	const Action *action = find(p_action);
	ERR_FAIL_NULL_V_MSG(action, false, unknown_action_message(p_action));
	// Uses the same exact-match test as action_add_event, so a binding with other modifiers counts
	// as a different event.
	return find_event(action->events, action->deadzone, p_event, true, nullptr, nullptr, nullptr) >= 0;
}

void InputMap::action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND(p_event.is_null());
	Action *action = find(p_action);
	ERR_FAIL_NULL_MSG(action, unknown_action_message(p_action));
	const int index = find_event(action->events, action->deadzone, p_event, true, nullptr, nullptr, nullptr);
	if (index >= 0) {
		// Only the first matching binding is removed.
		action->events.erase(action->events.begin() + index);
	}
}

void InputMap::action_erase_events(const StringName &p_action) {
	Action *action = find(p_action);
	ERR_FAIL_NULL_MSG(action, unknown_action_message(p_action));
	action->events.clear();
}

TypedArray<InputEvent> InputMap::action_get_events(const StringName &p_action) const {
	TypedArray<InputEvent> events;
	const Action *action = find(p_action);
	// A missing action gives an empty array without reporting an error, unlike the other
	// per-action calls.
	if (action == nullptr) {
		return events;
	}
	for (const Ref<InputEvent> &event : action->events) {
		// Each binding is wrapped as an Object Variant to fit the typed array.
		events.push_back(Variant(static_cast<const Object *>(event.ptr())));
	}
	return events;
}

bool InputMap::event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	return event_get_action_status(p_event, p_action, p_exact_match, nullptr, nullptr, nullptr, nullptr);
}

bool InputMap::event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match,
		bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	const Action *action = find(p_action);
	ERR_FAIL_NULL_V_MSG(action, false, unknown_action_message(p_action));
	ERR_FAIL_COND_V(p_event.is_null(), false);

	const Ref<InputEventAction> named = p_event;
	// An InputEventAction is judged by its action name alone, without looking at the bound events.
	if (named.is_valid()) {
		const bool pressed = named->is_pressed();
		if (r_pressed != nullptr) {
			*r_pressed = pressed;
		}
		const float strength = pressed ? named->get_strength() : 0.0f;
		if (r_strength != nullptr) {
			*r_strength = strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = strength;
		}
		// An event_index below 0 reports one past the last binding: with three bound events it
		// gives 3.
		if (r_event_index != nullptr) {
			*r_event_index = named->get_event_index() >= 0 ? named->get_event_index() : static_cast<int>(action->events.size());
		}
		// The outputs above are written whatever the name, and the result is whether the event's
		// action equals p_action.
		return named->get_action() == p_action;
	}

	// Other events go through the bound list with p_exact_match and the action's deadzone; on a
	// miss the outputs keep whatever the caller put there.
	const int index = find_event(action->events, action->deadzone, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength);
	if (index < 0) {
		return false;
	}
	if (r_event_index != nullptr) {
		*r_event_index = index;
	}
	return true;
}

void InputMap::_standin_clear() {
	// Drops every action with its bindings while the singleton itself remains.
	actions.clear();
}

void InputMap::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_action", "action"), &InputMap::has_action);
	ClassDB::bind_method(D_METHOD("get_actions"), &InputMap::get_actions);
	// add_action defaults its deadzone to DEFAULT_DEADZONE, and event_is_action defaults
	// exact_match to false, for script callers.
	ClassDB::bind_method(D_METHOD("add_action", "action", "deadzone"), &InputMap::add_action, DEFAULT_DEADZONE);
	ClassDB::bind_method(D_METHOD("erase_action", "action"), &InputMap::erase_action);
	ClassDB::bind_method(D_METHOD("action_set_deadzone", "action", "deadzone"), &InputMap::action_set_deadzone);
	ClassDB::bind_method(D_METHOD("action_get_deadzone", "action"), &InputMap::action_get_deadzone);
	ClassDB::bind_method(D_METHOD("action_add_event", "action", "event"), &InputMap::action_add_event);
	ClassDB::bind_method(D_METHOD("action_has_event", "action", "event"), &InputMap::action_has_event);
	ClassDB::bind_method(D_METHOD("action_erase_event", "action", "event"), &InputMap::action_erase_event);
	ClassDB::bind_method(D_METHOD("action_erase_events", "action"), &InputMap::action_erase_events);
	ClassDB::bind_method(D_METHOD("action_get_events", "action"), &InputMap::action_get_events);
	ClassDB::bind_method(D_METHOD("event_is_action", "event", "action", "exact_match"), &InputMap::event_is_action, false);
}

} // namespace godot
