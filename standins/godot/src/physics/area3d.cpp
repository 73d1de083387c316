/*
 * Tracks which bodies and areas overlap an Area3D. The bodies and areas lists hold their
 * ObjectIDs. _standin_flush_physics_queries() compares the lists with the world's touches and
 * emits exits, then entries. Leaving the world, an object leaving, or turning monitoring off emit
 * exits for whatever is dropped. The locked flag blocks monitoring changes while flush signals go
 * out, and the getters return only objects still alive.
 */
#include "collision_object_access.hpp"
#include "physics_object.hpp"
#include "physics_world.hpp"

#include <godot_cpp/classes/area3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>

#include <algorithm>

namespace godot {

namespace {

bool contains(const std::vector<ObjectID> &p_list, ObjectID p_id) {
	return std::find(p_list.begin(), p_list.end(), p_id) != p_list.end();
}

// IDs whose object was freed or is not a T are skipped, so the result can be shorter than the
// list.
template <typename T>
TypedArray<T> live_nodes(const std::vector<ObjectID> &p_ids) {
	TypedArray<T> nodes;
	for (ObjectID id : p_ids) {
		if (T *node = Object::cast_to<T>(ObjectDB::get_instance(id))) {
			nodes.push_back(node);
		}
	}
	return nodes;
}

const standin::PhysicsObject *physics_object_of(ObjectID p_id) {
	return standin::CollisionObjectAccess::physics_object(p_id);
}

// An object counts only if it has a physics object in this very world; a freed object or one in
// another world does not.
bool in_world(ObjectID p_id, const standin::PhysicsWorld *p_world) {
	const standin::PhysicsObject *object = physics_object_of(p_id);
	return object != nullptr && object->get_world() == p_world;
}

// Assumes p_id has a physics object; its one caller checks in_world first.
standin::PhysicsObjectKind kind_of(ObjectID p_id) {
	return physics_object_of(p_id)->get_kind();
}

} // namespace

Area3D::Area3D() :
		CollisionObject3D(standin::PhysicsObjectKind::AREA) {}

void Area3D::set_monitoring(bool p_enable) {
	ERR_FAIL_COND_MSG(locked, "Function blocked during in/out signal. Use set_deferred(\"monitoring\", true/false).");
	// Setting the same value again does nothing, so turning monitoring off twice emits the exits
	// only once.
	if (p_enable == monitoring) {
		return;
	}
	monitoring = p_enable;
	_standin_get_physics_object()->set_monitoring(p_enable);
	// Switching off emits an exit for everything overlapping and empties both lists.
	if (!monitoring) {
		clear_monitoring();
	}
}

void Area3D::set_monitorable(bool p_enable) {
	ERR_FAIL_COND_MSG(locked, "Function blocked during in/out signal. Use set_deferred(\"monitorable\", true/false).");
	monitorable = p_enable;
	_standin_get_physics_object()->set_monitorable(p_enable);
}

TypedArray<Node3D> Area3D::get_overlapping_bodies() const {
	ERR_FAIL_COND_V_MSG(!monitoring, TypedArray<Node3D>(), "Can't find overlapping bodies when monitoring is off.");
	return live_nodes<Node3D>(bodies);
}

TypedArray<Area3D> Area3D::get_overlapping_areas() const {
	ERR_FAIL_COND_V_MSG(!monitoring, TypedArray<Area3D>(), "Can't find overlapping areas when monitoring is off.");
	return live_nodes<Area3D>(areas);
}

bool Area3D::overlaps_body(Node *p_body) const {
	ERR_FAIL_NULL_V(p_body, false);
	// Checks the stored list only, so a freed object's ID still counts until the next flush.
	return contains(bodies, ObjectID(p_body->get_instance_id()));
}

bool Area3D::overlaps_area(Node *p_area) const {
	ERR_FAIL_NULL_V(p_area, false);
	return contains(areas, ObjectID(p_area->get_instance_id()));
}

void Area3D::emit_exit(ObjectID p_object, bool p_area) {
	// A freed object emits nothing, since there is no node to pass.
	if (Object *node = ObjectDB::get_instance(p_object)) {
		emit_signal(p_area ? "area_exited" : "body_exited", node);
	}
}

void Area3D::_standin_flush_physics_queries() {
	const standin::PhysicsObject *self = _standin_get_physics_object();
	const standin::PhysicsWorld *world = self->get_world();
	// Nothing happens outside a world or with monitoring off, and the lists are left as they are.
	if (world == nullptr || !monitoring) {
		return;
	}
	std::vector<ObjectID> now_bodies;
	std::vector<ObjectID> now_areas;
	for (const standin::PhysicsWorld::Touch &touch : world->get_touches(self)) {
		// Only touches marked seen whose object is still in this world count, sorted by kind into
		// areas and bodies.
		if (touch.seen && in_world(touch.other, world)) {
			(kind_of(touch.other) == standin::PhysicsObjectKind::AREA ? now_areas : now_bodies).push_back(touch.other);
		}
	}
	// Ends first, then starts, each in the order kept. A handler may free this area or take an
	// object out of the tree (which ends its overlap at once): each emission checks again, and an
	// object joins the list only as its start goes out.
	std::vector<std::pair<ObjectID, bool>> ended;
	std::vector<std::pair<ObjectID, bool>> started;
	// Example: bodies {A, B} and now {B, C} give ended A and started C, and bodies becomes {B}. C
	// is added only when its entry is emitted below.
	for (const auto &[list, now, is_area] : { std::tuple{ &bodies, &now_bodies, false }, std::tuple{ &areas, &now_areas, true } }) {
		for (ObjectID id : *list) {
			if (!contains(*now, id)) {
				ended.emplace_back(id, is_area);
			}
		}
		for (ObjectID id : *now) {
			if (!contains(*list, id)) {
				started.emplace_back(id, is_area);
			}
		}
		std::erase_if(*list, [now](ObjectID p_id) { return !contains(*now, p_id); });
	}
	// The ID is captured so each loop can check through ObjectDB whether a handler freed this
	// area.
	const ObjectID self_id(get_instance_id());
	locked = true;
	for (const auto &[id, is_area] : ended) {
		if (ObjectDB::get_instance(self_id) == nullptr) {
			// Stops at once if a handler freed this area, since its members must not be touched
			// after that.
			return;
		}
		emit_exit(id, is_area);
	}
	for (const auto &[id, is_area] : started) {
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
		// Checked again because an earlier handler may have freed the object or taken it out of
		// the world. Such a start is dropped and never joins the list.
		if (in_world(id, world)) {
			(is_area ? areas : bodies).push_back(id);
			emit_signal(is_area ? "area_entered" : "body_entered", ObjectDB::get_instance(id));
		}
	}
	locked = false;
}

// When an object leaves the world, it is removed from whichever list holds it and its exit is
// emitted at once, without waiting for the next flush.
void Area3D::_standin_object_left_world(ObjectID p_object) {
	for (auto [list, is_area] : { std::pair{ &bodies, false }, std::pair{ &areas, true } }) {
		if (contains(*list, p_object)) {
			std::erase(*list, p_object);
			emit_exit(p_object, is_area);
		}
	}
}

void Area3D::clear_monitoring() {
	// Both lists are emptied before any signal, so handlers that query overlaps already see none.
	const std::vector<ObjectID> left_bodies = std::exchange(bodies, {});
	const std::vector<ObjectID> left_areas = std::exchange(areas, {});
	for (ObjectID id : left_bodies) {
		emit_exit(id, false);
	}
	for (ObjectID id : left_areas) {
		emit_exit(id, true);
	}
}

// Leaving the world ends every overlap, emitting exits just as switching monitoring off does.
void Area3D::_standin_leaving_world() {
	clear_monitoring();
}

void Area3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_monitoring", "enable"), &Area3D::set_monitoring);
	ClassDB::bind_method(D_METHOD("is_monitoring"), &Area3D::is_monitoring);
	ClassDB::bind_method(D_METHOD("set_monitorable", "enable"), &Area3D::set_monitorable);
	ClassDB::bind_method(D_METHOD("is_monitorable"), &Area3D::is_monitorable);
	ClassDB::bind_method(D_METHOD("get_overlapping_bodies"), &Area3D::get_overlapping_bodies);
	ClassDB::bind_method(D_METHOD("get_overlapping_areas"), &Area3D::get_overlapping_areas);
	ClassDB::bind_method(D_METHOD("has_overlapping_bodies"), &Area3D::has_overlapping_bodies);
	ClassDB::bind_method(D_METHOD("has_overlapping_areas"), &Area3D::has_overlapping_areas);
	ClassDB::bind_method(D_METHOD("overlaps_body", "body"), &Area3D::overlaps_body);
	ClassDB::bind_method(D_METHOD("overlaps_area", "area"), &Area3D::overlaps_area);

	ADD_SIGNAL(MethodInfo("body_entered", PropertyInfo(Variant::OBJECT, "body", PROPERTY_HINT_RESOURCE_TYPE, "Node3D")));
	ADD_SIGNAL(MethodInfo("body_exited", PropertyInfo(Variant::OBJECT, "body", PROPERTY_HINT_RESOURCE_TYPE, "Node3D")));
	ADD_SIGNAL(MethodInfo("area_entered", PropertyInfo(Variant::OBJECT, "area", PROPERTY_HINT_RESOURCE_TYPE, "Area3D")));
	ADD_SIGNAL(MethodInfo("area_exited", PropertyInfo(Variant::OBJECT, "area", PROPERTY_HINT_RESOURCE_TYPE, "Area3D")));

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "monitoring"), "set_monitoring", "is_monitoring");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "monitorable"), "set_monitorable", "is_monitorable");
}

} // namespace godot
