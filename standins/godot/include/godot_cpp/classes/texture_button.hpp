#pragma once

#include <godot_cpp/classes/base_button.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>

namespace godot {

// A button drawn with one texture per state. Nothing is drawn here: the textures are kept, the
// normal one (else the pressed, else the hover one) gives the minimum size unless
// ignore_texture_size is set, and the whole rectangle takes clicks (no click mask).
class TextureButton : public BaseButton {
	GDSTANDIN_ENGINE_CLASS(TextureButton, BaseButton)

public:
	enum StretchMode {
		STRETCH_SCALE = 0,
		STRETCH_TILE = 1,
		STRETCH_KEEP = 2,
		STRETCH_KEEP_CENTERED = 3,
		STRETCH_KEEP_ASPECT = 4,
		STRETCH_KEEP_ASPECT_CENTERED = 5,
		STRETCH_KEEP_ASPECT_COVERED = 6,
	};

	TextureButton() = default;

	void set_texture_normal(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_texture_normal() const { return texture_normal; }
	void set_texture_pressed(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_texture_pressed() const { return texture_pressed; }
	void set_texture_hover(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_texture_hover() const { return texture_hover; }
	void set_texture_disabled(const Ref<Texture2D> &p_texture) { texture_disabled = p_texture; }
	Ref<Texture2D> get_texture_disabled() const { return texture_disabled; }
	void set_texture_focused(const Ref<Texture2D> &p_texture) { texture_focused = p_texture; }
	Ref<Texture2D> get_texture_focused() const { return texture_focused; }
	void set_ignore_texture_size(bool p_ignore);
	bool get_ignore_texture_size() const { return ignore_texture_size; }
	void set_stretch_mode(StretchMode p_mode) { stretch_mode = p_mode; }
	StretchMode get_stretch_mode() const { return stretch_mode; }

	Vector2 get_minimum_size() const override;

protected:
	static void _bind_methods();

private:
	void set_stretch_mode_value(int32_t p_mode) { stretch_mode = static_cast<StretchMode>(p_mode); }
	int32_t get_stretch_mode_value() const { return stretch_mode; }

	Ref<Texture2D> texture_normal;
	Ref<Texture2D> texture_pressed;
	Ref<Texture2D> texture_hover;
	Ref<Texture2D> texture_disabled;
	Ref<Texture2D> texture_focused;
	bool ignore_texture_size = false;
	StretchMode stretch_mode = STRETCH_KEEP;
};

} // namespace godot
