/*
 * Exercises the orbiter, which places weapon instances in an evenly spaced ring under itself and
 * turns that ring on each physics tick. The fixture loads a body scene that already carries an
 * orbiter and can give the body a current camera. expect_ring recomputes each weapon's expected
 * local position from elapsed time, a base angle and 2π/n spacing, and checks that the weapon
 * faces the body. Parameterised tests pin how the properties clamp and where the ring starts. The
 * remaining tests cover a count change after the ring is built, a negative speed, a zero radius, a
 * missing weapon resource, a missing 3D parent, and kills on contact.
 */
#include "combat_fixture.hpp"

#include <godot_cpp/classes/area3d.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "assets/combat/orbiter.h"

namespace {

using namespace godot;
using combat_test::CombatTest;

// A body carrying an orbiter as a soldier does: three weapons, 1 radian per second, radius 2.
constexpr const char *ORBITING_BODY_SCENE = "res://tests/orbiting_body.tscn";
// The no-parent test loads this weapon scene directly, because it builds its orbiter by hand
// instead of taking it from the body scene.
constexpr const char *ORBIT_WEAPON_SCENE = "res://assets/combat/orbit_weapon/orbit_weapon.tscn";
// RADIUS and SPEED must match the values stored in the body scene. DELTA is the physics step the
// tests pass, so one tick advances the ring by 0.25 radians at speed 1.
constexpr double RADIUS = 2.0;
constexpr double SPEED = 1.0;
constexpr double DELTA = 0.25;

class OrbiterTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        test_support::register_classes<Orbiter>();
    }

    // The body enters the tree with `camera` as a current camera child when asked.
    void add_body(bool camera, float yaw) {
        // The yaw is set before the body enters the tree. Without a camera a yaw of 0.5 shifts the
        // ring's starting angle by 0.5, and with one it does not.
        body = instance<CharacterBody3D>(ORBITING_BODY_SCENE);
        ASSERT_NE(body, nullptr);
        body->set_rotation(Vector3(0.0F, yaw, 0.0F));
        if (camera) {
            auto *view = memnew(Camera3D);
            view->set_current(true);
            body->add_child(view);
        }
        engine.add_to_root(body);
        // The orbiter is found by its node name under the body.
        orbiter = body->get_node<Orbiter>("Orbiter");
        ASSERT_NE(orbiter, nullptr);
    }

    // Each weapon k at angle elapsed × speed + base + k × 2π / n in the orbiter's plane, facing the
    // body.
    void expect_ring(double elapsed, double base, std::size_t n) const {
        const std::vector<Node3D *> weapons = orbiter->get_orbiters();
        ASSERT_EQ(weapons.size(), n);
        const Vector3 centre = body->get_global_position();
        for (std::size_t k = 0; k < n; ++k) {
            const double angle = elapsed * SPEED + base + static_cast<double>(k) * 2.0 * std::numbers::pi / n;
            const Vector3 position = weapons[k]->get_position();
            EXPECT_NEAR(position.x, std::cos(angle) * RADIUS, 1e-5) << "weapon " << k;
            EXPECT_NEAR(position.y, 0.0F, 1e-6) << "weapon " << k;
            EXPECT_NEAR(position.z, std::sin(angle) * RADIUS, 1e-5) << "weapon " << k;
            // A node's forward direction in Godot is the negated basis Z column. A dot product
            // near 1 with the unit vector toward the body means the weapon looks straight at the
            // centre.
            const Vector3 facing = -weapons[k]->get_global_transform().basis.get_column(2).normalized();
            const Vector3 toward_body = (centre - weapons[k]->get_global_position()).normalized();
            EXPECT_NEAR(facing.dot(toward_body), 1.0F, 1e-4) << "weapon " << k;
        }
    }

    CharacterBody3D *body = nullptr;
    Orbiter *orbiter = nullptr;
};

// Properties are set and read through Object::set and get by their exposed names, so the bound
// setters apply. Negative counts, speeds and radii clamp to 0.
struct PropertyCase {
    const char *name;
    const char *property;
    Variant value;
    Variant expected;
};

