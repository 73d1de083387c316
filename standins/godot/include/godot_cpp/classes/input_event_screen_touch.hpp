/*
 * A finger going down, going up or being canceled, with its index and position. It overrides
 * is_pressed and is_canceled, so the base's is_released() and action checks see its state.
 * xformed_by gives controls a copy in their local frame.
 */
#pragma once

#include <godot_cpp/classes/input_event_from_window.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

// A finger going down or up; index tells the fingers apart.
class InputEventScreenTouch : public InputEventFromWindow {
	GDSTANDIN_ENGINE_CLASS(InputEventScreenTouch, InputEventFromWindow)

public:
	void set_index(int32_t p_index) { index = p_index; }
	int32_t get_index() const { return index; }
	void set_position(const Vector2 &p_position) { position = p_position; }
	Vector2 get_position() const { return position; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	bool is_pressed() const override { return pressed; }
	// A canceled touch counts as neither pressed nor released, since is_released() needs both
	// flags to be false.
	void set_canceled(bool p_canceled) { canceled = p_canceled; }
	bool is_canceled() const override { return canceled; }
	void set_double_tap(bool p_double_tap) { double_tap = p_double_tap; }
	bool is_double_tap() const { return double_tap; }
	String as_text() const override;

	// Returns a copy whose position is taken through p_xform after p_local_ofs is added.
	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;

protected:
	static void _bind_methods();

private:
	int32_t index = 0;
	Vector2 position;
	bool pressed = false;
	bool canceled = false;
	bool double_tap = false;
};

} // namespace godot
