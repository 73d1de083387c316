#include "character_motion.hpp"
#include "physics_object.hpp"
#include "physics_world.hpp"

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// The engine's tolerance on the floor angle.
constexpr real_t FLOOR_ANGLE_THRESHOLD = 0.01f;
// Bullet's sweeps report a hit within about 0.001 of a surface, so the gap kept to surfaces is
// at least this, whatever safe_margin says.
constexpr real_t MIN_BULLET_MARGIN = 0.01f;
// The engine's defaults, fixed here: a wall straight ahead (within this angle) stops a walk on the
// floor instead of sliding along it.
constexpr real_t WALL_MIN_SLIDE_ANGLE = 0.261799388f; // 15 degrees
// Below this the engine treats a direction as straight down.
constexpr real_t STRAIGHT_DOWN_TOLERANCE = 0.01f;

KinematicCollision3D::Data collision_data(const standin::CharacterMotion::Result &p_result) {
	const standin::CharacterMotion::Hit &hit = *p_result.hit;
	KinematicCollision3D::Data data;
	data.travel = p_result.travel;
	data.remainder = p_result.remainder;
	data.position = hit.position;
	data.normal = hit.normal;
	data.collider = hit.collider;
	data.collider_shape_index = hit.collider_shape_index;
	if (const auto *rigid = Object::cast_to<RigidBody3D>(ObjectDB::get_instance(hit.collider))) {
		data.collider_velocity = rigid->get_linear_velocity();
	}
	return data;
}

// A walk from the floor into a wall takes back a small move toward it, so the approximations do
// not climb the wall, and goes on with the motion that is left.
Vector3 cancel_wall_approach(Transform3D &r_transform, const standin::CharacterMotion::Result &p_result, const Vector3 &p_motion,
		const Vector3 &p_up_direction, real_t p_margin, real_t p_safe_margin) {
	const real_t travelled = p_result.travel.length();
	if (travelled <= p_margin + real_t(CMP_EPSILON)) {
		r_transform.origin -= p_result.travel;
		return p_motion;
	}
	if (travelled < std::min(0.1f, p_safe_margin * 20.0f)) {
		r_transform.origin -= p_result.travel.slide(p_up_direction);
		return p_motion.slide(p_up_direction);
	}
	return p_result.remainder;
}

} // namespace

CharacterBody3D::CharacterBody3D() :
		PhysicsBody3D(standin::PhysicsObjectKind::KINEMATIC) {}

void CharacterBody3D::set_up_direction(const Vector3 &p_up_direction) {
	ERR_FAIL_COND_MSG(p_up_direction == Vector3(), "up_direction can't be equal to Vector3.ZERO, consider using Floating motion mode instead.");
	up_direction = p_up_direction.normalized();
}

void CharacterBody3D::set_max_slides(int32_t p_max_slides) {
	ERR_FAIL_COND(p_max_slides < 1);
	max_slides = p_max_slides;
}

real_t CharacterBody3D::get_floor_angle(const Vector3 &p_up_direction) const {
	ERR_FAIL_COND_V(p_up_direction == Vector3(), 0);
	return std::acos(floor_normal.dot(p_up_direction));
}

CharacterBody3D::Contact CharacterBody3D::classify(const Vector3 &p_normal) {
	if (Math::acos(p_normal.dot(up_direction)) <= floor_max_angle + FLOOR_ANGLE_THRESHOLD) {
		on_floor = true;
		floor_normal = p_normal;
		return Contact::FLOOR;
	}
	if (Math::acos(p_normal.dot(-up_direction)) <= floor_max_angle + FLOOR_ANGLE_THRESHOLD) {
		on_ceiling = true;
		ceiling_normal = p_normal;
		return Contact::CEILING;
	}
	on_wall = true;
	wall_normal = p_normal;
	return Contact::WALL;
}

