#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace godot {

// A view into the 3D world. Nothing is drawn; it keeps the engine's current-camera rules per
// viewport and projects points onto the viewport's rectangle as the engine's camera would.
//
// Current camera: the first camera to enter a viewport that has none becomes current, as does
// one entering with `current` set; a current camera that leaves the tree hands over to the
// next camera of that viewport (in the order they entered) and is current again when it
// returns; clear_current() does the same hand-over unless told not to.
class Camera3D : public Node3D {
	GDSTANDIN_ENGINE_CLASS(Camera3D, Node3D)

public:
	static constexpr int NOTIFICATION_BECAME_CURRENT = 50;
	static constexpr int NOTIFICATION_LOST_CURRENT = 51;

	enum ProjectionType {
		PROJECTION_PERSPECTIVE = 0,
		PROJECTION_ORTHOGONAL = 1,
		PROJECTION_FRUSTUM = 2,
	};

	enum KeepAspect {
		KEEP_WIDTH = 0,
		KEEP_HEIGHT = 1,
	};

	Camera3D() = default;

	void make_current();
	// With p_enable_next, another camera of the viewport takes over (not in the editor).
	void clear_current(bool p_enable_next = true);
	void set_current(bool p_enabled);
	// Inside the tree: whether the viewport's current camera is this one; outside: the flag.
	bool is_current() const;

	// Degrees, along the axis keep_aspect names (vertical by default).
	void set_fov(real_t p_fov) { fov = p_fov; }
	real_t get_fov() const { return fov; }
	void set_near(real_t p_near) { near_distance = p_near; }
	real_t get_near() const { return near_distance; }
	void set_far(real_t p_far) { far_distance = p_far; }
	real_t get_far() const { return far_distance; }
	void set_keep_aspect_mode(KeepAspect p_aspect) { keep_aspect = p_aspect; }
	KeepAspect get_keep_aspect_mode() const { return keep_aspect; }
	void set_projection(ProjectionType p_projection) { projection = p_projection; }
	ProjectionType get_projection() const { return projection; }
	// The orthogonal view's height (its width with KEEP_WIDTH).
	void set_size(real_t p_size) { size = p_size; }
	real_t get_size() const { return size; }
	void set_h_offset(real_t p_offset) { h_offset = p_offset; }
	real_t get_h_offset() const { return h_offset; }
	void set_v_offset(real_t p_offset) { v_offset = p_offset; }
	real_t get_v_offset() const { return v_offset; }
	void set_cull_mask(uint32_t p_mask) { cull_mask = p_mask; }
	uint32_t get_cull_mask() const { return cull_mask; }

	// The global transform without scale, moved by the offsets.
	Transform3D get_camera_transform() const;
	// Pixel position of a world point in the viewport's visible rectangle; only inside the tree.
	// Orthogonal and frustum projections are not provided (perspective is used).
	Vector2 unproject_position(const Vector3 &p_world_point) const;
	// Whether the point lies behind the near plane.
	bool is_position_behind(const Vector3 &p_world_point) const;

protected:
	void _standin_notification(int p_what) override;
	static void _bind_methods();

private:
	// The perspective matrix's non-zero entries, as the engine builds them.
	struct Perspective {
		real_t x_scale = 0;
		real_t y_scale = 0;
		real_t depth_scale = 0;
		real_t depth_offset = 0;
		bool valid = false;
	};
	Perspective perspective() const;
	Vector2 viewport_size() const;

	Viewport *entered_viewport = nullptr; // the viewport it registered with while in the world
	real_t fov = 75;
	real_t near_distance = 0.05f;
	real_t far_distance = 4000;
	real_t size = 1;
	real_t h_offset = 0;
	real_t v_offset = 0;
	uint32_t cull_mask = 0xFFFFF;
	KeepAspect keep_aspect = KEEP_HEIGHT;
	ProjectionType projection = PROJECTION_PERSPECTIVE;
	bool current = false;
};

} // namespace godot
