/*
 * Adds a text label to BaseButton's click handling; the text is only stored and returned.
 */
#pragma once

#include <godot_cpp/classes/base_button.hpp>

namespace godot {

class Button : public BaseButton {
	GDSTANDIN_ENGINE_CLASS(Button, BaseButton)

public:
	Button() = default;

	void set_text(const String &p_text) { text = p_text; }
	String get_text() const { return text; }

protected:
	static void _bind_methods();

private:
	String text;
};

} // namespace godot
