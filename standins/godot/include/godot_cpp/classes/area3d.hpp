#pragma once

#include <godot_cpp/classes/collision_object3d.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <vector>

namespace godot {

class Node3D;

// Reports bodies and areas overlapping its shapes: "body_entered"(body) and "body_exited"(body),
// "area_entered"(area) and "area_exited"(area), once per overlap, at the start of the physics
// tick after the step that saw the change. A body or area leaving the tree, or this area's own
// exit or monitoring switched off, ends the overlap at once.
class Area3D : public CollisionObject3D {
	GDSTANDIN_ENGINE_CLASS(Area3D, CollisionObject3D)

public:
	Area3D();

	void set_monitoring(bool p_enable);
	bool is_monitoring() const { return monitoring; }
	void set_monitorable(bool p_enable);
	bool is_monitorable() const { return monitorable; }

	// In the order they entered.
	TypedArray<Node3D> get_overlapping_bodies() const;
	TypedArray<Area3D> get_overlapping_areas() const;
	bool has_overlapping_bodies() const { return !bodies.empty(); }
	bool has_overlapping_areas() const { return !areas.empty(); }
	bool overlaps_body(Node *p_body) const;
	bool overlaps_area(Node *p_area) const;

protected:
	static void _bind_methods();
	void _standin_flush_physics_queries() override;
	void _standin_object_left_world(ObjectID p_object) override;
	void _standin_leaving_world() override;

private:
	void clear_monitoring();
	void emit_exit(ObjectID p_object, bool p_area);

	std::vector<ObjectID> bodies;
	std::vector<ObjectID> areas;
	bool monitoring = true;
	bool monitorable = true;
	bool locked = false; // while the signals of a flush go out
};

} // namespace godot
