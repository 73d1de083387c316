/*
 * Backs the engine's CollisionObject3D with a PhysicsObject that each node owns. Layer and mask
 * changes are kept on the node and copied into that object. Shapes come from the node's
 * CollisionShape3D children. Entering and leaving the world inserts the object into the current
 * PhysicsWorld and erases it again, and every other object in the world hears about a departure.
 * The node's transform flows into the physics object on each transform notification, except while
 * set_global_transform_from_physics runs. Shape lists are rebuilt at once when a child asks, and
 * are checked again before each physics step.
 */
#include "physics_object.hpp"
#include "physics_world.hpp"

#include <godot_cpp/classes/collision_object3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>

namespace godot {

namespace {

// Includes internal children and keeps child order. Disabled children and children with an invalid
// shape are skipped. Each part stores the child's local transform.
std::vector<standin::PhysicsObject::ShapePart> collect_shape_parts(const CollisionObject3D &p_object) {
	std::vector<standin::PhysicsObject::ShapePart> parts;
	const int32_t count = p_object.get_child_count(true);
	for (int32_t i = 0; i < count; ++i) {
		const auto *child = Object::cast_to<CollisionShape3D>(p_object.get_child(i, true));
		if (child != nullptr && !child->is_disabled() && child->get_shape().is_valid()) {
			parts.push_back({ child->get_shape(), child->get_transform() });
		}
	}
	return parts;
}

// Order matters, and shapes compare by reference, so swapping two children counts as a change.
bool same_parts(const std::vector<standin::PhysicsObject::ShapePart> &p_a, const std::vector<standin::PhysicsObject::ShapePart> &p_b) {
	if (p_a.size() != p_b.size()) {
		return false;
	}
	for (size_t i = 0; i < p_a.size(); ++i) {
		if (p_a[i].shape != p_b[i].shape || !(p_a[i].transform == p_b[i].transform)) {
			return false;
		}
	}
	return true;
}

} // namespace

CollisionObject3D::CollisionObject3D(standin::PhysicsObjectKind p_kind) :
		physics_object(std::make_unique<standin::PhysicsObject>(this, p_kind)) {
	// Transform notifications are what keep the physics object's transform in step with the node.
	set_notify_transform(true);
}

CollisionObject3D::~CollisionObject3D() = default;

// The node keeps its own copy so the getters and the *_value helpers can read it.
void CollisionObject3D::set_collision_layer(uint32_t p_layer) {
	collision_layer = p_layer;
	physics_object->set_layer(p_layer);
}

void CollisionObject3D::set_collision_mask(uint32_t p_mask) {
	collision_mask = p_mask;
	physics_object->set_mask(p_mask);
}

void CollisionObject3D::set_collision_layer_value(int32_t p_layer_number, bool p_value) {
	ERR_FAIL_COND_MSG(p_layer_number < 1, "Collision layer number must be between 1 and 32 inclusive.");
	ERR_FAIL_COND_MSG(p_layer_number > 32, "Collision layer number must be between 1 and 32 inclusive.");
	// Layer number n maps to bit n-1. Layer 1 is 0x1 and layer 32 is 0x80000000. The range checks
	// keep the shift within 32 bits.
	const uint32_t bit = 1u << (p_layer_number - 1);
	set_collision_layer(p_value ? (collision_layer | bit) : (collision_layer & ~bit));
}

bool CollisionObject3D::get_collision_layer_value(int32_t p_layer_number) const {
	ERR_FAIL_COND_V_MSG(p_layer_number < 1, false, "Collision layer number must be between 1 and 32 inclusive.");
	ERR_FAIL_COND_V_MSG(p_layer_number > 32, false, "Collision layer number must be between 1 and 32 inclusive.");
	// Invalid layer numbers log an error and return false.
	return (collision_layer & (1u << (p_layer_number - 1))) != 0;
}

void CollisionObject3D::set_collision_mask_value(int32_t p_layer_number, bool p_value) {
	ERR_FAIL_COND_MSG(p_layer_number < 1, "Collision layer number must be between 1 and 32 inclusive.");
	ERR_FAIL_COND_MSG(p_layer_number > 32, "Collision layer number must be between 1 and 32 inclusive.");
	const uint32_t bit = 1u << (p_layer_number - 1);
	set_collision_mask(p_value ? (collision_mask | bit) : (collision_mask & ~bit));
}

bool CollisionObject3D::get_collision_mask_value(int32_t p_layer_number) const {
	ERR_FAIL_COND_V_MSG(p_layer_number < 1, false, "Collision layer number must be between 1 and 32 inclusive.");
	ERR_FAIL_COND_V_MSG(p_layer_number > 32, false, "Collision layer number must be between 1 and 32 inclusive.");
	return (collision_mask & (1u << (p_layer_number - 1))) != 0;
}

void CollisionObject3D::_standin_update_shapes() {
	physics_object->set_shapes(collect_shape_parts(*this));
}

// Rebuilds the shapes when the physics object reports a change or when the children's list differs
// from what it holds. Otherwise the object keeps its current shapes.
void CollisionObject3D::_standin_before_physics_step() {
	std::vector<standin::PhysicsObject::ShapePart> parts = collect_shape_parts(*this);
	if (physics_object->shapes_changed() || !same_parts(parts, physics_object->get_shape_parts())) {
		physics_object->set_shapes(parts);
	}
}

// While the flag is set, a transform notification does not copy the transform back into the
// physics object.
void CollisionObject3D::set_global_transform_from_physics(const Transform3D &p_transform) {
	syncing_from_physics = true;
	set_global_transform(p_transform);
	syncing_from_physics = false;
}

// Does nothing without a current world. Transform and shapes are set before insert, and the
// entered hook runs after it.
void CollisionObject3D::enter_world() {
	standin::PhysicsWorld *world = standin::PhysicsWorld::get_current();
	if (world == nullptr) {
		return;
	}
	physics_object->set_transform(get_global_transform());
	_standin_update_shapes();
	world->insert(physics_object.get());
	_standin_entered_world();
}

void CollisionObject3D::exit_world() {
	// Uses the world the object was inserted into. A null world means the object was never
	// inserted, so nothing is done.
	standin::PhysicsWorld *world = physics_object->get_world();
	if (world == nullptr) {
		return;
	}
	// The leaving hook runs while the object is still in the world.
	_standin_leaving_world();
	world->erase(physics_object.get());
	// The others forget it at once, as the engine's areas and contact monitors do when a body
	// leaves the tree.
	const ObjectID id(get_instance_id());
	// Ids are copied first and each node is looked up afresh. Callbacks therefore cannot disturb
	// the iteration, and nodes that are gone resolve to null and are skipped.
	std::vector<ObjectID> others;
	for (const standin::PhysicsObject *object : world->get_objects()) {
		others.push_back(object->get_owner_id());
	}
	for (ObjectID other : others) {
		if (auto *node = Object::cast_to<CollisionObject3D>(ObjectDB::get_instance(other))) {
			node->_standin_object_left_world(id);
		}
	}
}

void CollisionObject3D::_standin_notification(int p_what) {
	// The base class handles the notification first.
	Node3D::_standin_notification(p_what);
	switch (p_what) {
		case NOTIFICATION_ENTER_WORLD:
			enter_world();
			break;
		case NOTIFICATION_EXIT_WORLD:
			exit_world();
			break;
		case NOTIFICATION_TRANSFORM_CHANGED:
			// Outside a world the copy is skipped, because enter_world sets the transform on
			// insert.
			if (!syncing_from_physics && physics_object->get_world() != nullptr) {
				physics_object->set_transform(get_global_transform());
			}
			break;
		default:
			break;
	}
}

void CollisionObject3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_collision_layer", "layer"), &CollisionObject3D::set_collision_layer);
	ClassDB::bind_method(D_METHOD("get_collision_layer"), &CollisionObject3D::get_collision_layer);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "mask"), &CollisionObject3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &CollisionObject3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_collision_layer_value", "layer_number", "value"), &CollisionObject3D::set_collision_layer_value);
	ClassDB::bind_method(D_METHOD("get_collision_layer_value", "layer_number"), &CollisionObject3D::get_collision_layer_value);
	ClassDB::bind_method(D_METHOD("set_collision_mask_value", "layer_number", "value"), &CollisionObject3D::set_collision_mask_value);
	ClassDB::bind_method(D_METHOD("get_collision_mask_value", "layer_number"), &CollisionObject3D::get_collision_mask_value);
	// Both properties route through the setters, so edits reach the physics object.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_layer", PROPERTY_HINT_LAYERS_3D_PHYSICS), "set_collision_layer", "get_collision_layer");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_mask", PROPERTY_HINT_LAYERS_3D_PHYSICS), "set_collision_mask", "get_collision_mask");
}

} // namespace godot