// The engine's grounded mode with its defaults (floor_stop_on_slope, floor_block_on_wall and
// slide_on_ceiling on, constant speed off), over one contact per move and without snapping.
bool CharacterBody3D::move_and_slide() {
	standin::PhysicsObject *object = _standin_get_physics_object();
	standin::PhysicsWorld *world = object->get_world();
	if (world == nullptr) {
		return false;
	}
	_standin_before_physics_step(); // shapes changed since the last step count now
	const double delta = Engine::get_singleton()->is_in_physics_frame() ? get_physics_process_delta_time() : get_process_delta_time();
	collisions.clear();
	const bool was_on_floor = on_floor;
	const Vector3 previous_floor_normal = floor_normal;
	on_floor = on_wall = on_ceiling = false;
	floor_normal = wall_normal = ceiling_normal = Vector3();
	last_motion = Vector3();

	const Transform3D start = get_global_transform();
	Transform3D transform = start;
	const real_t margin = std::max(safe_margin, MIN_BULLET_MARGIN);
	standin::CharacterMotion motion_test(*world, *object, margin);
	Vector3 motion = velocity * static_cast<real_t>(delta);
	const Vector3 horizontal_motion = motion.slide(up_direction);
	const bool moving_up = velocity.dot(up_direction) > 0;
	// The first hit of a floor does not slide, so standing on a slope keeps its place.
	bool sliding_enabled = false;
	for (int32_t slide = 0; slide < max_slides; ++slide) {
		const standin::CharacterMotion::Result result = motion_test.move(transform, motion);
		last_motion = result.travel;
		if (!result.hit) {
			break;
		}
		const standin::CharacterMotion::Hit &hit = *result.hit;
		collisions.push_back(collision_data(result));
		const bool had_wall = on_wall;
		const Contact contact = classify(hit.normal);

		if (on_floor && (velocity.normalized() + up_direction).length() < STRAIGHT_DOWN_TOLERANCE) {
			// Falling straight onto a floor stops there.
			if (result.travel.length() <= margin + real_t(CMP_EPSILON)) {
				transform.origin -= result.travel;
			}
			velocity = Vector3();
			last_motion = Vector3();
			break;
		}
		if (result.remainder.is_zero_approx()) {
			break;
		}

		bool default_sliding = true;
		if (contact == Contact::WALL && horizontal_motion.dot(wall_normal) <= 0) {
			const Vector3 wall_forward = wall_normal.slide(up_direction).normalized();
			const Vector3 motion_across = motion.slide(up_direction).normalized();
			if (Math::acos(-wall_forward.dot(motion_across)) < real_t(Math_PI / 2)) {
				// Into the wall: only the motion along it goes on.
				default_sliding = false;
				motion = was_on_floor && !moving_up ? cancel_wall_approach(transform, result, motion, up_direction, margin, safe_margin) : result.remainder;
				motion = motion.slide(wall_forward);
				if (moving_up) {
					// A rise keeps its height; what goes across follows the wall's slope.
					velocity = up_direction * up_direction.dot(velocity) + velocity.slide(hit.normal).slide(up_direction);
				} else {
					velocity = velocity.slide(wall_forward);
				}
				if (was_on_floor && !moving_up && motion.dot(up_direction) > 0) {
					// Along the corner of the wall and the floor left, not up the wall.
					const Vector3 floor_side = previous_floor_normal.cross(wall_normal);
					if (floor_side != Vector3()) {
						motion = floor_side * motion.dot(floor_side);
					}
				}
				// A second wall in one move is a corner: everything stops, unless rising or
				// sliding down the wall.
				bool stop_all = had_wall && !moving_up;
				if (!on_floor && motion.dot(up_direction) < 0) {
					const Vector3 down_the_wall = motion.slide(wall_normal);
					if (down_the_wall.dot(up_direction) < 0) {
						stop_all = false;
						motion = down_the_wall;
					}
				}
				if (stop_all) {
					motion = Vector3();
					velocity = Vector3();
				}
			}
			if (was_on_floor) {
				const real_t head_on = Math::acos(-wall_forward.dot(horizontal_motion.normalized()));
				if (head_on < WALL_MIN_SLIDE_ANGLE) {
					motion = up_direction * motion.dot(up_direction);
					velocity = up_direction * velocity.dot(up_direction);
					default_sliding = false;
				}
			}
		}

		if (default_sliding) {
			if (sliding_enabled || !on_floor) {
				Vector3 slide_motion = result.remainder.slide(hit.normal);
				if (on_floor && !on_wall && !horizontal_motion.is_zero_approx()) {
					// Along the floor in the motion's own direction, at the slide's length.
					const real_t length = slide_motion.length();
					slide_motion = up_direction.cross(result.remainder).cross(floor_normal).normalized() * length;
				}
				motion = slide_motion.dot(velocity) > 0 ? slide_motion : Vector3();
				if (contact == Contact::CEILING) {
					velocity = moving_up ? velocity.slide(hit.normal) : up_direction * up_direction.dot(velocity);
				}
			} else {
				motion = result.remainder;
			}
		}
		if (motion.is_zero_approx()) {
			break;
		}
		sliding_enabled = true;
	}
	// Touching a floor ends a fall.
	if (on_floor && !moving_up) {
		velocity = velocity.slide(up_direction);
	}
	position_delta = transform.origin - start.origin;
	real_velocity = delta > 0 ? position_delta / static_cast<real_t>(delta) : Vector3();
	set_global_transform(transform);
	return !collisions.empty();
}

