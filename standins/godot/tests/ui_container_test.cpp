/*
 * Tests layout: Control size flags and their change signal, Container::fit_child_in_rect, and how
 * ScrollContainer places its child, shows its bars and reports its minimum size in each scroll
 * mode. The table-driven tests build a fresh child or container for each row, run one engine
 * iteration wherever a sort is needed, compare rectangles and then free what they made, so rows
 * don't affect one another.
 */
#include "input_test_nodes.hpp"

#include <godot_cpp/classes/container.hpp>
#include <godot_cpp/classes/h_scroll_bar.hpp>
#include <godot_cpp/classes/scroll_container.hpp>
#include <godot_cpp/classes/v_scroll_bar.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace godot;
using namespace input_test;

namespace {

// Formats a rectangle as (x, y, width, height) for failure messages.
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

	// A 300 x 100 scroll container under the root, in the given modes.
	ScrollContainer *add_scroll_container(ScrollContainer::ScrollMode p_horizontal, ScrollContainer::ScrollMode p_vertical) {
		ScrollContainer *scroll = engine.add_to_root(make_named<ScrollContainer>("Scroll"));
		scroll->set_horizontal_scroll_mode(p_horizontal);
		scroll->set_vertical_scroll_mode(p_vertical);
		scroll->set_size(Vector2(300, 100));
		return scroll;
	}
};

// The properties a scene file writes set the flags, each change once announced.
TEST_F(UiContainerTest, SizeFlagsStartAsFillAndFollowTheirProperties) {
	Control *control = engine.add_to_root(make_named<Control>("Control"));
	EXPECT_EQ(int64_t(control->get_h_size_flags()), int64_t(Control::SIZE_FILL));
	EXPECT_EQ(int64_t(control->get_v_size_flags()), int64_t(Control::SIZE_FILL));
	note_signal(control, "size_flags_changed", control);

	// 3 sets both EXPAND and FILL, and 8 sets SHRINK_END, as the checks below confirm. The final
	// set_h_size_flags repeats the value 3 already set, so only two changes are announced.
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
	// Odd minimum sizes make the centre rounding visible: x = 10 + (200 − 41) / 2 = 89.5 → 89 and
	// y = 10 + (100 − 21) / 2 = 49.5 → 49. For the end case, x = 10 + 200 − 41 = 169 and y = 10 +
	// 100 − 21 = 89.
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
		// Rotation and scale are set away from their defaults so the checks can show that fitting
		// resets them.
		child->set_rotation(0.5f);
		child->set_scale(Vector2(2, 2));

		container->fit_child_in_rect(child, Rect2(10, 10, 200, 100));

		EXPECT_EQ(child->get_rect(), row.expected) << describe(child->get_rect());
		EXPECT_EQ(child->get_rotation(), 0.0f);
		EXPECT_EQ(child->get_scale(), Vector2(1, 1));
		// Each row frees its child, so the next row starts with an empty container.
		memdelete(child);
	}
}

using Mode = ScrollContainer::ScrollMode;

struct ScrollPlacementCase {
	const char *name;
	Mode horizontal;
	Mode vertical;
	Vector2 minimum;
	int64_t horizontal_flags;
	int64_t vertical_flags;
	Rect2 expected;
};

