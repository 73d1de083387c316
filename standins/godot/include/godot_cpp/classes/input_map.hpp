#pragma once

#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <vector>

namespace godot {

namespace standin {
struct SingletonAccess;
} // namespace standin

// The named actions and the events that trigger them. Filled from the project's [input] section
// when the engine starts. Main thread only.
class InputMap : public Object {
	GDSTANDIN_ENGINE_CLASS(InputMap, Object)

public:
	static constexpr float DEFAULT_DEADZONE = 0.2f;
	static constexpr int32_t ALL_DEVICES = -1;

	static InputMap *get_singleton();

	bool has_action(const StringName &p_action) const;
	TypedArray<StringName> get_actions() const;
	void add_action(const StringName &p_action, float p_deadzone = DEFAULT_DEADZONE);
	void erase_action(const StringName &p_action);
	void action_set_deadzone(const StringName &p_action, float p_deadzone);
	float action_get_deadzone(const StringName &p_action) const;
	// An event equal to one the action has (exact match) is not added twice.
	void action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	bool action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event) const;
	void action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_events(const StringName &p_action);
	TypedArray<InputEvent> action_get_events(const StringName &p_action) const;
	bool event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;

	// Whether p_event triggers p_action, with its pressed state, strengths and the index of the
	// action's event it matched (-1 for an InputEventAction). An unknown action is an engine error.
	bool event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match,
			bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const;

protected:
	static void _bind_methods();

private:
	friend class Input;
	friend struct standin::SingletonAccess;
	// Engine side: the actions in the order they were added.
	std::vector<StringName> _standin_action_names() const;
	// Forgets every action (the engine host does it at each start).
	void _standin_clear();

private:
	struct Action {
		StringName name;
		float deadzone = DEFAULT_DEADZONE;
		std::vector<Ref<InputEvent>> events;
	};

	InputMap() = default;
	const Action *find(const StringName &p_action) const;
	Action *find(const StringName &p_action);
	static String unknown_action_message(const StringName &p_action);

	std::vector<Action> actions;
};

} // namespace godot
