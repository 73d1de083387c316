/*
 * Spawns instance_count copies of a scene as children and, each physics frame, places them evenly
 * on a circle of orbit_radius in the x/z plane, turning at orbit_speed radians per second, each
 * facing the parent's position. The ring is built in _ready from the scene loaded off
 * orbit_resource's path. The weapons are tracked by ObjectID, so freed ones are skipped. Each
 * weapon's body_entered goes to on_collision, which kills any enemy it touches. The start angle
 * follows the parent's yaw unless the parent has a current camera child.
 */
#include "assets/combat/orbiter.h"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <cmath>
#include <numbers>

#include "assets/enemies/enemy.h"
#include "util/gd_util.h"

using namespace godot;

namespace {
const Vector3 UP(0.0F, 1.0F, 0.0F);
} // namespace

// Loading here covers a resource already set at construction; _ready tries again once the stored
// properties have been applied.
Orbiter::Orbiter() {
    load_resource_if_not_exists();
}

void Orbiter::_bind_methods() {
    ClassDB::bind_method(D_METHOD("set_instance_count", "count"), &Orbiter::set_instance_count);
    ClassDB::bind_method(D_METHOD("get_instance_count"), &Orbiter::get_instance_count);
    ClassDB::bind_method(D_METHOD("set_orbit_speed", "orbitSpeed"), &Orbiter::set_orbit_speed);
    ClassDB::bind_method(D_METHOD("get_orbit_speed"), &Orbiter::get_orbit_speed);
    ClassDB::bind_method(D_METHOD("set_orbit_radius", "orbitRadius"), &Orbiter::set_orbit_radius);
    ClassDB::bind_method(D_METHOD("get_orbit_radius"), &Orbiter::get_orbit_radius);
    ClassDB::bind_method(D_METHOD("set_orbit_resource", "resource"), &Orbiter::set_orbit_resource);
    ClassDB::bind_method(D_METHOD("get_orbit_resource"), &Orbiter::get_orbit_resource);
    ClassDB::bind_method(D_METHOD("set_is_enabled", "enabled"), &Orbiter::set_is_enabled);
    ClassDB::bind_method(D_METHOD("get_is_enabled"), &Orbiter::get_is_enabled);

    // These property names, spaces included, are the names the inspector shows and scenes store.
    ADD_PROPERTY(PropertyInfo(Variant::INT, "Instance count", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT),
                 "set_instance_count", "get_instance_count");
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "Orbit speed", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT),
                 "set_orbit_speed", "get_orbit_speed");
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "Orbit radius", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT),
                 "set_orbit_radius", "get_orbit_radius");
    ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "Orbit resource", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT),
                 "set_orbit_resource", "get_orbit_resource");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "Enabled", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT),
                 "set_is_enabled", "get_is_enabled");

    // on_collision must be bound under ON_COLLISION_METHOD for the Callable made in
    // update_orbiters to resolve.
    ClassDB::bind_method(D_METHOD(ON_COLLISION_METHOD, "body"), &Orbiter::on_collision);
}

void Orbiter::_ready() {
    parent_node = get_parent_node_3d();
    if (parent_node == nullptr) {
        SPDLOG_WARN("Orbiter {} has no 3D parent: nothing orbits", GDStringUtil::to_string(get_name()));
    } else {
        // Scans direct children only; any current Camera3D among them sets the flag, which nothing
        // here clears.
        const std::int32_t count = parent_node->get_child_count(false);
        for (std::int32_t i = 0; i < count; ++i) {
            const auto *camera = Object::cast_to<Camera3D>(parent_node->get_child(i, false));
            if (camera != nullptr && camera->is_current()) {
                parent_has_current_camera = true;
            }
        }
    }
    load_resource_if_not_exists();
    // The ring is built only here; later changes to the count or resource take effect only when
    // update_orbiters runs again.
    update_orbiters();
}

void Orbiter::_physics_process(double delta) {
    if (parent_node == nullptr) {
        return;
    }
    elapsed_time += delta;
    // With a current camera on the parent the ring starts at angle 0; otherwise it is offset by
    // the parent's yaw, so it turns with the parent.
    const double base = parent_has_current_camera ? 0.0 : static_cast<double>(parent_node->get_rotation().y);
    // The ring's own size: the count may have changed since the ring was built.
    const double spacing = orbiters.empty() ? 0.0 : 2.0 * std::numbers::pi / static_cast<double>(orbiters.size());
    const Vector3 centre = parent_node->get_transform().origin;
    for (std::size_t k = 0; k < orbiters.size(); ++k) {
        auto *weapon = Object::cast_to<Node3D>(ObjectDB::get_instance(orbiters[k]));
        if (weapon == nullptr) {
            continue;
        }
        // Example: with 4 weapons spacing is π/2; at elapsed_time 0 and base 0 they sit at angles
        // 0, π/2, π and 3π/2, i.e. x/z of (r,0), (0,r), (−r,0) and (0,−r).
        const double angle = elapsed_time * orbit_speed + base + static_cast<double>(k) * spacing;
        // Only origin x and z are replaced; the y offset is kept, and the basis stays until
        // look_at rewrites it.
        Transform3D transform = weapon->get_transform();
        transform.origin.x = static_cast<float>(std::cos(angle) * orbit_radius);
        transform.origin.z = static_cast<float>(std::sin(angle) * orbit_radius);
        weapon->set_transform(transform);
        // A weapon on the parent's own position has no direction to face (an engine error).
        if (weapon->is_inside_tree() && !weapon->get_global_position().is_equal_approx(centre)) {
            weapon->look_at(centre, UP, false);
        }
    }
}

