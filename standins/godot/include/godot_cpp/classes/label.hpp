/*
 * Holds a text line and its horizontal and vertical alignment as plain fields. Each setter stores
 * its value as given and each getter returns it; nothing measures, lays out or draws the text.
 */
#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

// A text line; it lets pointer events through (mouse filter IGNORE), as the engine's.
class Label : public Control {
	GDSTANDIN_ENGINE_CLASS(Label, Control)

public:
	Label();

	void set_text(const String &p_text) { text = p_text; }
	String get_text() const { return text; }
	void set_horizontal_alignment(HorizontalAlignment p_alignment) { horizontal_alignment = p_alignment; }
	HorizontalAlignment get_horizontal_alignment() const { return horizontal_alignment; }
	void set_vertical_alignment(VerticalAlignment p_alignment) { vertical_alignment = p_alignment; }
	VerticalAlignment get_vertical_alignment() const { return vertical_alignment; }

protected:
	static void _bind_methods();

private:
	// Integer forms of the alignment accessors. The int32 is cast straight to the enum, so
	// whatever integer is passed is the value stored and read back.
	void set_horizontal_alignment_value(int32_t p_alignment) { horizontal_alignment = static_cast<HorizontalAlignment>(p_alignment); }
	int32_t get_horizontal_alignment_value() const { return horizontal_alignment; }
	void set_vertical_alignment_value(int32_t p_alignment) { vertical_alignment = static_cast<VerticalAlignment>(p_alignment); }
	int32_t get_vertical_alignment_value() const { return vertical_alignment; }

	String text;
	HorizontalAlignment horizontal_alignment = HORIZONTAL_ALIGNMENT_LEFT;
	VerticalAlignment vertical_alignment = VERTICAL_ALIGNMENT_TOP;
};

} // namespace godot
