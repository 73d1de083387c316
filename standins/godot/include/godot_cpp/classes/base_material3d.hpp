/*
 * Stores a 3D material's albedo colour and billboard mode for scripts and scenes to set and read
 * back; nothing is rendered with them. The albedo defaults to opaque white, and billboarding
 * defaults to disabled.
 */
#pragma once

#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/variant/color.hpp>

namespace godot {

// The engine's standard 3D material settings; only kept, never rendered.
class BaseMaterial3D : public Material {
	GDSTANDIN_ENGINE_CLASS(BaseMaterial3D, Material)

public:
	enum BillboardMode {
		BILLBOARD_DISABLED = 0,
		BILLBOARD_ENABLED = 1,
		BILLBOARD_FIXED_Y = 2,
		BILLBOARD_PARTICLES = 3,
	};

	BaseMaterial3D() = default;

	void set_albedo(const Color &p_albedo) { albedo = p_albedo; }
	Color get_albedo() const { return albedo; }
	void set_billboard_mode(BillboardMode p_mode) { billboard_mode = p_mode; }
	BillboardMode get_billboard_mode() const { return billboard_mode; }

protected:
	static void _bind_methods();

private:
	Color albedo = Color(1, 1, 1, 1);
	BillboardMode billboard_mode = BILLBOARD_DISABLED;
};

} // namespace godot
