/*
 * Checks the Gold scene as a live node. After the class is registered and its scene is instanced
 * under the root, one test reads its value, physics layers and gravity. The other tilts the node
 * and its mesh off vertical and lets physics ticks stand them upright, checking that only the turn
 * about the vertical and the scale survive.
 */
#include "gameplay_fixture.hpp"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <gtest/gtest.h>

#include "assets/consumables/gold.h"

namespace {

using namespace godot;

class GoldTest : public test_support::GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        // Gold is registered before its scene is instanced, or the scene root would not cast to
        // Gold.
        test_support::register_classes<Gold>();
        gold = instance<Gold>(Gold::SCENE_PATH);
        ASSERT_NE(gold, nullptr);
        engine.add_to_root(gold);
        mesh = Object::cast_to<MeshInstance3D>(gold->get_node_or_null(Gold::MESH_INSTANCE_NAME));
        ASSERT_NE(mesh, nullptr);
    }

    Gold *gold = nullptr;
    MeshInstance3D *mesh = nullptr;
};

TEST_F(GoldTest, TheJewelSceneIsAFallingJewelWithItsValue) {
    EXPECT_EQ(gold->get_gold_value(), 10);
    EXPECT_EQ(gold->get_collision_layer(), 8U);
    EXPECT_EQ(gold->get_collision_mask(), 1U);
    EXPECT_GT(gold->get_gravity_scale(), 0.0F);
    EXPECT_NE(gold->get_node_or_null("AnimationPlayer"), nullptr);
    // A "found no" log would mean a child the node looks up was missing from the scene.
    EXPECT_EQ(engine.count_log_messages("found no"), 0U);
}

TEST_F(GoldTest, AKnockedOverJewelStandsUprightAgainKeepingItsHeadingAndScale) {
    // Held in the air, so that only the upright rule turns it.
    gold->set_gravity_scale(0.0F);
    gold->set_global_rotation(Vector3(0.7F, 1.2F, -0.4F));
    mesh->set_rotation(Vector3(0.3F, 0.5F, 0.2F));

    // One tick is enough for the upright rule: the x and z turns go to zero while y keeps 1.2.
    engine.physics_ticks(1);

    const Vector3 rotation = gold->get_global_rotation();
    EXPECT_NEAR(rotation.x, 0.0F, 1e-5F);
    EXPECT_NEAR(rotation.y, 1.2F, 1e-5F);
    EXPECT_NEAR(rotation.z, 0.0F, 1e-5F);

    // Upright and grown: it keeps its size.
    gold->set_scale(Vector3(2.0F, 2.0F, 2.0F));
    // A scale of 2 must come through the next tick unchanged.
    engine.physics_ticks(1);
    const Vector3 scale = gold->get_scale();
    EXPECT_NEAR(scale.x, 2.0F, 1e-5F);
    EXPECT_NEAR(scale.y, 2.0F, 1e-5F);
    EXPECT_NEAR(scale.z, 2.0F, 1e-5F);
    EXPECT_NEAR(gold->get_global_rotation().y, 1.2F, 1e-5F);
    // The mesh is set upright in its own global frame too: only a turn about the vertical stays.
    const Vector3 mesh_rotation = mesh->get_global_rotation();
    EXPECT_NEAR(mesh_rotation.x, 0.0F, 1e-5F);
    EXPECT_NEAR(mesh_rotation.z, 0.0F, 1e-5F);
}

} // namespace
