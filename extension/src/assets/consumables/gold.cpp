/*
 * A gold pickup that keeps itself and its mesh upright: each physics frame their global rotation
 * is reduced to its yaw, dropping any tilt, while the position and scale are kept. The
 * AnimationPlayer and the mesh are looked up once in _ready; gold_value is an editor property and
 * id is set from code.
 */
#include "assets/consumables/gold.h"

#include <godot_cpp/classes/animation_player.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include "util/gd_util.h"

using namespace godot;

void Gold::_bind_methods() {
    ClassDB::bind_method(D_METHOD("set_gold_value", "gold_value"), &Gold::set_gold_value);
    ClassDB::bind_method(D_METHOD("get_gold_value"), &Gold::get_gold_value);
    ADD_PROPERTY(PropertyInfo(Variant::INT, "gold_value", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT),
                 "set_gold_value", "get_gold_value");
}

void Gold::_ready() {
    animation_player = GDUtil::find_node<AnimationPlayer>(this, ANIMATION_PLAYER_NAME);
    mesh_instance = GDUtil::find_node<MeshInstance3D>(this, MESH_INSTANCE_NAME);
}

void Gold::_physics_process(double) {
    ensure_is_upright(this);
    if (mesh_instance != nullptr) {
        ensure_is_upright(mesh_instance);
    }
}

// Example: a global rotation of (0.3, 1.2, 0.1) becomes (0, 1.2, 0); the origin is kept and the
// node's local scale is reapplied to the new basis.
void Gold::ensure_is_upright(Node3D *node) {
    const float heading = node->get_global_rotation().y;
    Basis upright;
    upright.set_euler(Vector3(0.0F, heading, 0.0F), EULER_ORDER_YXZ);
    upright.scale(node->get_scale());
    Transform3D transform = node->get_global_transform();
    transform.basis = upright;
    node->set_global_transform(transform);
}

// Returns this so the setters can be chained.
Gold *Gold::set_gold_value(std::int32_t value) {
    gold_value = value;
    return this;
}

std::int32_t Gold::get_gold_value() const {
    return gold_value;
}

Gold *Gold::set_id(std::int64_t gold_id) {
    id = gold_id;
    return this;
}

std::int64_t Gold::get_id() const {
    return id;
}
