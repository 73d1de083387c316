/*
 * Keeps a geometry instance's material override, shadow casting mode and transparency as plain
 * fields. The setters assign and the getters return them, and nothing in this header reads them
 * for drawing.
 */
#pragma once

#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/visual_instance3d.hpp>

namespace godot {

// A visual instance with geometry: its drawing settings are kept, not used.
class GeometryInstance3D : public VisualInstance3D {
	GDSTANDIN_ENGINE_CLASS(GeometryInstance3D, VisualInstance3D)

public:
	enum ShadowCastingSetting {
		SHADOW_CASTING_SETTING_OFF = 0,
		SHADOW_CASTING_SETTING_ON = 1,
		SHADOW_CASTING_SETTING_DOUBLE_SIDED = 2,
		SHADOW_CASTING_SETTING_SHADOWS_ONLY = 3,
	};

	GeometryInstance3D() = default;

	// Holds a Ref to the material, so the override keeps a reference until it is replaced; passing
	// an empty Ref clears it.
	void set_material_override(const Ref<Material> &p_material) { material_override = p_material; }
	Ref<Material> get_material_override() const { return material_override; }
	void set_cast_shadows_setting(ShadowCastingSetting p_setting) { cast_shadow = p_setting; }
	ShadowCastingSetting get_cast_shadows_setting() const { return cast_shadow; }
	// Stored as given, with no clamping to any range.
	void set_transparency(float p_transparency) { transparency = p_transparency; }
	float get_transparency() const { return transparency; }

protected:
	static void _bind_methods();

private:
	Ref<Material> material_override;
	// Shadow casting starts on; the other defaults are no override and transparency 0.
	ShadowCastingSetting cast_shadow = SHADOW_CASTING_SETTING_ON;
	float transparency = 0;
};

} // namespace godot
