/*
 * Tests Node3D transforms, rotations, notifications and visibility against expected engine
 * results, using the engine fixture from Scene3DTest to build small scene trees under the root.
 * Each test makes nodes with make_named and attaches them with add_to_root or add_child. It then
 * changes a transform or flag and checks local and global values with expect_near or exact
 * equality. Engine errors and warnings are counted through the fixture's capture, so a test can
 * assert both a result and the exact message of a refused call. NotificationProbe3D nodes record
 * what they receive in heard, engine_side and shared_log, so tests can check which nodes hear a
 * change and in what order.
 */
#include "scene3d_test_nodes.hpp"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin/class_access.hpp>
#include <godot_standin/error_output.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace godot;
using namespace scene3d_test;

namespace {

// A quarter turn in radians as a float, so expected angles compare directly with the float
// components of Vector3.
constexpr float HALF_PI = static_cast<float>(Math_PI / 2);
// The exact text reported when a global-transform getter runs outside the tree;
// count_engine_errors matches against it, so it must stay identical to the reported message.
constexpr const char *OUTSIDE_TREE_ERROR = "Condition \"!is_inside_tree()\" is true. Returning: Transform3D()";

// Adds a shared parent builder to Scene3DTest, so tests that need a non-trivial parent start their
// worked numbers from the same transform.
class Node3DTest : public Scene3DTest {
protected:
	// Parent at (1, 2, 3), turned +90 degrees about Y (x → -z, z → x), scaled by 2.
	Node3D *add_turned_parent() {
		// Added to the root first so the parent is inside the tree and its children's global
		// getters work.
		Node3D *parent = engine.add_to_root(make_named<Node3D>("Parent"));
		parent->set_position(Vector3(1, 2, 3));
		parent->set_rotation(Vector3(0, HALF_PI, 0));
		parent->set_scale(Vector3(2, 2, 2));
		return parent;
	}
};

TEST_F(Node3DTest, GlobalTransformGoesThroughATurnedAndScaledParent) {
	Node3D *parent = add_turned_parent();
	Node3D *child = make_named<Node3D>("Child");
	parent->add_child(child);
	child->set_position(Vector3(1, 0, 0));

	// (1, 0, 0) scaled to (2, 0, 0), turned to (0, 0, -2), moved by the parent's origin.
	expect_near(child->get_global_position(), Vector3(1, 2, 1));
	// to_local and to_global invert each other through the parent: (1, 2, 1) minus the origin is
	// (0, 0, -2), turned back to (2, 0, 0), halved to (1, 0, 0).
	expect_near(parent->to_local(Vector3(1, 2, 1)), Vector3(1, 0, 0));
	expect_near(parent->to_global(Vector3(1, 0, 0)), Vector3(1, 2, 1));

	// (3, 2, 3) is (2, 0, 0) from the parent: turned back to (0, 0, 2), halved.
	child->set_global_position(Vector3(3, 2, 3));
	expect_near(child->get_position(), Vector3(0, 0, 1));
	expect_near(child->get_global_position(), Vector3(3, 2, 3));

	// Only the basis is replaced: the global rotation becomes zero while the global position and
	// the global scale from the parent stay.
	child->set_global_rotation(Vector3(0, 0, 0));
	// To cancel the parent's +90 degree turn about Y, the local rotation must be -90 degrees about
	// Y.
	expect_near(child->get_rotation(), Vector3(0, -HALF_PI, 0));
	expect_near(child->get_scale(), Vector3(1, 1, 1)); // the global scale 2 is kept
	expect_near(child->get_global_rotation(), Vector3(0, 0, 0));
	expect_near(child->get_global_position(), Vector3(3, 2, 3));
	// None of these calls may report an error, since both nodes are inside the tree.
	EXPECT_EQ(engine.engine_errors().size(), 0u);
}

// A plain Node between two Node3D nodes breaks both the transform chain and the visibility chain.
TEST_F(Node3DTest, ANodeOfAnotherKindEndsTheChainOfParents) {
	Node3D *top = engine.add_to_root(make_named<Node3D>("Top"));
	top->set_position(Vector3(5, 0, 0));
	Node *plain = make_named<Node>("Plain");
	top->add_child(plain);
	Node3D *below = make_named<Node3D>("Below");
	plain->add_child(below);
	below->set_position(Vector3(1, 0, 0));

	// Below ignores Top's (5, 0, 0) offset, so its global position equals its local (1, 0, 0) and
	// not (6, 0, 0).
	EXPECT_EQ(below->get_global_position(), Vector3(1, 0, 0));
	EXPECT_EQ(below->get_parent_node_3d(), nullptr);
	top->hide();
	// Hiding Top does not reach Below through the plain Node.
	EXPECT_TRUE(below->is_visible_in_tree());
}

// Nodes made with memnew and never added to the root stay outside the tree for the whole test.
TEST_F(Node3DTest, OutsideTheTreeGlobalGettersFailAndSettersSetTheLocalTransform) {
	Node3D *parent = memnew(Node3D);
	parent->set_position(Vector3(10, 0, 0));
	Node3D *child = memnew(Node3D);
	parent->add_child(child);
	child->set_rotation(Vector3(0.5f, 0, 0));

	// The getter answers the identity transform and reports one error.
	EXPECT_EQ(child->get_global_transform(), Transform3D());
	EXPECT_EQ(engine.count_engine_errors(OUTSIDE_TREE_ERROR), 1u);

	// The identity it answers replaces the rotation too, as in the engine.
	child->set_global_position(Vector3(1, 2, 3));
	// set_global_position reads the global transform first, so it fails again and keeps the
	// identity basis, dropping the 0.5 rotation.
	EXPECT_EQ(child->get_transform(), Transform3D(Basis(), Vector3(1, 2, 3)));
	// The read inside set_global_position is the second reported error.
	EXPECT_EQ(engine.count_engine_errors(OUTSIDE_TREE_ERROR), 2u);

	// set_global_transform reads nothing first, so outside the tree it writes the local transform
	// directly and the error count stays at 2.
	child->set_global_transform(Transform3D(Basis(), Vector3(4, 5, 6)));
	EXPECT_EQ(child->get_position(), Vector3(4, 5, 6));
	EXPECT_EQ(engine.count_engine_errors(OUTSIDE_TREE_ERROR), 2u);
	// Deleting the parent also frees the child attached to it.
	memdelete(parent);
}

// One row of the Euler round-trip table. name labels the test, rotation and scale build the basis,
// and order is used both to build the basis and as the node's rotation order.
struct EulerCase {
	const char *name;
	Vector3 rotation;
	Vector3 scale;
	EulerOrder order;
};

// Lets gtest print a row by its name in failure messages instead of its raw bytes.
void PrintTo(const EulerCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class Node3DEulerTest : public Scene3DTest, public ::testing::WithParamInterface<EulerCase> {};

// Angles set through a matrix come back from it; set directly they come back as they were.
TEST_P(Node3DEulerTest, RotationAndScaleComeBackFromTheTransform) {
	const EulerCase &row = GetParam();
	Node3D *node = engine.add_to_root(make_named<Node3D>("Node"));
	// The order is set before the transform, so get_rotation decomposes the basis in the same
	// order it was built with.
	node->set_rotation_order(row.order);
	node->set_transform(Transform3D(Basis::from_euler(row.rotation, row.order) * Basis::from_scale(row.scale)));
	// These angles are read back from a matrix, so only near equality holds.
	expect_near(node->get_rotation(), row.rotation);
	expect_near(node->get_scale(), row.scale);

	node->set_rotation(row.rotation);
	// Set directly, the angles come back exactly, hence EXPECT_EQ.
	EXPECT_EQ(node->get_rotation(), row.rotation);
	// Setting the rotation keeps the scale from the earlier transform: the basis is still rotation
	// times scale.
	EXPECT_TRUE(node->get_basis().is_equal_approx(Basis::from_euler(row.rotation, row.order) * Basis::from_scale(row.scale)));
}

// Each test is named after its row's name, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Rows, Node3DEulerTest,
		::testing::Values(EulerCase{ "Identity", Vector3(), Vector3(1, 1, 1), EULER_ORDER_YXZ },
				EulerCase{ "YawOnly", Vector3(0, 1.25f, 0), Vector3(1, 1, 1), EULER_ORDER_YXZ },
				EulerCase{ "AllThreeScaled", Vector3(0.3f, -0.7f, 1.1f), Vector3(2, 3, 4), EULER_ORDER_YXZ },
				EulerCase{ "AllThreeInXYZ", Vector3(0.3f, -0.7f, 1.1f), Vector3(1, 1, 1), EULER_ORDER_XYZ },
				EulerCase{ "AllThreeInZYX", Vector3(-0.4f, 0.2f, -1.3f), Vector3(0.5f, 0.5f, 0.5f), EULER_ORDER_ZYX }),
		[](const ::testing::TestParamInfo<EulerCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(Node3DTest, DegreesAndQuaternionAreOtherFormsOfTheRotation) {
	Node3D *node = engine.add_to_root(make_named<Node3D>("Node"));
	// 90 degrees about Y is stored as pi/2 radians, and the basis then sends +X to -Z.
	node->set_rotation_degrees(Vector3(0, 90, 0));
	expect_near(node->get_rotation(), Vector3(0, HALF_PI, 0));
	expect_near(node->get_transform().basis.xform(Vector3(1, 0, 0)), Vector3(0, 0, -1));

	node->set_scale(Vector3(3, 3, 3));
	// set_quaternion replaces only the rotation, so the scale of 3 must survive.
	node->set_quaternion(Quaternion(Vector3(1, 0, 0), HALF_PI));
	// The rotation goes through a quaternion and a degree conversion of float values, hence the
	// wider tolerance.
	expect_near(node->get_rotation_degrees(), Vector3(90, 0, 0), 1e-4f);
	expect_near(node->get_scale(), Vector3(3, 3, 3));
	EXPECT_TRUE(node->get_quaternion().is_equal_approx(Quaternion(Vector3(1, 0, 0), HALF_PI)));
}

TEST_F(Node3DTest, RotateYTurnsAboutTheParentsVerticalAndRotateObjectLocalAboutItsOwn) {
	Node3D *node = engine.add_to_root(make_named<Node3D>("Node"));
	node->set_position(Vector3(1, 2, 3));
	// rotate_x and rotate_y turn in parent space, so each new turn is applied after the earlier
	// one: basis = Ry(0.25) * Rx(0.5).
	node->rotate_x(0.5f);
	node->rotate_y(0.25f);
	// Yaw applied after the pitch is exactly the YXZ decomposition.
	expect_near(node->get_rotation(), Vector3(0.5f, 0.25f, 0));
	EXPECT_EQ(node->get_position(), Vector3(1, 2, 3));

	// Column 1 of the basis is the node's own Y axis, which a local turn about that axis must
	// leave unchanged.
	const Vector3 own_up = node->get_basis().get_column(1);
	node->rotate_object_local(Vector3(0, 1, 0), 1.0f);
	expect_near(node->get_basis().get_column(1), own_up);
	// Rotating never moves the origin.
	EXPECT_EQ(node->get_position(), Vector3(1, 2, 3));
}

TEST_F(Node3DTest, TranslateMovesAlongTheNodesOwnScaledAxes) {
	Node3D *node = engine.add_to_root(make_named<Node3D>("Node"));
	node->set_rotation(Vector3(0, HALF_PI, 0));
	node->set_scale(Vector3(10, 1, 1));
	// Local X is scaled to length 10 and turned +90 degrees to (0, 0, -10), so 2 units along it
	// give (0, 0, -20).
	node->translate(Vector3(2, 0, 0));
	expect_near(node->get_position(), Vector3(0, 0, -20));
	// global_translate ignores rotation and scale; under the root it adds (1, 0, 0) to the
	// position directly.
	node->global_translate(Vector3(1, 0, 0));
	expect_near(node->get_position(), Vector3(1, 0, -20));
}

// One look_at row. use_model_front makes +Z face the target instead of -Z, and expected_rotation
// is the resulting Euler angles.
struct LookAtCase {
	const char *name;
	Vector3 target;
	bool use_model_front;
	Vector3 expected_rotation;
};

void PrintTo(const LookAtCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class Node3DLookAtTest : public Scene3DTest, public ::testing::WithParamInterface<LookAtCase> {};

// The node sits at (1, 0, 1) with scale 2; by default its -Z axis turns to the target.
TEST_P(Node3DLookAtTest, TurnsTowardTheTargetAndKeepsPositionAndScale) {
	const LookAtCase &row = GetParam();
	Node3D *node = engine.add_to_root(make_named<Node3D>("Node"));
	node->set_position(Vector3(1, 0, 1));
	node->set_scale(Vector3(2, 2, 2));
	// Up is +Y in every row, so each expected rotation is a pure yaw or a pure pitch.
	node->look_at(row.target, Vector3(0, 1, 0), row.use_model_front);
	expect_near(node->get_rotation(), row.expected_rotation);
	// look_at replaces only the rotation; scale 2 and the position stay.
	expect_near(node->get_scale(), Vector3(2, 2, 2));
	expect_near(node->get_position(), Vector3(1, 0, 1));
	EXPECT_EQ(engine.engine_errors().size(), 0u);
}

// From (1, 0, 1), the target (6, 0, 1) lies along +X. That needs -90 degrees about Y to face it
// with -Z, or +90 to face it with the model front. The target (1, -5, -4) is 5 down and 5 ahead, a
// 45 degree downward pitch.
INSTANTIATE_TEST_SUITE_P(Rows, Node3DLookAtTest,
		::testing::Values(LookAtCase{ "AheadAlongMinusZ", Vector3(1, 0, -4), false, Vector3(0, 0, 0) },
				LookAtCase{ "ToPlusX", Vector3(6, 0, 1), false, Vector3(0, -HALF_PI, 0) },
				LookAtCase{ "ToPlusXWithModelFront", Vector3(6, 0, 1), true, Vector3(0, HALF_PI, 0) },
				LookAtCase{ "DownAtFortyFiveDegrees", Vector3(1, -5, -4), false, Vector3(-HALF_PI / 2, 0, 0) }),
		[](const ::testing::TestParamInfo<LookAtCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(Node3DTest, LookAtRefusesItsOwnPositionAndLifeOutsideTheTree) {
	Node3D *node = engine.add_to_root(make_named<Node3D>("Node"));
	node->set_position(Vector3(1, 0, 1));
	node->set_rotation(Vector3(0, 0.5f, 0));
	// Saved so both refused calls can be shown to leave the transform untouched.
	const Transform3D before = node->get_transform();
	// The target equals the node's own position, so no direction exists.
	node->look_at(Vector3(1, 0, 1));
	EXPECT_EQ(engine.count_engine_errors("Node origin and target are in the same position, look_at() failed."), 1u);
	// A zero up vector is refused separately, with its own message.
	node->look_at(Vector3(2, 0, 0), Vector3());
	EXPECT_EQ(engine.count_engine_errors("The up vector can't be zero, look_at() failed."), 1u);
	EXPECT_EQ(node->get_transform(), before);

	Node3D *outside = memnew(Node3D);
	// Outside the tree look_at refuses to run and leaves the identity transform.
	outside->look_at(Vector3(0, 0, -1));
	EXPECT_EQ(engine.count_engine_errors("Node not inside tree. Use look_at_from_position() instead."), 1u);
	EXPECT_EQ(outside->get_transform(), Transform3D());
	// look_at_from_position works outside the tree.
	outside->look_at_from_position(Vector3(0, 0, 0), Vector3(5, 0, 0));
	// From the origin toward +X gives the same -90 degree yaw as the ToPlusX row.
	expect_near(outside->get_rotation(), Vector3(0, -HALF_PI, 0));
	memdelete(outside);
}

// Not refused since the engine's 4.3: a warning, and some side axis is chosen.
TEST_F(Node3DTest, LookAtStraightAlongUpWarnsAndStillTurns) {
	// Captures engine messages so that warnings, not only errors, can be counted.
	standin::EngineMessageCapture messages;
	Node3D *node = engine.add_to_root(make_named<Node3D>("Node"));
	// From the origin, this target lies straight along the default +Y up vector.
	node->look_at(Vector3(0, 5, 0));
	size_t warnings = 0;
	for (const standin::EngineMessage &message : messages.messages()) {
		// Only warnings containing the colinear text are counted, so other messages cannot change
		// the result.
		warnings += message.kind == standin::EngineMessageKind::Warning &&
				message.message.find("Target and up vectors are colinear") != std::string::npos;
	}
	EXPECT_EQ(warnings, 1u);
	// -Z now points at the target, so the Z column is (0, -1, 0).
	expect_near(node->get_global_transform().basis.get_column(2), Vector3(0, -1, 0));
}

// Extension classes hear through _notification, engine classes through _standin_notification.
TEST_F(Node3DTest, TransformChangedReachesListenersBelowAMovedAncestor) {
	Node3D *top = engine.add_to_root(make_named<Node3D>("Top"));
	// A plain Node3D is at the top with probes below it, plus one probe under a plain Node that
	// cuts it off from the Node3D chain.
	NotificationProbe3D *middle = make_named<NotificationProbe3D>("Middle");
	top->add_child(middle);
	NotificationProbe3D *child = make_named<NotificationProbe3D>("Child");
	middle->add_child(child);
	Node *plain = make_named<Node>("Plain");
	middle->add_child(plain);
	NotificationProbe3D *cut_off = make_named<NotificationProbe3D>("CutOff");
	plain->add_child(cut_off);
	// The logs are cleared after the flags are set, so only the moves below are counted.
	for (NotificationProbe3D *probe : { middle, child, cut_off }) {
		probe->set_notify_transform(true);
		probe->set_notify_local_transform(true);
		probe->heard.clear();
		probe->engine_side.clear();
	}

	// Moving Top changes the global but not the local transform of Middle and Child, so they hear
	// only TRANSFORM_CHANGED. CutOff hears nothing because the plain Node ends its chain.
	top->set_position(Vector3(0, 1, 0));
	EXPECT_EQ(middle->heard, std::vector<int>{ Node3D::NOTIFICATION_TRANSFORM_CHANGED });
	EXPECT_EQ(child->heard, std::vector<int>{ Node3D::NOTIFICATION_TRANSFORM_CHANGED });
	// Child also hears the change on the engine-class path, recorded in engine_side.
	EXPECT_EQ(child->engine_side, std::vector<int>{ Node3D::NOTIFICATION_TRANSFORM_CHANGED });
	EXPECT_TRUE(cut_off->heard.empty());

	child->heard.clear();
	middle->heard.clear();
	// Turning Middle changes its own local transform, so it hears both notifications, global
	// first. Child's local transform is unchanged.
	middle->rotate_y(0.5f);
	EXPECT_EQ(middle->heard, (std::vector<int>{ Node3D::NOTIFICATION_TRANSFORM_CHANGED, Node3D::NOTIFICATION_LOCAL_TRANSFORM_CHANGED }));
	EXPECT_EQ(child->heard, std::vector<int>{ Node3D::NOTIFICATION_TRANSFORM_CHANGED });

	// With the global flag off, Child stops hearing ancestor moves even though its local flag is
	// still on.
	child->set_notify_transform(false);
	child->heard.clear();
	top->set_global_transform(Transform3D(Basis(), Vector3(3, 0, 0)));
	EXPECT_TRUE(child->heard.empty());
}

TEST_F(Node3DTest, ListenersDeepestFirstAndOnlyInsideTheTree) {
	NotificationProbe3D *top = make_named<NotificationProbe3D>("Top");
	NotificationProbe3D *child = make_named<NotificationProbe3D>("Child");
	top->add_child(child);
	top->set_notify_transform(true);
	child->set_notify_transform(true);
	// Top is not in the tree yet, so the move notifies nothing.
	top->set_position(Vector3(1, 0, 0));
	EXPECT_TRUE(top->heard.empty());

	top->heard.clear();
	engine.add_to_root(top);
	// Entering: the world first, then one transform change, then the rest of entering.
	EXPECT_EQ(top->heard, (std::vector<int>{ Node::NOTIFICATION_PARENTED, Node3D::NOTIFICATION_ENTER_WORLD, Node3D::NOTIFICATION_TRANSFORM_CHANGED, Node::NOTIFICATION_ENTER_TREE, Node::NOTIFICATION_POST_ENTER_TREE, Node::NOTIFICATION_READY }));
	// Node3DAccess exposes whether the node is inside a world.
	EXPECT_TRUE(standin::Node3DAccess::is_inside_world(top));

	std::vector<std::string> log;
	// Both probes write into one log so the relative order of their notifications shows.
	top->shared_log = &log;
	child->shared_log = &log;
	top->set_position(Vector3(2, 0, 0));
	// The child's entry comes before the parent's: listeners are notified deepest first.
	EXPECT_EQ(log, (std::vector<std::string>{ "Child 2000", "Top 2000" }));

	top->heard.clear();
	engine.root()->remove_child(top);
	// Reversed, as the engine sends them: the extension hears the exit before the world goes.
	EXPECT_EQ(top->heard, (std::vector<int>{ Node::NOTIFICATION_EXIT_TREE, Node3D::NOTIFICATION_EXIT_WORLD, Node::NOTIFICATION_UNPARENTED }));
	// Leaving the tree also leaves the world, and afterwards moves notify nothing.
	EXPECT_FALSE(standin::Node3DAccess::is_inside_world(top));
	top->heard.clear();
	top->set_position(Vector3(3, 0, 0));
	EXPECT_TRUE(top->heard.empty());
	// Removed from the root, Top belongs to the test again, and deleting it also frees Child.
	memdelete(top);
}

TEST_F(Node3DTest, IgnoringTransformNotificationsSilencesOnlyTheNodeItself) {
	NotificationProbe3D *top = engine.add_to_root(make_named<NotificationProbe3D>("Top"));
	NotificationProbe3D *child = make_named<NotificationProbe3D>("Child");
	top->add_child(child);
	top->set_notify_transform(true);
	child->set_notify_transform(true);
	top->heard.clear();
	child->heard.clear();

	// Ignoring silences only Top's own transform notification, not its children's.
	top->set_ignore_transform_notification(true);
	top->set_position(Vector3(1, 0, 0));
	EXPECT_EQ(top->count_heard(Node3D::NOTIFICATION_TRANSFORM_CHANGED), 0);
	EXPECT_EQ(child->count_heard(Node3D::NOTIFICATION_TRANSFORM_CHANGED), 1);
	top->set_ignore_transform_notification(false);
	top->set_position(Vector3(2, 0, 0));
	// heard was not cleared, so this count of 1 is the single notification sent after ignoring
	// ends.
	EXPECT_EQ(top->count_heard(Node3D::NOTIFICATION_TRANSFORM_CHANGED), 1);
}

TEST_F(Node3DTest, ATopLevelNodeKeepsItsPlaceWhenItsParentMoves) {
	Node3D *parent = add_turned_parent();
	NotificationProbe3D *child = make_named<NotificationProbe3D>("Child");
	parent->add_child(child);
	child->set_position(Vector3(1, 0, 0));
	child->set_notify_transform(true);

	// The local transform is set to the old global one, and from now on the node stops following
	// its parent.
	child->set_as_top_level(true);
	expect_near(child->get_position(), Vector3(1, 2, 1)); // its global place becomes its transform
	EXPECT_EQ(child->get_parent_node_3d(), nullptr);
	child->heard.clear();
	// The parent moves to (50, 0, 0), but the top-level child neither moves nor hears a transform
	// change.
	parent->set_position(Vector3(50, 0, 0));
	expect_near(child->get_global_position(), Vector3(1, 2, 1));
	EXPECT_TRUE(child->heard.empty());

	// Turning top level off keeps the global place again by recomputing the local transform
	// relative to the parent.
	child->set_as_top_level(false);
	expect_near(child->get_global_position(), Vector3(1, 2, 1));
	EXPECT_EQ(child->get_parent_node_3d(), parent);
}

TEST_F(Node3DTest, HidingAParentHidesItsVisibleDescendants) {
	Node3D *top = engine.add_to_root(make_named<Node3D>("Top"));
	NotificationProbe3D *shown = make_named<NotificationProbe3D>("Shown");
	top->add_child(shown);
	NotificationProbe3D *hidden = make_named<NotificationProbe3D>("Hidden");
	top->add_child(hidden);
	// Hidden is hidden by its own flag before the parent changes, so it must not react later.
	hidden->hide();
	int signals = 0;
	// Counts the visibility_changed emissions from Shown.
	shown->connect("visibility_changed", standin::make_function_callable([&](const Variant **, int) {
		++signals;
		return Variant();
	},
												 shown));
	hidden->heard.clear();
	shown->heard.clear();

	// Shown's own flag stays true while its visibility in the tree turns false. It gets the signal
	// and the notification once; Hidden gets neither because it was already hidden.
	top->set_visible(false);
	EXPECT_FALSE(shown->is_visible_in_tree());
	EXPECT_TRUE(shown->is_visible());
	EXPECT_EQ(signals, 1);
	EXPECT_EQ(shown->heard, std::vector<int>{ Node3D::NOTIFICATION_VISIBILITY_CHANGED });
	EXPECT_TRUE(hidden->heard.empty());
	top->show();
	EXPECT_TRUE(shown->is_visible_in_tree());
	// Showing the parent brings Shown back but not Hidden, whose own flag is still false.
	EXPECT_FALSE(hidden->is_visible_in_tree());
	EXPECT_EQ(signals, 2);
}

TEST_F(Node3DTest, SceneFilePropertiesReachTheSetters) {
	Node3D *node = engine.add_to_root(make_named<Node3D>("Node"));
	// Setting by property name reaches the same setters as the typed calls, so the transform
	// splits into position and scale.
	node->set("transform", Transform3D(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 2, 3)));
	EXPECT_EQ(node->get_position(), Vector3(1, 2, 3));
	EXPECT_EQ(node->get_scale(), Vector3(2, 2, 2));
	node->set("rotation", Vector3(0, 0.5f, 0));
	EXPECT_EQ(Vector3(node->get("rotation")), Vector3(0, 0.5f, 0));
	node->set("visible", false);
	EXPECT_FALSE(node->is_visible());
	// is_class answers both for the class itself and for its ancestor.
	EXPECT_TRUE(node->is_class("Node3D"));
	EXPECT_TRUE(node->is_class("Node"));
}

} // namespace