void PrintTo(const PropertyCase &c, std::ostream *os) {
    *os << c.name;
}

class OrbiterPropertyTest : public OrbiterTest, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(OrbiterPropertyTest, SettersClampAndReadBack) {
    const PropertyCase &c = GetParam();
    // The orbiter never enters the tree and has no parent, so the test frees it itself with
    // memdelete.
    auto *fresh = memnew(Orbiter);

    fresh->set(c.property, c.value);

    EXPECT_EQ(fresh->get(c.property), c.expected);
    memdelete(fresh);
}

INSTANTIATE_TEST_SUITE_P(Cases, OrbiterPropertyTest,
                         ::testing::Values(PropertyCase{"CountZero", "Instance count", 0, 0},
                                           PropertyCase{"CountNegative", "Instance count", -3, 0},
                                           PropertyCase{"CountOne", "Instance count", 1, 1},
                                           PropertyCase{"CountThree", "Instance count", 3, 3},
                                           PropertyCase{"SpeedNegative", "Orbit speed", -1.0, 0.0},
                                           PropertyCase{"SpeedPositive", "Orbit speed", 2.5, 2.5},
                                           PropertyCase{"RadiusNegative", "Orbit radius", -0.5, 0.0},
                                           PropertyCase{"RadiusZero", "Orbit radius", 0.0, 0.0},
                                           PropertyCase{"Disabled", "Enabled", false, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// The body scene must yield three Area3D weapons parented directly to the orbiter, each with the
// collision layer and mask pinned here. Each weapon's body_entered signal must be connected to the
// orbiter's collision method, and building them must log no engine error.
TEST_F(OrbiterTest, TheSceneBuildsARingOfWeaponsThatKillOnContact) {
    add_body(false, 0.0F);

    EXPECT_EQ(orbiter->get_instance_count(), 3);
    EXPECT_EQ(orbiter->get_orbit_speed(), SPEED);
    EXPECT_EQ(orbiter->get_orbit_radius(), RADIUS);
    const std::vector<Node3D *> weapons = orbiter->get_orbiters();
    ASSERT_EQ(weapons.size(), 3U);
    for (Node3D *weapon : weapons) {
        auto *area = Object::cast_to<Area3D>(weapon);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->get_parent(), orbiter);
        EXPECT_EQ(area->get_collision_layer(), 16U);
        EXPECT_EQ(area->get_collision_mask(), 4U);
        EXPECT_TRUE(area->is_connected("body_entered", Callable(orbiter, Orbiter::ON_COLLISION_METHOD)));
    }
    EXPECT_TRUE(engine.engine_errors().empty());
}

// base is the expected starting angle of weapon 0 for that body setup.
struct OrbitCase {
    const char *name;
    bool camera;
    float yaw;
    double base;
};

void PrintTo(const OrbitCase &c, std::ostream *os) {
    *os << c.name;
}

class OrbitAngleTest : public OrbiterTest, public ::testing::WithParamInterface<OrbitCase> {};

TEST_P(OrbitAngleTest, TheRingIsEvenlySpacedTurnsAtItsSpeedAndFacesTheBody) {
    const OrbitCase &c = GetParam();
    add_body(c.camera, c.yaw);

    // Two ticks are checked so the test catches a ring that sits at the right start but does not
    // turn at SPEED per second.
    engine.physics_ticks(1, DELTA);
    expect_ring(DELTA, c.base, 3);
    engine.physics_ticks(1, DELTA);
    expect_ring(2 * DELTA, c.base, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, OrbitAngleTest,
                         ::testing::Values(OrbitCase{"AnotherPlayersBodyAddsItsYaw", false, 0.5F, 0.5},
                                           OrbitCase{"TheLocalBodyWithItsCameraDoesNot", true, 0.5F, 0.0},
                                           OrbitCase{"AnUnturnedBody", false, 0.0F, 0.0}),
                         [](const auto &row) { return std::string(row.param.name); });

// Lowering the count after the ring exists neither removes weapons nor respaces them. All three
// stay 2π/3 apart and keep turning.
TEST_F(OrbiterTest, ACountChangedAfterTheRingWasBuiltKeepsTheRingAndItsSpacing) {
    add_body(false, 0.0F);

    orbiter->set_instance_count(0);
    engine.physics_ticks(1, DELTA);

    expect_ring(DELTA, 0.0, 3);
}

// A speed of -1 clamps to 0, so after three ticks weapon 0 is still at its starting point (RADIUS,
// 0, 0).
TEST_F(OrbiterTest, ANegativeSpeedHoldsTheRingStill) {
    add_body(false, 0.0F);
    orbiter->set_orbit_speed(-1.0);

    engine.physics_ticks(3, DELTA);

    const std::vector<Node3D *> weapons = orbiter->get_orbiters();
    ASSERT_EQ(weapons.size(), 3U);
    EXPECT_NEAR(weapons[0]->get_position().x, RADIUS, 1e-6);
    EXPECT_NEAR(weapons[0]->get_position().z, 0.0, 1e-6);
}

// With radius 0, every weapon sits exactly on the orbiter's origin, and the ticks must not raise
// an engine error.
TEST_F(OrbiterTest, RadiusZeroPutsEveryWeaponOnTheOrbitersOriginWithoutAnError) {
    add_body(false, 0.0F);
    orbiter->set_orbit_radius(0.0);

    engine.physics_ticks(2, DELTA);

    for (Node3D *weapon : orbiter->get_orbiters()) {
        EXPECT_EQ(weapon->get_position(), Vector3());
    }
    EXPECT_TRUE(engine.engine_errors().empty());
}

// Without an orbit resource, a count of 4 still produces no weapons and adds no children.
TEST_F(OrbiterTest, WithoutAnOrbitResourceNoWeaponIsMade) {
    auto *carrier_body = memnew(Node3D);
    auto *bare = memnew(Orbiter);
    bare->set_instance_count(4);
    carrier_body->add_child(bare);
    engine.add_to_root(carrier_body);

    engine.physics_ticks(1);

    EXPECT_TRUE(bare->get_orbiters().empty());
    EXPECT_EQ(bare->get_child_count(), 0);
}

// Under a plain Node, three ticks log the missing-parent line once, not once per tick. Both
// weapons are still built but stay at the origin.
TEST_F(OrbiterTest, WithoutA3DParentItSaysSoOnceAndDoesNotOrbit) {
    auto *plain = memnew(Node);
    auto *lost = memnew(Orbiter);
    lost->set_orbit_resource(ResourceLoader::get_singleton()->load(ORBIT_WEAPON_SCENE));
    lost->set_instance_count(2);
    plain->add_child(lost);
    engine.add_to_root(plain);

    engine.physics_ticks(3, DELTA);

    EXPECT_EQ(engine.count_log_messages("has no 3D parent"), 1U);
    const std::vector<Node3D *> weapons = lost->get_orbiters();
    ASSERT_EQ(weapons.size(), 2U);
    EXPECT_EQ(weapons[0]->get_position(), Vector3());
}

// At yaw 0 with no camera, weapon 0 starts at angle 0, which is (RADIUS, 0, 0), exactly where the
// enemy stands.
TEST_F(OrbiterTest, AWeaponPassingALiveEnemyKillsItAndADyingOneIsNotAnnouncedAgain) {
    add_body(false, 0.0F);
    // Where the first weapon starts its orbit.
    Enemy *enemy = add_enemy(5, Vector3(static_cast<float>(RADIUS), 0.0F, 0.0F));
    ASSERT_NE(enemy, nullptr);

    // After three default ticks the enemy must be dead and its death announced once.
    engine.physics_ticks(3);

    EXPECT_TRUE(enemy->is_dead());
    EXPECT_EQ(announced_deaths(), (std::vector<std::int64_t>{5}));

    // Calling the collision handler again with the now dead enemy must not announce a second
    // death.
    orbiter->on_collision(enemy);
    EXPECT_EQ(announced_deaths(), (std::vector<std::int64_t>{5}));
}

} // namespace