// The engine's rule in a 300 x 100 container whose bars are 8 thick: a child keeps its minimum
// size; SIZE_EXPAND widens an axis to the room the shown or reserved bar across it leaves, and
// the fill and shrink flags then place the child in that room.
TEST_F(UiContainerTest, AScrollContainerSizesItsChildByItsFlags) {
	constexpr int64_t FILL = Control::SIZE_FILL;
	constexpr int64_t EXPAND_FILL = Control::SIZE_EXPAND_FILL;
	// Worked rows: with a minimum height of 140 > 100, the vertical bar shows and leaves 300 − 8 =
	// 292 of width to expand into. A width of 400 > 300 shows the horizontal bar, leaving 100 − 8
	// = 92 of height. Centred in 292, x = (292 − 50) / 2 = 121, and shrunk to the end of 300, x =
	// 300 − 50 = 250. A reserved bar takes its 8 even while hidden.
	const ScrollPlacementCase cases[] = {
		{ "no flags", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(50, 60), FILL, FILL, Rect2(0, 0, 50, 60) },
		{ "no flags, taller than the view", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(50, 140), FILL, FILL,
				Rect2(0, 0, 50, 140) },
		{ "horizontal expand", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(50, 60), EXPAND_FILL, FILL,
				Rect2(0, 0, 300, 60) },
		{ "horizontal expand beside a shown bar", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(50, 140), EXPAND_FILL,
				FILL, Rect2(0, 0, 292, 140) },
		{ "both expand", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(50, 60), EXPAND_FILL, EXPAND_FILL,
				Rect2(0, 0, 300, 100) },
		{ "both expand beside a shown bar", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(50, 140), EXPAND_FILL,
				EXPAND_FILL, Rect2(0, 0, 292, 140) },
		{ "vertical expand above a shown bar", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(400, 60), FILL,
				EXPAND_FILL, Rect2(0, 0, 400, 92) },
		{ "both expand, larger than the view", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(400, 140), EXPAND_FILL,
				EXPAND_FILL, Rect2(0, 0, 400, 140) },
		{ "expand without fill", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(50, 60), Control::SIZE_EXPAND, FILL,
				Rect2(0, 0, 50, 60) },
		{ "expand, shrunk to the end", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(50, 60),
				Control::SIZE_EXPAND | Control::SIZE_SHRINK_END, FILL, Rect2(250, 0, 50, 60) },
		{ "expand, centred beside a shown bar", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(50, 140),
				Control::SIZE_EXPAND | Control::SIZE_SHRINK_CENTER, FILL, Rect2(121, 0, 50, 140) },
		{ "horizontal scrolling disabled", Mode::SCROLL_MODE_DISABLED, Mode::SCROLL_MODE_AUTO, Vector2(50, 140), EXPAND_FILL,
				FILL, Rect2(0, 0, 292, 140) },
		{ "reserved bar, hidden", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_RESERVE, Vector2(50, 60), EXPAND_FILL, FILL,
				Rect2(0, 0, 292, 60) },
		{ "bar always shown", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_SHOW_ALWAYS, Vector2(50, 60), EXPAND_FILL, FILL,
				Rect2(0, 0, 292, 60) },
		{ "bar never shown", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_SHOW_NEVER, Vector2(50, 140), EXPAND_FILL, FILL,
				Rect2(0, 0, 300, 140) },
	};
	for (const ScrollPlacementCase &row : cases) {
		SCOPED_TRACE(row.name);
		ScrollContainer *scroll = add_scroll_container(row.horizontal, row.vertical);
		Control *child = add_child_control(scroll, row.minimum);
		child->set_h_size_flags(row.horizontal_flags);
		child->set_v_size_flags(row.vertical_flags);
		// One iteration lets the container sort its child before the rectangle is read.
		engine.iterations(1);

		EXPECT_EQ(child->get_rect(), row.expected) << describe(child->get_rect());
		memdelete(scroll);
	}
}

struct ScrollBarCase {
	const char *name;
	Mode vertical;
	Vector2 content;
	// Each bar's rectangle, or an empty one when it is hidden.
	Rect2 horizontal_bar;
	Rect2 vertical_bar;
	double horizontal_page;
	double vertical_page;
};

// A bar shows when the content overflows (in auto and reserve modes) or always, at the bottom or
// right edge, 8 thick; one shown bar shortens the other's page and length.
TEST_F(UiContainerTest, AScrollContainerShowsAndPlacesItsBars) {
	// With both bars shown, each shortens the other: the horizontal bar is 292 long and the
	// vertical bar 92 long, and these are also the page sizes.
	const ScrollBarCase cases[] = {
		{ "content fits", Mode::SCROLL_MODE_AUTO, Vector2(300, 100), Rect2(), Rect2(), 300, 100 },
		{ "taller", Mode::SCROLL_MODE_AUTO, Vector2(300, 140), Rect2(), Rect2(292, 0, 8, 100), 292, 100 },
		{ "wider", Mode::SCROLL_MODE_AUTO, Vector2(400, 100), Rect2(0, 92, 300, 8), Rect2(), 300, 92 },
		{ "wider and taller", Mode::SCROLL_MODE_AUTO, Vector2(400, 140), Rect2(0, 92, 292, 8), Rect2(292, 0, 8, 92), 292, 92 },
		{ "reserved, fits", Mode::SCROLL_MODE_RESERVE, Vector2(300, 100), Rect2(), Rect2(), 300, 100 },
		{ "reserved, taller", Mode::SCROLL_MODE_RESERVE, Vector2(300, 140), Rect2(), Rect2(292, 0, 8, 100), 292, 100 },
		{ "always shown", Mode::SCROLL_MODE_SHOW_ALWAYS, Vector2(300, 100), Rect2(), Rect2(292, 0, 8, 100), 292, 100 },
		{ "never shown", Mode::SCROLL_MODE_SHOW_NEVER, Vector2(300, 140), Rect2(), Rect2(), 300, 100 },
	};
	for (const ScrollBarCase &row : cases) {
		SCOPED_TRACE(row.name);
		ScrollContainer *scroll = add_scroll_container(Mode::SCROLL_MODE_AUTO, row.vertical);
		add_child_control(scroll, row.content);
		engine.iterations(1);

		const HScrollBar *h_bar = scroll->get_h_scroll_bar();
		const VScrollBar *v_bar = scroll->get_v_scroll_bar();
		EXPECT_EQ(h_bar->is_visible(), row.horizontal_bar.has_area());
		EXPECT_EQ(v_bar->is_visible(), row.vertical_bar.has_area());
		if (h_bar->is_visible()) {
			EXPECT_EQ(h_bar->get_rect(), row.horizontal_bar) << describe(h_bar->get_rect());
		}
		if (v_bar->is_visible()) {
			EXPECT_EQ(v_bar->get_rect(), row.vertical_bar) << describe(v_bar->get_rect());
		}
		// Each bar's maximum is the content size along its axis, whether or not the bar is
		// visible.
		EXPECT_DOUBLE_EQ(h_bar->get_max(), row.content.x);
		EXPECT_DOUBLE_EQ(v_bar->get_max(), row.content.y);
		EXPECT_DOUBLE_EQ(h_bar->get_page(), row.horizontal_page);
		EXPECT_DOUBLE_EQ(v_bar->get_page(), row.vertical_page);
		memdelete(scroll);
	}
}

