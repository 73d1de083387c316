/*
 * Checks the default sizes of the sphere, box and capsule shapes, how a capsule keeps radius and
 * height consistent when one of them is set, and that negative sizes are refused. A refused size
 * logs an engine error and keeps the old value. Shapes are held in Ref, so they free themselves at
 * the end of each test.
 */
#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include <gtest/gtest.h>

using namespace godot;

namespace {

using PhysicsShapesTest = godot::standin::testing::EngineTest;

TEST_F(PhysicsShapesTest, ShapesStartWithTheEngineDefaults) {
	EXPECT_EQ(Ref<SphereShape3D>(memnew(SphereShape3D))->get_radius(), 0.5f);
	EXPECT_EQ(Ref<BoxShape3D>(memnew(BoxShape3D))->get_size(), Vector3(1, 1, 1));
	Ref<CapsuleShape3D> capsule(memnew(CapsuleShape3D));
	EXPECT_EQ(capsule->get_radius(), 0.5f);
	EXPECT_EQ(capsule->get_height(), 2.0f);
	EXPECT_EQ(capsule->get_margin(), 0.04f);
}

struct CapsuleCase {
	const char *name;
	const char *property; // set on a default capsule (radius 0.5, height 2)
	float value;
	float radius_after;
	float height_after;
};

void PrintTo(const CapsuleCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class PhysicsCapsuleTest : public PhysicsShapesTest, public ::testing::WithParamInterface<CapsuleCase> {};

// Each row sets one property by name on a fresh default capsule and checks both values afterwards.
TEST_P(PhysicsCapsuleTest, RadiusAndHeightKeepTheCapsuleWhole) {
	const CapsuleCase &test_case = GetParam();
	Ref<CapsuleShape3D> capsule(memnew(CapsuleShape3D));
	capsule->set(test_case.property, test_case.value);
	EXPECT_EQ(capsule->get_radius(), test_case.radius_after);
	EXPECT_EQ(capsule->get_height(), test_case.height_after);
}

// A radius of 1.5 needs height 3 (twice the radius), so the height rises; a height of 0.5 caps the
// radius at half of it, 0.25.
INSTANTIATE_TEST_SUITE_P(Table, PhysicsCapsuleTest,
		::testing::Values(CapsuleCase{ "RadiusFits", "radius", 0.75f, 0.75f, 2.0f },
				CapsuleCase{ "WideRadiusRaisesHeight", "radius", 1.5f, 1.5f, 3.0f },
				CapsuleCase{ "HeightFits", "height", 3.0f, 0.5f, 3.0f },
				CapsuleCase{ "LowHeightShrinksRadius", "height", 0.5f, 0.25f, 0.5f }),
		[](const ::testing::TestParamInfo<CapsuleCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(PhysicsShapesTest, NegativeSizesAreRefused) {
	Ref<SphereShape3D> sphere(memnew(SphereShape3D));
	sphere->set_radius(-1);
	Ref<BoxShape3D> box(memnew(BoxShape3D));
	box->set_size(Vector3(1, -1, 1));
	EXPECT_EQ(sphere->get_radius(), 0.5f);
	EXPECT_EQ(box->get_size(), Vector3(1, 1, 1));
	// Each refused call logs its error exactly once.
	EXPECT_EQ(engine.count_engine_errors("SphereShape3D radius cannot be negative."), 1u);
	EXPECT_EQ(engine.count_engine_errors("BoxShape3D size cannot be negative."), 1u);
}

} // namespace
