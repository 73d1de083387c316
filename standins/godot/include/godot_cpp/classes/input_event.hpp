#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/transform2d.hpp>

namespace godot {

// The base of every input event. Action matching asks the InputMap; positional events say how
// they move into a control's local frame (xformed_by).
class InputEvent : public Resource {
	GDSTANDIN_ENGINE_CLASS(InputEvent, Resource)

public:
	static constexpr int32_t DEVICE_ID_EMULATION = -1;
	static constexpr int32_t DEVICE_ID_INTERNAL = -2;

	InputEvent() = default;

	void set_device(int32_t p_device) { device = p_device; }
	int32_t get_device() const { return device; }

	// An unknown action prints the engine's error and matches nothing.
	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;

	virtual bool is_pressed() const { return false; }
	virtual bool is_canceled() const { return false; }
	bool is_released() const { return !is_pressed() && !is_canceled(); }
	virtual bool is_echo() const { return false; }
	virtual String as_text() const { return String(); }

	// Whether this event (an action's stored event) matches p_event; fills the pressed state and
	// strength of p_event when it does.
	virtual bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
			float *r_strength, float *r_raw_strength) const;
	// A copy with its positions taken through p_xform (after adding p_local_ofs); events without a
	// position give a plain copy of themselves as the engine does (here: this same event).
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const;

protected:
	static void _bind_methods();

private:
	int32_t device = 0;
};

} // namespace godot