Ref<KinematicCollision3D> CharacterBody3D::get_slide_collision(int32_t p_slide_idx) {
	const int32_t collision_count = get_slide_collision_count();
	ERR_FAIL_INDEX_V(p_slide_idx, collision_count, Ref<KinematicCollision3D>());
	Ref<KinematicCollision3D> collision;
	collision.instantiate();
	collision->_standin_set_data(collisions[static_cast<size_t>(p_slide_idx)], ObjectID(get_instance_id()));
	return collision;
}

Ref<KinematicCollision3D> CharacterBody3D::get_last_slide_collision() {
	if (collisions.empty()) {
		return Ref<KinematicCollision3D>();
	}
	return get_slide_collision(static_cast<int32_t>(collisions.size()) - 1);
}

void CharacterBody3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("move_and_slide"), &CharacterBody3D::move_and_slide);
	ClassDB::bind_method(D_METHOD("set_velocity", "velocity"), &CharacterBody3D::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &CharacterBody3D::get_velocity);
	ClassDB::bind_method(D_METHOD("set_up_direction", "up_direction"), &CharacterBody3D::set_up_direction);
	ClassDB::bind_method(D_METHOD("get_up_direction"), &CharacterBody3D::get_up_direction);
	ClassDB::bind_method(D_METHOD("set_floor_max_angle", "radians"), &CharacterBody3D::set_floor_max_angle);
	ClassDB::bind_method(D_METHOD("get_floor_max_angle"), &CharacterBody3D::get_floor_max_angle);
	ClassDB::bind_method(D_METHOD("set_max_slides", "max_slides"), &CharacterBody3D::set_max_slides);
	ClassDB::bind_method(D_METHOD("get_max_slides"), &CharacterBody3D::get_max_slides);
	ClassDB::bind_method(D_METHOD("set_safe_margin", "margin"), &CharacterBody3D::set_safe_margin);
	ClassDB::bind_method(D_METHOD("get_safe_margin"), &CharacterBody3D::get_safe_margin);
	ClassDB::bind_method(D_METHOD("is_on_floor"), &CharacterBody3D::is_on_floor);
	ClassDB::bind_method(D_METHOD("is_on_floor_only"), &CharacterBody3D::is_on_floor_only);
	ClassDB::bind_method(D_METHOD("is_on_wall"), &CharacterBody3D::is_on_wall);
	ClassDB::bind_method(D_METHOD("is_on_wall_only"), &CharacterBody3D::is_on_wall_only);
	ClassDB::bind_method(D_METHOD("is_on_ceiling"), &CharacterBody3D::is_on_ceiling);
	ClassDB::bind_method(D_METHOD("is_on_ceiling_only"), &CharacterBody3D::is_on_ceiling_only);
	ClassDB::bind_method(D_METHOD("get_floor_normal"), &CharacterBody3D::get_floor_normal);
	ClassDB::bind_method(D_METHOD("get_wall_normal"), &CharacterBody3D::get_wall_normal);
	ClassDB::bind_method(D_METHOD("get_floor_angle", "up_direction"), &CharacterBody3D::get_floor_angle, Vector3(0, 1, 0));
	ClassDB::bind_method(D_METHOD("get_last_motion"), &CharacterBody3D::get_last_motion);
	ClassDB::bind_method(D_METHOD("get_position_delta"), &CharacterBody3D::get_position_delta);
	ClassDB::bind_method(D_METHOD("get_real_velocity"), &CharacterBody3D::get_real_velocity);
	ClassDB::bind_method(D_METHOD("get_slide_collision_count"), &CharacterBody3D::get_slide_collision_count);
	ClassDB::bind_method(D_METHOD("get_slide_collision", "slide_idx"), &CharacterBody3D::get_slide_collision);
	ClassDB::bind_method(D_METHOD("get_last_slide_collision"), &CharacterBody3D::get_last_slide_collision);

	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "velocity", PROPERTY_HINT_NONE, "suffix:m/s"), "set_velocity", "get_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "up_direction"), "set_up_direction", "get_up_direction");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_slides", PROPERTY_HINT_RANGE, "1,8,1,or_greater"), "set_max_slides", "get_max_slides");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "floor_max_angle", PROPERTY_HINT_RANGE, "0,180,0.1,radians_as_degrees"), "set_floor_max_angle", "get_floor_max_angle");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "safe_margin", PROPERTY_HINT_RANGE, "0.001,256,0.001,suffix:m"), "set_safe_margin", "get_safe_margin");
}

} // namespace godot
