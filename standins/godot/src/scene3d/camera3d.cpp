/*
 * Tracks whether a Camera3D is its viewport's current camera and projects world points to viewport
 * pixels. Outside the tree, the current flag only records the wish. Inside the tree, the
 * viewport's camera_3d decides, and make_current, clear_current and the world notifications all go
 * through the viewport's camera list. Entering the world registers the camera and makes it current
 * if it asked to be or is the only camera. unproject_position passes a point through the camera
 * transform and the perspective matrix.
 */
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

void Camera3D::make_current() {
	current = true;
	if (!is_inside_tree()) {
		return;
	}
	// The viewport sends NOTIFICATION_LOST_CURRENT to the previous camera and
	// NOTIFICATION_BECAME_CURRENT to this one.
	get_viewport()->_standin_camera_3d_set(this);
}

void Camera3D::clear_current(bool p_enable_next) {
	current = false;
	if (!is_inside_tree()) {
		return;
	}
	Viewport *viewport = get_viewport();
	// Only the viewport's current camera can clear it; for any other camera the call just clears
	// the flag.
	if (viewport->get_camera_3d() != this) {
		return;
	}
	viewport->_standin_camera_3d_set(nullptr);
	// In the editor no successor is chosen, so the viewport is left with no current camera.
	if (p_enable_next && !Engine::get_singleton()->is_editor_hint()) {
		viewport->_standin_camera_3d_make_next_current(this);
	}
}

void Camera3D::set_current(bool p_enabled) {
	if (p_enabled) {
		make_current();
	} else {
		clear_current();
	}
}

bool Camera3D::is_current() const {
	// Inside the tree the viewport decides, so a camera displaced by another's make_current
	// reports false even with its flag still set.
	if (is_inside_tree()) {
		return get_viewport()->get_camera_3d() == this;
	}
	return current;
}

Transform3D Camera3D::get_camera_transform() const {
	// Orthonormalizing strips scale, so the offsets are in world units along the camera's own
	// axes. For example, with an identity basis and h_offset 2, the origin moves by (2, 0, 0).
	Transform3D transform = get_global_transform().orthonormalized();
	transform.origin += transform.basis.get_column(1) * v_offset;
	transform.origin += transform.basis.get_column(0) * h_offset;
	return transform;
}

Vector2 Camera3D::viewport_size() const {
	return get_viewport()->get_visible_rect().size;
}

// The engine's perspective matrix, with the same single- and double-precision steps.
Camera3D::Perspective Camera3D::perspective() const {
	const Vector2 viewport = viewport_size();
	// For example, a 1920 by 1080 viewport gives an aspect of about 1.778; a zero height is not
	// guarded here.
	const real_t aspect = viewport.x / viewport.y;
	real_t fov_y = fov;
	if (keep_aspect == KEEP_WIDTH) {
		// The horizontal angle becomes the vertical one for this aspect.
		const real_t inverse_aspect = static_cast<real_t>(1.0 / aspect);
		// For example, fov 90 with aspect 2 gives atan(0.5 * tan 45°) * 2, about 53.13 degrees
		// vertically.
		fov_y = static_cast<real_t>(Math::rad_to_deg(std::atan(inverse_aspect * std::tan(Math::deg_to_rad(fov) * 0.5)) * 2.0));
	}
	const real_t radians = static_cast<real_t>(Math::deg_to_rad(fov_y / 2.0));
	const real_t depth = far_distance - near_distance;
	const real_t sine = std::sin(radians);
	Perspective result;
	if (depth == 0 || sine == 0 || aspect == 0) {
		return result; // the engine keeps an identity matrix then
	}
	// This is the cotangent of half the vertical angle. For example, with fov_y 90 it is 1, so
	// x_scale is 1 / aspect.
	const real_t cotangent = std::cos(radians) / sine;
	result.x_scale = cotangent / aspect;
	result.y_scale = cotangent;
	// These two values map view depth from near to far onto -1 to 1 after the divide by w.
	result.depth_scale = -(far_distance + near_distance) / depth;
	result.depth_offset = -2 * near_distance * far_distance / depth;
	result.valid = true;
	return result;
}

Vector2 Camera3D::unproject_position(const Vector3 &p_world_point) const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), Vector2(), "Camera is not inside scene.");
	const Vector2 viewport = viewport_size();
	// Puts the point in camera space, where the camera looks down -Z.
	const Vector3 local = get_camera_transform().xform_inv(p_world_point);
	const Perspective matrix = perspective();
	Vector3 clip = local;
	real_t w = 1;
	if (matrix.valid) {
		clip = Vector3(matrix.x_scale * local.x, matrix.y_scale * local.y, matrix.depth_scale * local.z + matrix.depth_offset);
		// For example, a point 10 units in front has local.z -10, so w is 10. Without a valid
		// matrix, local x and y are used directly with w 1.
		w = -local.z;
	}
	// A point in the camera's own plane has w 0; the method then reports an error and returns a
	// zero vector.
	ERR_FAIL_COND_V(w == 0, Vector2());
	clip /= w;
	// Maps -1 to 1 onto pixels with y flipped. For example, clip (0, 0) lands at (960, 540) on
	// 1920 by 1080, and clip.y 1 lands on row 0.
	return Vector2(static_cast<real_t>((clip.x * 0.5 + 0.5) * viewport.x), static_cast<real_t>((-clip.y * 0.5 + 0.5) * viewport.y));
}

