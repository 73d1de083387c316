/*
 * A Label that takes no mouse input and exposes text and both alignments to scripts. The alignment
 * properties bind to the *_value accessors under the engine's method names.
 */
#include <godot_cpp/classes/label.hpp>

namespace godot {

Label::Label() {
	// IGNORE makes the hit test skip the label itself, so clicks reach the controls beneath it,
	// though its children can still be hit.
	mouse_filter = MOUSE_FILTER_IGNORE;
}

void Label::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_text", "text"), &Label::set_text);
	ClassDB::bind_method(D_METHOD("get_text"), &Label::get_text);
	ClassDB::bind_method(D_METHOD("set_horizontal_alignment", "alignment"), &Label::set_horizontal_alignment_value);
	ClassDB::bind_method(D_METHOD("get_horizontal_alignment"), &Label::get_horizontal_alignment_value);
	ClassDB::bind_method(D_METHOD("set_vertical_alignment", "alignment"), &Label::set_vertical_alignment_value);
	ClassDB::bind_method(D_METHOD("get_vertical_alignment"), &Label::get_vertical_alignment_value);
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "text"), "set_text", "get_text");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "horizontal_alignment"), "set_horizontal_alignment", "get_horizontal_alignment");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "vertical_alignment"), "set_vertical_alignment", "get_vertical_alignment");
}

} // namespace godot
