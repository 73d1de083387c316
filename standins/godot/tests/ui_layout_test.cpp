#include "input_test_nodes.hpp"

#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/sprite2d.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/classes/window.hpp>

#include <gtest/gtest.h>

#include <numbers>

using namespace godot;
using namespace input_test;

namespace {

// Reports a fixed 64 x 32 size, which gives the sprite-rect test known numbers without any image
// data.
class FixedSizeTexture : public Texture2D {
	GDCLASS(FixedSizeTexture, Texture2D)

public:
	int32_t get_width() const override { return 64; }
	int32_t get_height() const override { return 32; }

protected:
	static void _bind_methods() {}
};

class UiLayoutTest : public InputTest {
protected:
	void SetUp() override {
		InputTest::SetUp();
		// SetUp runs before every test; the check keeps the class from being registered a second
		// time.
		if (!ClassDB::class_exists("FixedSizeTexture")) {
			GDREGISTER_CLASS(FixedSizeTexture);
		}
	}

	// A control at (100, 100) of 400 x 200 under the root.
	Control *add_parent_control() {
		Control *parent = engine.add_to_root(make_named<Control>("Parent"));
		parent->set_position(Vector2(100, 100));
		parent->set_size(Vector2(400, 200));
		return parent;
	}
};

// A control whose parent is no canvas item is laid out in the viewport and follows its size.
TEST_F(UiLayoutTest, AFullRectControlUnderAPlainNodeFillsTheViewport) {
	Node *holder = engine.add_to_root(make_named<Node>("Holder"));
	Control *control = make_named<Control>("Full");
	control->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
	holder->add_child(control);
	// The control takes the root's whole size; the test expects 1152 x 648 there.
	EXPECT_EQ(control->get_rect(), Rect2(0, 0, 1152, 648));

	note_signal(engine.root(), "size_changed", engine.root());
	note_signal(control, "resized", control);
	engine.root()->set_size(Vector2(800, 600));
	// Setting the same size a second time adds nothing. Each signal appears once, and the
	// control's resized comes before the root's size_changed.
	engine.root()->set_size(Vector2(800, 600));

	EXPECT_EQ(control->get_rect(), Rect2(0, 0, 800, 600));
	EXPECT_EQ(journal(), (Journal{ "resized Full", "size_changed root" }));
}

struct PresetCase {
	const char *name;
	Control::LayoutPreset preset;
	Vector2 minimum_size;
	Rect2 expected;
};

TEST_F(UiLayoutTest, PresetsPlaceTheControlInItsParent) {
	// Worked numbers for the 400 x 200 parent: centre gives (400-40)/2 = 180 and (200-20)/2 = 90.
	// Bottom right gives 400-40 = 360 and 200-20 = 180. The wide presets take their thin side from
	// the minimum size.
	const PresetCase cases[] = {
		{ "full rect", Control::PRESET_FULL_RECT, Vector2(), Rect2(0, 0, 400, 200) },
		{ "centre", Control::PRESET_CENTER, Vector2(40, 20), Rect2(180, 90, 40, 20) },
		{ "bottom right", Control::PRESET_BOTTOM_RIGHT, Vector2(40, 20), Rect2(360, 180, 40, 20) },
		{ "top wide", Control::PRESET_TOP_WIDE, Vector2(0, 30), Rect2(0, 0, 400, 30) },
		{ "left wide", Control::PRESET_LEFT_WIDE, Vector2(50, 0), Rect2(0, 0, 50, 200) },
	};
	Control *parent = add_parent_control();
	for (const PresetCase &row : cases) {
		SCOPED_TRACE(row.name);
		Control *control = memnew(Control);
		parent->add_child(control);
		control->set_custom_minimum_size(row.minimum_size);
		control->set_anchors_and_offsets_preset(row.preset);
		EXPECT_EQ(control->get_rect(), row.expected);

		parent->set_size(Vector2(800, 400));
		// Growth is the new size minus the old: 800-400 and 400-200. For the centre, both anchors
		// are 0.5, so the position moves to (380, 190) and the size stays the same. For the full
		// rect, the anchors span 0..1, so the size grows by the whole 400 x 200.
		const Vector2 growth(400, 200);
		const Rect2 &before = row.expected;
		// Anchors keep the control at its place in the bigger parent.
		const Vector2 anchor_begin(control->get_anchor(SIDE_LEFT), control->get_anchor(SIDE_TOP));
		const Vector2 anchor_end(control->get_anchor(SIDE_RIGHT), control->get_anchor(SIDE_BOTTOM));
		EXPECT_EQ(control->get_position(), before.position + growth * anchor_begin);
		EXPECT_EQ(control->get_size(), before.size + growth * (anchor_end - anchor_begin));
		// Restoring the parent's size keeps the next row's expected rect valid.
		parent->set_size(Vector2(400, 200));
		memdelete(control);
	}
}

// The way a scene file sets a control up: properties first, outside the tree.
TEST_F(UiLayoutTest, SceneStylePropertiesTakeEffectInTheTree) {
	Control *parent = add_parent_control();
	Control *centred = make_named<Control>("Centred");
	centred->set("anchors_preset", 8);
	centred->set("anchor_left", 0.5);
	centred->set("anchor_top", 0.5);
	centred->set("anchor_right", 0.5);
	centred->set("anchor_bottom", 0.5);
	centred->set("offset_left", -50.0);
	centred->set("offset_top", -20.0);
	centred->set("offset_right", 50.0);
	centred->set("offset_bottom", 20.0);
	// All properties are set before the control enters the tree. Once it is added, the 0.5 anchors
	// in 400 x 200 give (200, 100), and the offsets of -50 and -20 move that to (150, 80) with
	// size 100 x 40. Adding the parent's (100, 100) gives the global (250, 180).
	parent->add_child(centred);

	EXPECT_EQ(centred->get_rect(), Rect2(150, 80, 100, 40));
	EXPECT_EQ(centred->get_global_position(), Vector2(250, 180));
	EXPECT_EQ(centred->get_global_rect(), Rect2(250, 180, 100, 40));

	// Moving to the global point (300, 300) gives the local point (200, 200). The offsets follow
	// from the anchor point: left is 200 - 0.5*400 = 0, and bottom is 200 + 40 - 0.5*200 = 140.
	centred->set_global_position(Vector2(300, 300));
	EXPECT_EQ(centred->get_position(), Vector2(200, 200));
	EXPECT_FLOAT_EQ(centred->get_offset(SIDE_LEFT), 0.0f);
	EXPECT_FLOAT_EQ(centred->get_offset(SIDE_BOTTOM), 140.0f);
}

TEST_F(UiLayoutTest, ControlsStopPointersLabelsIgnoreThemTextureRectsPassThem) {
	Control *control = memnew(Control);
	Label *label = memnew(Label);
	TextureRect *texture_rect = memnew(TextureRect);

	EXPECT_EQ(control->get_mouse_filter(), Control::MOUSE_FILTER_STOP);
	EXPECT_EQ(label->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
	EXPECT_EQ(texture_rect->get_mouse_filter(), Control::MOUSE_FILTER_PASS);
	// None of the three is in a tree, so each is deleted directly.
	for (Object *object : std::initializer_list<Object *>{ control, label, texture_rect }) {
		memdelete(object);
	}
}

struct ScaleCase {
	const char *name;
	Vector2 given;
	Vector2 node2d_stored;
	Vector2 control_stored;
};

// Node2D replaces a component within CMP_EPSILON of zero, Control only an exact zero.
TEST_F(UiLayoutTest, ZeroScalesAreStoredAsEpsilon) {
	// The rows test both edges of the replacement. A tiny value of either sign becomes +epsilon
	// for Node2D but is kept by Control. Epsilon itself is kept by both, so the Node2D test is
	// strictly within epsilon.
	const real_t epsilon = real_t(CMP_EPSILON);
	const ScaleCase cases[] = {
		{ "zero", Vector2(0, 0), Vector2(epsilon, epsilon), Vector2(epsilon, epsilon) },
		{ "tiny, both signs", Vector2(5e-6f, -5e-6f), Vector2(epsilon, epsilon), Vector2(5e-6f, -5e-6f) },
		{ "epsilon itself", Vector2(epsilon, 2), Vector2(epsilon, 2), Vector2(epsilon, 2) },
		{ "negative and zero", Vector2(-0.5f, 0), Vector2(-0.5f, epsilon), Vector2(-0.5f, epsilon) },
		{ "ordinary", Vector2(0.01f, 1.5f), Vector2(0.01f, 1.5f), Vector2(0.01f, 1.5f) },
	};
	Node2D *node = memnew(Node2D);
	Control *control = memnew(Control);
	for (const ScaleCase &row : cases) {
		SCOPED_TRACE(row.name);
		node->set_scale(row.given);
		control->set_scale(row.given);
		EXPECT_EQ(node->get_scale(), row.node2d_stored);
		EXPECT_EQ(control->get_scale(), row.control_stored);
	}
	memdelete(node);
	memdelete(control);
}

TEST_F(UiLayoutTest, ANode2DUnderAControlComposesWithIt) {
	Control *parent = add_parent_control();
	// Worked numbers: outer sits at (10, 10) in a parent at (100, 100) with scale 2, which gives
	// (120, 120). The sprite's (5, 0) turned by 90° is (0, 5), and doubled it is (0, 10). That
	// lands at (120, 130). Its global rotation comes from outer and its global scale from the
	// parent.
	parent->set_scale(Vector2(2, 2));
	Node2D *outer = make_named<Node2D>("Outer");
	outer->set_position(Vector2(10, 10));
	outer->set_rotation(real_t(std::numbers::pi / 2));
	parent->add_child(outer);
	Sprite2D *sprite = make_named<Sprite2D>("Sprite");
	sprite->set_position(Vector2(5, 0));
	outer->add_child(sprite);

	EXPECT_EQ(outer->get_global_position(), Vector2(120, 120));
	EXPECT_TRUE(sprite->get_global_position().is_equal_approx(Vector2(120, 130)));
	EXPECT_NEAR(sprite->get_global_rotation(), std::numbers::pi / 2, 1e-6);
	EXPECT_TRUE(sprite->get_global_scale().is_equal_approx(Vector2(2, 2)));

	// The reverse path: (100, 120) - (120, 120) = (-20, 0). Halved that is (-10, 0), and turned
	// back by -90° it is the local (0, 10).
	sprite->set_global_position(Vector2(100, 120));
	EXPECT_TRUE(sprite->get_position().is_equal_approx(Vector2(0, 10)));
}

TEST_F(UiLayoutTest, ASpritesRectFollowsItsTextureOffsetAndCentring) {
	Sprite2D *sprite = memnew(Sprite2D);
	// With no texture the rect is 1 x 1 at the origin.
	EXPECT_EQ(sprite->get_rect(), Rect2(0, 0, 1, 1));

	sprite->set_texture(Ref<Texture2D>(memnew(FixedSizeTexture)));
	// Centred, the rect starts at minus half of 64 x 32. Uncentred, it starts at the offset
	// instead.
	EXPECT_EQ(sprite->get_rect(), Rect2(-32, -16, 64, 32));
	sprite->set_centered(false);
	sprite->set_offset(Vector2(3, 4));
	EXPECT_EQ(sprite->get_rect(), Rect2(3, 4, 64, 32));
	memdelete(sprite);
}

TEST_F(UiLayoutTest, ThemeOverridesReadBackUntilRemoved) {
	Label *label = memnew(Label);
	const Color orange(1, 0.6745098f, 0.10980392f, 1);

	label->add_theme_color_override("font_color", orange);
	label->add_theme_font_size_override("font_size", 80);
	label->add_theme_constant_override("outline_size", 4);

	EXPECT_TRUE(label->has_theme_color_override("font_color"));
	EXPECT_EQ(label->get_theme_color("font_color"), orange);
	EXPECT_EQ(label->get_theme_color("font_color", "Label"), orange);
	// The override is read when the theme type is omitted or is "Label". Asked for "Button", the
	// lookup gives opaque black.
	EXPECT_EQ(label->get_theme_color("font_color", "Button"), Color(0, 0, 0, 1));
	EXPECT_EQ(label->get_theme_font_size("font_size"), 80);
	EXPECT_EQ(label->get_theme_constant("outline_size"), 4);

	label->remove_theme_color_override("font_color");
	label->remove_theme_font_size_override("font_size");
	label->remove_theme_constant_override("outline_size");
	EXPECT_FALSE(label->has_theme_color_override("font_color"));
	// After removal the lookups fall back to black, font size 16 and constant 0.
	EXPECT_EQ(label->get_theme_color("font_color"), Color(0, 0, 0, 1));
	EXPECT_EQ(label->get_theme_font_size("font_size"), 16);
	EXPECT_EQ(label->get_theme_constant("outline_size"), 0);
	memdelete(label);
}

// Hiding an item changes what its visible descendants show, not what hidden ones do.
TEST_F(UiLayoutTest, VisibilityChangesReachVisibleDescendants) {
	Control *parent = add_parent_control();
	Node2D *shown = make_named<Node2D>("Shown");
	Node2D *hidden = make_named<Node2D>("Hidden");
	// Hidden is hidden before its signals are connected, so that change is not journalled.
	hidden->hide();
	parent->add_child(shown);
	parent->add_child(hidden);
	for (Node *node : std::initializer_list<Node *>{ parent, shown, hidden }) {
		note_signal(node, "visibility_changed", node);
	}

	parent->hide();
	EXPECT_FALSE(shown->is_visible_in_tree());
	EXPECT_TRUE(shown->is_visible());
	parent->show();

	// The parent and the shown child each report once per hide and once per show. The hidden child
	// reports neither, because its own flag keeps it hidden either way.
	EXPECT_EQ(journal(), (Journal{ "visibility_changed Parent", "visibility_changed Shown", "visibility_changed Parent", "visibility_changed Shown" }));
	EXPECT_TRUE(shown->is_visible_in_tree());
	EXPECT_FALSE(hidden->is_visible_in_tree());
}

} // namespace
