/*
 * Adds four modifier flags to window events for keyboard and mouse subclasses. get_modifiers_mask
 * packs the held flags as KEY_MASK_* bits. The protected copy_modifiers_to lets subclasses carry
 * all four flags over to another event, such as a copy they build.
 */
#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input_event_from_window.hpp>

namespace godot {

// Keyboard and mouse events: the modifier keys held with them.
class InputEventWithModifiers : public InputEventFromWindow {
	GDSTANDIN_ENGINE_CLASS(InputEventWithModifiers, InputEventFromWindow)

public:
	void set_shift_pressed(bool p_pressed) { shift_pressed = p_pressed; }
	bool is_shift_pressed() const { return shift_pressed; }
	void set_alt_pressed(bool p_pressed) { alt_pressed = p_pressed; }
	bool is_alt_pressed() const { return alt_pressed; }
	void set_ctrl_pressed(bool p_pressed) { ctrl_pressed = p_pressed; }
	bool is_ctrl_pressed() const { return ctrl_pressed; }
	void set_meta_pressed(bool p_pressed) { meta_pressed = p_pressed; }
	bool is_meta_pressed() const { return meta_pressed; }
	// KEY_MASK_* bits of the held modifiers.
	uint64_t get_modifiers_mask() const;

protected:
	static void _bind_methods();
	// Writes this event's four flags into p_event, overwriting whatever that event held.
	void copy_modifiers_to(InputEventWithModifiers *p_event) const;

private:
	// All four flags start false, so the mask of a new event is 0.
	bool shift_pressed = false;
	bool alt_pressed = false;
	bool ctrl_pressed = false;
	bool meta_pressed = false;
};

} // namespace godot
