#pragma once

#include <godot_cpp/classes/physics_body3d.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

class Node3D;

// Moved by the physics world: gravity, contacts, impulses. The node follows the body at the
// start of each physics tick; a transform set by code moves the body there and keeps its
// velocity. With contact_monitor on and max_contacts_reported above 0 it reports
// "body_entered"(body) and "body_exited"(body) once per contact start and end.
class RigidBody3D : public PhysicsBody3D {
	GDSTANDIN_ENGINE_CLASS(RigidBody3D, PhysicsBody3D)

public:
	enum FreezeMode {
		FREEZE_MODE_STATIC = 0,
		FREEZE_MODE_KINEMATIC = 1,
	};

	RigidBody3D();

	void set_mass(real_t p_mass);
	real_t get_mass() const { return mass; }
	void set_gravity_scale(real_t p_gravity_scale) { gravity_scale = p_gravity_scale; }
	real_t get_gravity_scale() const { return gravity_scale; }
	void set_linear_velocity(const Vector3 &p_velocity);
	Vector3 get_linear_velocity() const;
	void set_angular_velocity(const Vector3 &p_velocity);
	Vector3 get_angular_velocity() const;
	void set_freeze_enabled(bool p_freeze);
	bool is_freeze_enabled() const { return freeze; }
	void set_freeze_mode(FreezeMode p_mode);
	FreezeMode get_freeze_mode() const { return freeze_mode; }
	void set_lock_rotation_enabled(bool p_lock);
	bool is_lock_rotation_enabled() const { return lock_rotation; }
	void set_can_sleep(bool p_can_sleep);
	bool is_able_to_sleep() const { return can_sleep; }
	bool is_sleeping() const;

	void set_contact_monitor(bool p_enabled);
	bool is_contact_monitor_enabled() const { return contact_monitor; }
	void set_max_contacts_reported(int32_t p_amount);
	int32_t get_max_contacts_reported() const { return max_contacts_reported; }
	int32_t get_contact_count() const { return contact_count; }
	TypedArray<Node3D> get_colliding_bodies() const;

	// p_position is relative to the body's origin, in global axes.
	void apply_impulse(const Vector3 &p_impulse, const Vector3 &p_position = Vector3());
	void apply_central_impulse(const Vector3 &p_impulse);
	void apply_torque_impulse(const Vector3 &p_impulse);

protected:
	static void _bind_methods();
	void _standin_before_physics_step() override;
	void _standin_flush_physics_queries() override;
	void _standin_object_left_world(ObjectID p_object) override;

private:
	void update_kind();
	bool is_dynamic() const;

	real_t mass = 1.0f;
	real_t gravity_scale = 1.0f;
	FreezeMode freeze_mode = FREEZE_MODE_STATIC;
	int32_t max_contacts_reported = 0;
	int32_t contact_count = 0;
	std::vector<ObjectID> colliding; // in the order they started touching
	bool freeze = false;
	bool lock_rotation = false;
	bool can_sleep = true;
	bool contact_monitor = false;
};

} // namespace godot
