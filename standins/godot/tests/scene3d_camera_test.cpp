/*
 * Tests Camera3D: its defaults, which camera a viewport treats as current as cameras enter, leave,
 * are cleared or are deleted, the current-change notifications, and unproject_position against a
 * hand-computed perspective. Camera3DTest adds cameras under the engine's root and asks the root
 * viewport which camera is current. Camera3DProjectionTest runs one projection check for each row
 * of points and keep-aspect modes.
 */
#include "scene3d_test_nodes.hpp"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/window.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace godot;
using namespace scene3d_test;

namespace {

class Camera3DTest : public Scene3DTest {
protected:
	// Adds a named camera under the root and returns it, so it joins the root viewport.
	Camera3D *add_camera(const char *p_name) { return engine.add_to_root(make_named<Camera3D>(p_name)); }
	// The camera the root viewport treats as current, or null when there is none.
	Camera3D *current() const { return engine.root()->get_camera_3d(); }
};

TEST_F(Camera3DTest, Defaults) {
	// Never added to the tree, so it is freed by hand.
	Camera3D *camera = memnew(Camera3D);
	EXPECT_EQ(camera->get_fov(), 75.0f);
	EXPECT_EQ(camera->get_near(), 0.05f);
	EXPECT_EQ(camera->get_far(), 4000.0f);
	EXPECT_EQ(camera->get_keep_aspect_mode(), Camera3D::KEEP_HEIGHT);
	EXPECT_FALSE(camera->is_current());
	EXPECT_TRUE(camera->is_class("Node3D"));
	memdelete(camera);
}

TEST_F(Camera3DTest, TheFirstCameraInAViewportBecomesCurrentAndTheNextOnesDoNot) {
	Camera3D *first = add_camera("First");
	Camera3D *second = add_camera("Second");
	EXPECT_EQ(current(), first);
	EXPECT_TRUE(first->is_current());
	EXPECT_FALSE(second->is_current());

	second->make_current();
	EXPECT_EQ(current(), second);
	EXPECT_FALSE(first->is_current());

	// Clearing a camera that is not current changes nothing.
	first->set_current(false);
	EXPECT_EQ(current(), second);
}

TEST_F(Camera3DTest, ACameraEnteringWithCurrentSetTakesOver) {
	Camera3D *first = add_camera("First");
	Camera3D *second = make_named<Camera3D>("Second");
	second->set_current(true);
	EXPECT_TRUE(second->is_current()); // outside the tree: the flag
	engine.add_to_root(second);
	EXPECT_EQ(current(), second);
	EXPECT_FALSE(first->is_current());
}

// clear_current() passes current to another camera in the viewport, while clear_current(false)
// leaves none.
TEST_F(Camera3DTest, ClearingTheCurrentCameraHandsOverUnlessToldNotTo) {
	Camera3D *first = add_camera("First");
	Camera3D *second = add_camera("Second");
	first->clear_current();
	EXPECT_EQ(current(), second);
	second->clear_current(false);
	EXPECT_EQ(current(), nullptr);
	EXPECT_FALSE(first->is_current());
}

// As the soldiers do in their ready step: each turns its camera off, so none stays current.
TEST_F(Camera3DTest, TurningOffTheOnlyCurrentCameraLeavesNone) {
	Camera3D *only = add_camera("Only");
	only->set_current(false);
	EXPECT_EQ(current(), nullptr);
	Camera3D *later = add_camera("Later");
	EXPECT_FALSE(later->is_current()); // the viewport already knew a camera
	later->make_current();
	EXPECT_EQ(current(), later);
}

// Removing the current camera hands current to the next one, but the removed camera keeps its flag
// and takes over again when it is added back. A camera that was not current stays not current
// across removal and return. Deleting the current camera hands current over in the same way.
TEST_F(Camera3DTest, ACurrentCameraLeavingHandsOverAndIsCurrentAgainOnReturn) {
	Camera3D *first = add_camera("First");
	Camera3D *second = add_camera("Second");
	Camera3D *third = add_camera("Third");
	engine.root()->remove_child(first);
	EXPECT_EQ(current(), second);
	EXPECT_TRUE(first->is_current()); // kept for its return
	engine.root()->add_child(first);
	EXPECT_EQ(current(), first);

	engine.root()->remove_child(third);
	EXPECT_FALSE(third->is_current());
	engine.root()->add_child(third);
	EXPECT_EQ(current(), first);

	memdelete(first);
	EXPECT_EQ(current(), second);
}

TEST_F(Camera3DTest, CurrentChangesAreNotified) {
	CameraProbe *first = engine.add_to_root(make_named<CameraProbe>("First"));
	CameraProbe *second = engine.add_to_root(make_named<CameraProbe>("Second"));
	EXPECT_EQ(first->count_heard(Camera3D::NOTIFICATION_BECAME_CURRENT), 1);
	EXPECT_EQ(second->count_heard(Camera3D::NOTIFICATION_BECAME_CURRENT), 0);
	second->make_current();
	// The second make_current on an already-current camera must not send another notification.
	second->make_current();
	EXPECT_EQ(first->count_heard(Camera3D::NOTIFICATION_LOST_CURRENT), 1);
	EXPECT_EQ(second->count_heard(Camera3D::NOTIFICATION_BECAME_CURRENT), 1);
}

// One projection row: its gtest name, the world point, and whether the vertical or the horizontal
// field of view is kept.
struct ProjectionCase {
	const char *name;
	Vector3 point;
	Camera3D::KeepAspect keep_aspect;
};

void PrintTo(const ProjectionCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class Camera3DProjectionTest : public Scene3DTest, public ::testing::WithParamInterface<ProjectionCase> {};

// The camera sits at (1, 2, 3) looking along -Z in the default 1152 x 648 window. A point at
// depth d and offset (x, y) from the axis lands (x / d) / tan(fov / 2) half-widths from the
// centre, the vertical one scaled by the aspect for a horizontal fov and vice versa.
TEST_P(Camera3DProjectionTest, UnprojectsAsTheFieldOfViewAndWindowSizeSay) {
	// Worked row UpperRight, with the point (3, 3, -7) and KEEP_HEIGHT. The offset from the camera
	// is (2, 1, -10), so depth is 10 and tan(37.5°) ≈ 0.7673. That gives x_ndc ≈ 0.2606 / 1.7778 ≈
	// 0.1466 and pixel x ≈ 660.45. It gives y_ndc ≈ 0.1303 and pixel y ≈ 281.78. With KEEP_WIDTH,
	// y_ndc becomes 0.1303 × 1.7778 ≈ 0.2317, so pixel y ≈ 248.94 and pixel x ≈ 726.13.
	const ProjectionCase &row = GetParam();
	Camera3D *camera = engine.add_to_root(make_named<Camera3D>("Camera"));
	camera->set_position(Vector3(1, 2, 3));
	camera->set_keep_aspect_mode(row.keep_aspect);
	const double width = 1152;
	const double height = 648;
	const double aspect = width / height;
	const double half_angle = std::tan(75.0 / 2 * Math_PI / 180);
	const Vector3 relative = row.point - Vector3(1, 2, 3);
	const double depth = -relative.z;
	double x_ndc = relative.x / depth / half_angle;
	double y_ndc = relative.y / depth / half_angle;
	if (row.keep_aspect == Camera3D::KEEP_HEIGHT) {
		x_ndc /= aspect;
	} else {
		y_ndc *= aspect;
	}
	const Vector2 pixel = camera->unproject_position(row.point);
	EXPECT_NEAR(pixel.x, (x_ndc + 1) / 2 * width, 1e-3);
	// The y term is 1 - y_ndc because pixel rows count downward while y_ndc grows upward.
	EXPECT_NEAR(pixel.y, (1 - y_ndc) / 2 * height, 1e-3);
	EXPECT_FALSE(camera->is_position_behind(row.point));
}

INSTANTIATE_TEST_SUITE_P(Rows, Camera3DProjectionTest,
		::testing::Values(ProjectionCase{ "Centre", Vector3(1, 2, -7), Camera3D::KEEP_HEIGHT },
				ProjectionCase{ "UpperRight", Vector3(3, 3, -7), Camera3D::KEEP_HEIGHT },
				ProjectionCase{ "LowerLeftFar", Vector3(-20, -10, -97), Camera3D::KEEP_HEIGHT },
				ProjectionCase{ "UpperRightHorizontalFov", Vector3(3, 3, -7), Camera3D::KEEP_WIDTH }),
		[](const ::testing::TestParamInfo<ProjectionCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(Camera3DTest, UnprojectFollowsTheCameraTurnAndNeedsTheTree) {
	Camera3D *camera = add_camera("Camera");
	// After the turn the camera looks along -X, so (-10, 0, 0) lies on its axis and maps to the
	// centre of the 1152 x 648 window, (576, 324).
	camera->rotate_y(static_cast<float>(Math_PI / 2)); // now looking along -X
	const Vector2 centre = camera->unproject_position(Vector3(-10, 0, 0));
	EXPECT_NEAR(centre.x, 576, 1e-3);
	EXPECT_NEAR(centre.y, 324, 1e-3);
	EXPECT_TRUE(camera->is_position_behind(Vector3(10, 0, 0)));
	EXPECT_TRUE(camera->is_position_behind(Vector3(-0.01f, 0, 0))); // closer than the near plane

	Camera3D *outside = memnew(Camera3D);
	// A camera outside the tree returns the zero vector and reports exactly one engine error.
	EXPECT_EQ(outside->unproject_position(Vector3(0, 0, -1)), Vector2());
	EXPECT_EQ(engine.count_engine_errors("Camera is not inside scene."), 1u);
	memdelete(outside);
}

} // namespace