bool Camera3D::is_position_behind(const Vector3 &p_world_point) const {
	const Transform3D transform = get_global_transform();
	// Uses the plain global transform, so h_offset and v_offset do not count here.
	const Vector3 eye_direction = -transform.basis.get_column(2).normalized();
	// Points in front but closer than near also count as behind. For example, with near 0.05, a
	// point 0.01 ahead returns true.
	return eye_direction.dot(p_world_point - transform.origin) < near_distance;
}

void Camera3D::_standin_notification(int p_what) {
	Node3D::_standin_notification(p_what);
	switch (p_what) {
		case NOTIFICATION_ENTER_WORLD: {
			entered_viewport = get_viewport();
			ERR_FAIL_NULL(entered_viewport);
			const bool first_camera = entered_viewport->_standin_camera_3d_add(this);
			// Made current if it was flagged current or is the only camera in the viewport's list.
			if (current || first_camera) {
				entered_viewport->_standin_camera_3d_set(this);
			}
		} break;
		case NOTIFICATION_EXIT_WORLD: {
			// A current camera hands over but stays current for when it comes back.
			if (is_current()) {
				// clear_current excludes this camera, so the successor is another camera still
				// listed and in the tree.
				clear_current();
				current = true;
			} else {
				// A camera that is not current on leaving forgets any earlier make_current.
				current = false;
			}
			if (entered_viewport != nullptr) {
				// Removed only after the handover; the removal also clears camera_3d if it still
				// points here.
				entered_viewport->_standin_camera_3d_remove(this);
				entered_viewport = nullptr;
			}
		} break;
		default:
			break;
	}
}

void Camera3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("make_current"), &Camera3D::make_current);
	ClassDB::bind_method(D_METHOD("clear_current", "enable_next"), &Camera3D::clear_current, true);
	ClassDB::bind_method(D_METHOD("set_current", "enabled"), &Camera3D::set_current);
	ClassDB::bind_method(D_METHOD("is_current"), &Camera3D::is_current);
	ClassDB::bind_method(D_METHOD("get_camera_transform"), &Camera3D::get_camera_transform);
	ClassDB::bind_method(D_METHOD("unproject_position", "world_point"), &Camera3D::unproject_position);
	ClassDB::bind_method(D_METHOD("is_position_behind", "world_point"), &Camera3D::is_position_behind);
	ClassDB::bind_method(D_METHOD("set_fov", "fov"), &Camera3D::set_fov);
	ClassDB::bind_method(D_METHOD("get_fov"), &Camera3D::get_fov);
	ClassDB::bind_method(D_METHOD("set_near", "near"), &Camera3D::set_near);
	ClassDB::bind_method(D_METHOD("get_near"), &Camera3D::get_near);
	ClassDB::bind_method(D_METHOD("set_far", "far"), &Camera3D::set_far);
	ClassDB::bind_method(D_METHOD("get_far"), &Camera3D::get_far);
	ClassDB::bind_method(D_METHOD("set_keep_aspect_mode", "mode"), &Camera3D::set_keep_aspect_mode);
	ClassDB::bind_method(D_METHOD("get_keep_aspect_mode"), &Camera3D::get_keep_aspect_mode);
	ClassDB::bind_method(D_METHOD("set_projection", "mode"), &Camera3D::set_projection);
	ClassDB::bind_method(D_METHOD("get_projection"), &Camera3D::get_projection);
	ClassDB::bind_method(D_METHOD("set_size", "size"), &Camera3D::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &Camera3D::get_size);
	ClassDB::bind_method(D_METHOD("set_h_offset", "offset"), &Camera3D::set_h_offset);
	ClassDB::bind_method(D_METHOD("get_h_offset"), &Camera3D::get_h_offset);
	ClassDB::bind_method(D_METHOD("set_v_offset", "offset"), &Camera3D::set_v_offset);
	ClassDB::bind_method(D_METHOD("get_v_offset"), &Camera3D::get_v_offset);
	ClassDB::bind_method(D_METHOD("set_cull_mask", "mask"), &Camera3D::set_cull_mask);
	ClassDB::bind_method(D_METHOD("get_cull_mask"), &Camera3D::get_cull_mask);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "keep_aspect", PROPERTY_HINT_ENUM, "Keep Width,Keep Height"),
			"set_keep_aspect_mode", "get_keep_aspect_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "cull_mask", PROPERTY_HINT_LAYERS_3D_RENDER), "set_cull_mask", "get_cull_mask");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "h_offset", PROPERTY_HINT_NONE, "suffix:m"), "set_h_offset", "get_h_offset");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "v_offset", PROPERTY_HINT_NONE, "suffix:m"), "set_v_offset", "get_v_offset");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "projection", PROPERTY_HINT_ENUM, "Perspective,Orthogonal,Frustum"),
			"set_projection", "get_projection");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "current"), "set_current", "is_current");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "fov", PROPERTY_HINT_RANGE, "1,179,0.1,degrees"), "set_fov", "get_fov");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "size", PROPERTY_HINT_RANGE, "0.001,100,0.001,or_greater,suffix:m"),
			"set_size", "get_size");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "near", PROPERTY_HINT_RANGE, "0.001,10,0.001,or_greater,exp,suffix:m"),
			"set_near", "get_near");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "far", PROPERTY_HINT_RANGE, "0.01,4000,0.01,or_greater,exp,suffix:m"),
			"set_far", "get_far");
}

} // namespace godot