void Orbiter::set_instance_count(std::int32_t count) {
    // Any count below 1 becomes 0, so no weapon is spawned; e.g. −3 stores 0.
    instance_count = count < 1 ? 0 : count;
}

std::int32_t Orbiter::get_instance_count() const {
    return instance_count;
}

void Orbiter::set_orbit_speed(double speed) {
    // Negative values clamp to 0: a speed of 0 holds the ring still, and a radius of 0 puts every
    // weapon on the Orbiter's origin.
    orbit_speed = speed < 0.0 ? 0.0 : speed;
}

double Orbiter::get_orbit_speed() const {
    return orbit_speed;
}

void Orbiter::set_orbit_radius(double radius) {
    orbit_radius = radius < 0.0 ? 0.0 : radius;
}

double Orbiter::get_orbit_radius() const {
    return orbit_radius;
}

void Orbiter::set_orbit_resource(const Ref<Resource> &resource) {
    if (resource == orbit_resource) {
        return;
    }
    // A new resource here does not replace a scene already loaded from an earlier one.
    orbit_resource = resource;
}

Ref<Resource> Orbiter::get_orbit_resource() const {
    return orbit_resource;
}

void Orbiter::set_is_enabled(bool enabled) {
    is_enabled = enabled;
}

bool Orbiter::get_is_enabled() const {
    return is_enabled;
}

void Orbiter::load_resource_if_not_exists() {
    // Loads at most once: an existing scene is kept even if the resource has changed, and without
    // a resource the scene stays null.
    if (orbit_scene.is_valid() || orbit_resource.is_null()) {
        return;
    }
    // CACHE_MODE_REUSE returns the cached copy when this path is already loaded.
    orbit_scene =
        ResourceLoader::get_singleton()->load(orbit_resource->get_path(), "", ResourceLoader::CACHE_MODE_REUSE);
}

void Orbiter::update_orbiters() {
    // Clearing first keeps a repeated call from adding a second ring.
    clear_orbiters();
    // In the editor no weapons are spawned, so the edited scene shows none.
    if (GDUtil::is_editor_mode() || orbit_scene.is_null()) {
        return;
    }
    for (std::int32_t i = 0; i < instance_count; ++i) {
        // GEN_EDIT_STATE_DISABLED instantiates as at run time, without editor state.
        Node *instance = orbit_scene->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
        auto *weapon = Object::cast_to<Node3D>(instance);
        if (weapon == nullptr) {
            SPDLOG_ERROR("The orbit resource {} gives no Node3D", GDStringUtil::to_string(orbit_resource->get_path()));
            if (instance != nullptr) {
                // The instance was never added to the tree, so it is deleted directly instead of
                // being queued.
                memdelete(instance);
            }
            continue;
        }
        add_child(weapon);
        GDUtil::connect(weapon, "body_entered", Callable(this, ON_COLLISION_METHOD), 0);
        // Only instances that passed the Node3D check are recorded, so the ring may hold fewer
        // than instance_count.
        orbiters.emplace_back(weapon->get_instance_id());
    }
}

void Orbiter::clear_orbiters() {
    for (const ObjectID id : orbiters) {
        if (auto *weapon = Object::cast_to<Node>(ObjectDB::get_instance(id))) {
            // queue_free defers the deletion; the ids are dropped at once, so _physics_process
            // stops moving these weapons.
            weapon->queue_free();
        }
    }
    orbiters.clear();
}

std::vector<Node3D *> Orbiter::get_orbiters() const {
    // Only weapons still alive are returned, so the result can be shorter than the ring.
    std::vector<Node3D *> weapons;
    for (const ObjectID id : orbiters) {
        if (auto *weapon = Object::cast_to<Node3D>(ObjectDB::get_instance(id))) {
            weapons.push_back(weapon);
        }
    }
    return weapons;
}

void Orbiter::on_collision(Node3D *body) {
    if (auto *enemy = Object::cast_to<Enemy>(body)) {
        // die returns false on an enemy already dead, so repeated contacts kill at most once.
        enemy->die(true);
    }
}
