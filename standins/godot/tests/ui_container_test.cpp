#include "input_test_nodes.hpp"

#include <godot_cpp/classes/container.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace godot;
using namespace input_test;

namespace {

std::string describe(const Rect2 &p_rect) {
	return "(" + std::to_string(p_rect.position.x) + ", " + std::to_string(p_rect.position.y) + ", " +
			std::to_string(p_rect.size.x) + ", " + std::to_string(p_rect.size.y) + ")";
}

class UiContainerTest : public InputTest {
protected:
	// A child of p_parent whose minimum size is p_minimum.
	static Control *add_child_control(Node *p_parent, const Vector2 &p_minimum) {
		Control *child = make_named<Control>("Child");
		child->set_custom_minimum_size(p_minimum);
		p_parent->add_child(child);
		return child;
	}
};

// The properties a scene file writes set the flags, each change once announced.
TEST_F(UiContainerTest, SizeFlagsStartAsFillAndFollowTheirProperties) {
	Control *control = engine.add_to_root(make_named<Control>("Control"));
	EXPECT_EQ(int64_t(control->get_h_size_flags()), int64_t(Control::SIZE_FILL));
	EXPECT_EQ(int64_t(control->get_v_size_flags()), int64_t(Control::SIZE_FILL));
	note_signal(control, "size_flags_changed", control);

	control->set("size_flags_horizontal", 3);
	control->set("size_flags_vertical", 8);
	control->set_h_size_flags(Control::SIZE_EXPAND_FILL);

	EXPECT_TRUE(control->get_h_size_flags().has_flag(Control::SIZE_EXPAND));
	EXPECT_TRUE(control->get_h_size_flags().has_flag(Control::SIZE_FILL));
	EXPECT_EQ(int64_t(control->get_v_size_flags()), int64_t(Control::SIZE_SHRINK_END));
	EXPECT_EQ(int64_t(control->get("size_flags_horizontal")), 3);
	EXPECT_EQ(journal(), Journal(2, "size_flags_changed Control"));
}

struct FitCase {
	const char *name;
	Control::SizeFlags horizontal;
	Control::SizeFlags vertical;
	Rect2 expected;
};

// A child of minimum size 41 x 21 fitted in (10, 10, 200, 100): filling an axis takes the
// rectangle's extent, otherwise the minimum, at the begin, the centre (rounded down) or the end.
// The child ends unrotated and unscaled.
TEST_F(UiContainerTest, FitChildInRectFollowsTheChildsSizeFlags) {
	const FitCase cases[] = {
		{ "fill", Control::SIZE_FILL, Control::SIZE_FILL, Rect2(10, 10, 200, 100) },
		{ "expand and fill", Control::SIZE_EXPAND_FILL, Control::SIZE_EXPAND_FILL, Rect2(10, 10, 200, 100) },
		{ "shrink to the begin", Control::SIZE_SHRINK_BEGIN, Control::SIZE_SHRINK_BEGIN, Rect2(10, 10, 41, 21) },
		{ "expand without fill", Control::SIZE_EXPAND, Control::SIZE_EXPAND, Rect2(10, 10, 41, 21) },
		{ "shrink to the centre", Control::SIZE_SHRINK_CENTER, Control::SIZE_SHRINK_CENTER, Rect2(89, 49, 41, 21) },
		{ "shrink to the end", Control::SIZE_SHRINK_END, Control::SIZE_SHRINK_END, Rect2(169, 89, 41, 21) },
		{ "fill across, end down", Control::SIZE_FILL, Control::SIZE_SHRINK_END, Rect2(10, 89, 200, 21) },
	};
	Container *container = engine.add_to_root(make_named<Container>("Container"));
	container->set_size(Vector2(400, 300));
	for (const FitCase &row : cases) {
		SCOPED_TRACE(row.name);
		Control *child = add_child_control(container, Vector2(41, 21));
		child->set_h_size_flags(row.horizontal);
		child->set_v_size_flags(row.vertical);
		child->set_rotation(0.5f);
		child->set_scale(Vector2(2, 2));

		container->fit_child_in_rect(child, Rect2(10, 10, 200, 100));

		EXPECT_EQ(child->get_rect(), row.expected) << describe(child->get_rect());
		EXPECT_EQ(child->get_rotation(), 0.0f);
		EXPECT_EQ(child->get_scale(), Vector2(1, 1));
		memdelete(child);
	}
}

} // namespace
