#pragma once

#include <godot_cpp/classes/kinematic_collision3d.hpp>
#include <godot_cpp/classes/physics_body3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

// Moved by code: move_and_slide() moves it by velocity over the frame's delta, slides it along
// what its mask hits and changes the velocity as the engine's grounded mode does: a wall takes
// the part into it, a corner stops it, a floor ends a fall, a ceiling a rise.
class CharacterBody3D : public PhysicsBody3D {
	GDSTANDIN_ENGINE_CLASS(CharacterBody3D, PhysicsBody3D)

public:
	CharacterBody3D();

	void set_velocity(const Vector3 &p_velocity) { velocity = p_velocity; }
	Vector3 get_velocity() const { return velocity; }
	void set_up_direction(const Vector3 &p_up_direction);
	Vector3 get_up_direction() const { return up_direction; }
	void set_floor_max_angle(real_t p_radians) { floor_max_angle = p_radians; }
	real_t get_floor_max_angle() const { return floor_max_angle; }
	void set_max_slides(int32_t p_max_slides);
	int32_t get_max_slides() const { return max_slides; }
	void set_safe_margin(real_t p_margin) { safe_margin = p_margin; }
	real_t get_safe_margin() const { return safe_margin; }

	// True when it hit something. Inside a physics tick the delta is the tick's, else the
	// process frame's. Outside the tree it does nothing.
	bool move_and_slide();

	bool is_on_floor() const { return on_floor; }
	bool is_on_floor_only() const { return on_floor && !on_wall && !on_ceiling; }
	bool is_on_wall() const { return on_wall; }
	bool is_on_wall_only() const { return on_wall && !on_floor && !on_ceiling; }
	bool is_on_ceiling() const { return on_ceiling; }
	bool is_on_ceiling_only() const { return on_ceiling && !on_floor && !on_wall; }
	Vector3 get_floor_normal() const { return floor_normal; }
	Vector3 get_wall_normal() const { return wall_normal; }
	real_t get_floor_angle(const Vector3 &p_up_direction = Vector3(0, 1, 0)) const;
	// The last of the move's motions (a slide is a motion of its own).
	Vector3 get_last_motion() const { return last_motion; }
	Vector3 get_position_delta() const { return position_delta; }
	Vector3 get_real_velocity() const { return real_velocity; }

	int32_t get_slide_collision_count() const { return static_cast<int32_t>(collisions.size()); }
	// Out-of-range indices print an engine error and give a null reference.
	Ref<KinematicCollision3D> get_slide_collision(int32_t p_slide_idx);
	// Null when the last move hit nothing.
	Ref<KinematicCollision3D> get_last_slide_collision();

protected:
	static void _bind_methods();

private:
	enum class Contact {
		FLOOR,
		WALL,
		CEILING,
	};

	// Sets the state the contact's normal makes.
	Contact classify(const Vector3 &p_normal);

	Vector3 velocity;
	Vector3 up_direction = Vector3(0, 1, 0);
	real_t floor_max_angle = 0.785398163f; // 45 degrees
	real_t safe_margin = 0.001f;
	int32_t max_slides = 6;

	std::vector<KinematicCollision3D::Data> collisions;
	Vector3 floor_normal;
	Vector3 wall_normal;
	Vector3 ceiling_normal;
	Vector3 last_motion;
	Vector3 position_delta;
	Vector3 real_velocity;
	bool on_floor = false;
	bool on_wall = false;
	bool on_ceiling = false;
};

} // namespace godot
