#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/object_id.hpp>

#include <cstdint>
#include <vector>

// A ring of weapons (instances of "Orbit resource") circling the orbiter's parent in the
// orbiter's horizontal plane, each turned to face the parent; every live enemy they touch dies.
// The ring is built once, in the ready step. Without a 3D parent nothing orbits. Main thread only.
class Orbiter : public godot::Node3D {
    GDCLASS(Orbiter, godot::Node3D)

public:
    static constexpr const char *ON_COLLISION_METHOD = "on_collision";

    Orbiter();

    void _ready() override;
    void _physics_process(double delta) override;
    void _enter_tree() override {}
    void _exit_tree() override {}
    void _process(double) override {}

    // Below 1 becomes 0. An existing ring keeps its size.
    void set_instance_count(std::int32_t count);
    [[nodiscard]] std::int32_t get_instance_count() const;
    // Radians per second; negative becomes 0.
    void set_orbit_speed(double speed);
    [[nodiscard]] double get_orbit_speed() const;
    // Negative becomes 0.
    void set_orbit_radius(double radius);
    [[nodiscard]] double get_orbit_radius() const;
    // The scene of one weapon. An existing ring keeps its weapons.
    void set_orbit_resource(const godot::Ref<godot::Resource> &resource);
    [[nodiscard]] godot::Ref<godot::Resource> get_orbit_resource() const;
    // Kept for the editor; nothing reads it.
    void set_is_enabled(bool enabled);
    [[nodiscard]] bool get_is_enabled() const;

    void load_resource_if_not_exists();
    // A new ring of "Instance count" weapons in place of the old one.
    void update_orbiters();
    void clear_orbiters();
    // The weapons of the ring that still exist, in creation order.
    [[nodiscard]] std::vector<godot::Node3D *> get_orbiters() const;

    // Slot of every weapon's "body_entered".
    void on_collision(godot::Node3D *body);

protected:
    static void _bind_methods();

private:
    godot::Node3D *parent_node = nullptr;
    bool parent_has_current_camera = false;
    std::int32_t instance_count = 1;
    double orbit_speed = 1.0;
    double orbit_radius = 1.0;
    bool is_enabled = true;
    godot::Ref<godot::Resource> orbit_resource;
    godot::Ref<godot::PackedScene> orbit_scene;
    // The weapons, children of the orbiter, by instance id: one freed by other code is skipped.
    std::vector<godot::ObjectID> orbiters;
    double elapsed_time = 0.0;
};
