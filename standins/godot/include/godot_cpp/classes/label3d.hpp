/*
 * Stores the settings of text placed in the world as plain fields that start at the engine's
 * defaults. Every setter writes its field directly, with no clamping, checks or notification, and
 * every getter returns it unchanged.
 */
#pragma once

#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>

namespace godot {

// Text placed in the world. Its settings are kept with the engine's defaults; nothing is drawn.
class Label3D : public GeometryInstance3D {
	GDSTANDIN_ENGINE_CLASS(Label3D, GeometryInstance3D)

public:
	Label3D() = default;

	void set_text(const String &p_text) { text = p_text; }
	String get_text() const { return text; }
	// Any int32 is kept as given, negatives and zero included; the same holds for the outline size
	// below.
	void set_font_size(int32_t p_size) { font_size = p_size; }
	int32_t get_font_size() const { return font_size; }
	void set_outline_size(int32_t p_size) { outline_size = p_size; }
	int32_t get_outline_size() const { return outline_size; }
	void set_pixel_size(real_t p_size) { pixel_size = p_size; }
	real_t get_pixel_size() const { return pixel_size; }
	void set_modulate(const Color &p_color) { modulate = p_color; }
	Color get_modulate() const { return modulate; }
	void set_outline_modulate(const Color &p_color) { outline_modulate = p_color; }
	Color get_outline_modulate() const { return outline_modulate; }
	// Only recorded on this node; no material is created or changed from it.
	void set_billboard_mode(BaseMaterial3D::BillboardMode p_mode) { billboard = p_mode; }
	BaseMaterial3D::BillboardMode get_billboard_mode() const { return billboard; }
	void set_uppercase(bool p_uppercase) { uppercase = p_uppercase; }
	bool is_uppercase() const { return uppercase; }
	void set_width(float p_width) { width = p_width; }
	float get_width() const { return width; }

protected:
	static void _bind_methods();

private:
	String text;
	int32_t font_size = 32;
	int32_t outline_size = 12;
	// In the engine one text pixel spans this many world units, so the default 32-pixel font would
	// be 32 × 0.005 = 0.16 units tall; here the value is only stored.
	real_t pixel_size = 0.005f;
	Color modulate = Color(1, 1, 1, 1);
	Color outline_modulate = Color(0, 0, 0, 1);
	BaseMaterial3D::BillboardMode billboard = BaseMaterial3D::BILLBOARD_DISABLED;
	bool uppercase = false;
	// In pixels, as the engine's wrap width; kept as a float, unlike pixel_size, which is a
	// real_t.
	float width = 500;
};

} // namespace godot
