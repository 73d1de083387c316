#pragma once

// Which collision objects meet, by the engine's layer and mask rules. Pure functions, so the
// rules can be checked on their own.

#include <cstdint>

namespace godot::standin {

enum class PhysicsObjectKind : uint8_t {
	STATIC, // static bodies and frozen rigid bodies
	KINEMATIC, // character bodies: moved by code, pushed by nothing
	RIGID,
	AREA,
};

struct CollisionFilter {
	PhysicsObjectKind kind = PhysicsObjectKind::STATIC;
	uint32_t layer = 1;
	uint32_t mask = 1;
	bool monitoring = true; // areas only
	bool monitorable = true; // areas only
	bool has_shapes = false;
};

// An area sees another object through its own mask only; another area must be monitorable.
inline bool area_detects(const CollisionFilter &p_area, const CollisionFilter &p_other) {
	if (p_area.kind != PhysicsObjectKind::AREA || !p_area.monitoring || !p_area.has_shapes || !p_other.has_shapes) {
		return false;
	}
	if (p_other.kind == PhysicsObjectKind::AREA && !p_other.monitorable) {
		return false;
	}
	return (p_area.mask & p_other.layer) != 0;
}

// Only a rigid body responds to a contact, and only when its own mask holds the other's layer;
// the pair exists when either side responds.
inline bool bodies_collide(const CollisionFilter &p_a, const CollisionFilter &p_b) {
	if (p_a.kind == PhysicsObjectKind::AREA || p_b.kind == PhysicsObjectKind::AREA || !p_a.has_shapes || !p_b.has_shapes) {
		return false;
	}
	const bool a_responds = p_a.kind == PhysicsObjectKind::RIGID && (p_a.mask & p_b.layer) != 0;
	const bool b_responds = p_b.kind == PhysicsObjectKind::RIGID && (p_b.mask & p_a.layer) != 0;
	return a_responds || b_responds;
}

// A moving character stops at what its own mask holds; areas never stop it.
inline bool motion_hits(const CollisionFilter &p_mover, const CollisionFilter &p_other) {
	return p_other.kind != PhysicsObjectKind::AREA && p_other.has_shapes && (p_mover.mask & p_other.layer) != 0;
}

// Whether the world should track the pair at all.
inline bool pair_matters(const CollisionFilter &p_a, const CollisionFilter &p_b) {
	return area_detects(p_a, p_b) || area_detects(p_b, p_a) || bodies_collide(p_a, p_b);
}

} // namespace godot::standin