struct ScrollMinimumCase {
	const char *name;
	Mode horizontal;
	Mode vertical;
	Vector2 content;
	Vector2 expected;
};

// Along a disabled axis the container needs its largest child and a bar counted across it
// (shown, or reserved even while hidden); along a scrolling axis, nothing.
TEST_F(UiContainerTest, AScrollContainerNeedsItsContentAlongADisabledAxis) {
	// Worked rows: a height of 140 > 100 shows the vertical bar, so a disabled horizontal axis
	// needs 50 + 8 = 58 of width. With the horizontal bar always shown, a disabled vertical axis
	// needs 60 + 8 = 68 of height.
	const ScrollMinimumCase cases[] = {
		{ "both scroll", Mode::SCROLL_MODE_AUTO, Mode::SCROLL_MODE_AUTO, Vector2(50, 140), Vector2(0, 0) },
		{ "no horizontal scrolling", Mode::SCROLL_MODE_DISABLED, Mode::SCROLL_MODE_AUTO, Vector2(50, 60), Vector2(50, 0) },
		{ "no horizontal scrolling, taller", Mode::SCROLL_MODE_DISABLED, Mode::SCROLL_MODE_AUTO, Vector2(50, 140),
				Vector2(58, 0) },
		{ "no horizontal scrolling, reserved bar", Mode::SCROLL_MODE_DISABLED, Mode::SCROLL_MODE_RESERVE, Vector2(50, 60),
				Vector2(58, 0) },
		{ "no horizontal scrolling, bar never shown", Mode::SCROLL_MODE_DISABLED, Mode::SCROLL_MODE_SHOW_NEVER,
				Vector2(50, 140), Vector2(50, 0) },
		{ "no vertical scrolling, bar always shown", Mode::SCROLL_MODE_SHOW_ALWAYS, Mode::SCROLL_MODE_DISABLED, Vector2(50, 60),
				Vector2(0, 68) },
		{ "no scrolling", Mode::SCROLL_MODE_DISABLED, Mode::SCROLL_MODE_DISABLED, Vector2(50, 60), Vector2(50, 60) },
	};
	for (const ScrollMinimumCase &row : cases) {
		SCOPED_TRACE(row.name);
		ScrollContainer *scroll = add_scroll_container(row.horizontal, row.vertical);
		add_child_control(scroll, row.content);

		// No engine iteration runs first: the minimum comes straight from the child's minimum and
		// the scroll modes.
		EXPECT_EQ(scroll->get_combined_minimum_size(), row.expected);
		memdelete(scroll);
	}
}

// A change of a child's flags places it again at the next sort.
TEST_F(UiContainerTest, AScrollContainerPlacesAChildAgainWhenItsFlagsChange) {
	ScrollContainer *scroll = add_scroll_container(Mode::SCROLL_MODE_DISABLED, Mode::SCROLL_MODE_AUTO);
	// A width minimum of 0 keeps the child 0 wide until EXPAND widens it to 300. A height of 140
	// then shows the vertical bar and narrows the child to 292.
	Control *child = add_child_control(scroll, Vector2(0, 60));
	engine.iterations(1);
	EXPECT_EQ(child->get_size(), Vector2(0, 60));

	child->set_h_size_flags(Control::SIZE_EXPAND_FILL);
	engine.iterations(1);
	EXPECT_EQ(child->get_size(), Vector2(300, 60));

	child->set_custom_minimum_size(Vector2(0, 140));
	engine.iterations(1);
	EXPECT_EQ(child->get_size(), Vector2(292, 140));
}

} // namespace
