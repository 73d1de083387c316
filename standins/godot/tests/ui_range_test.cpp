#include "input_test_nodes.hpp"

#include <godot_cpp/classes/h_slider.hpp>
#include <godot_cpp/classes/progress_bar.hpp>
#include <godot_cpp/classes/v_slider.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace godot;
using namespace input_test;

namespace {

// Notes each "value_changed" with its value and each "changed".
void note_range_signals(Range *p_range) {
	p_range->connect("value_changed", godot::standin::make_function_callable([](const Variant **p_args, int) {
		journal().push_back("value_changed " + std::to_string(double(*p_args[0])).substr(0, 4));
		return Variant();
	},
											  p_range));
	note_signal(p_range, "changed", p_range);
}

struct ValueCase {
	const char *name;
	double min;
	double max;
	double step;
	double page;
	bool rounded;
	bool allow_greater;
	bool allow_lesser;
	double given;
	double stored;
};

void PrintTo(const ValueCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class UiRangeValueTest : public ::testing::TestWithParam<ValueCase> {};

// Rounded to the step counted from the minimum, then to an integer when rounded, then clamped
// to [min, max - page] unless allowed past either end.
TEST_P(UiRangeValueTest, TheValueIsSteppedRoundedAndClamped) {
	const ValueCase &row = GetParam();
	godot::standin::testing::EngineFixture engine;
	HSlider *slider = memnew(HSlider);
	slider->set_min(row.min);
	slider->set_max(row.max);
	slider->set_step(row.step);
	slider->set_page(row.page);
	slider->set_use_rounded_values(row.rounded);
	slider->set_allow_greater(row.allow_greater);
	slider->set_allow_lesser(row.allow_lesser);

	slider->set_value(row.given);

	EXPECT_NEAR(slider->get_value(), row.stored, 1e-9);
	memdelete(slider);
}

INSTANTIATE_TEST_SUITE_P(Cases, UiRangeValueTest,
		::testing::Values(ValueCase{ "on_a_step", 0, 2.5, 0.5, 0, false, false, false, 1.5, 1.5 },
				ValueCase{ "between_steps_rounds_half_away", 0, 2.5, 0.5, 0, false, false, false, 1.25, 1.5 },
				ValueCase{ "steps_count_from_the_minimum", 0.25, 10, 0.5, 0, false, false, false, 1.0, 1.25 },
				ValueCase{ "above_the_maximum", 0, 2.5, 0.5, 0, false, false, false, 7, 2.5 },
				ValueCase{ "below_the_minimum", 0, 2.5, 0.5, 0, false, false, false, -1, 0 },
				ValueCase{ "the_page_lowers_the_top", 0, 100, 1, 30, false, false, false, 95, 70 },
				ValueCase{ "greater_allowed", 0, 2.5, 0.5, 0, false, true, false, 7, 7 },
				ValueCase{ "lesser_allowed", 0, 2.5, 0.5, 0, false, false, true, -1, -1 },
				ValueCase{ "no_step_keeps_fractions", 0, 1, 0, 0, false, false, false, 0.123, 0.123 },
				ValueCase{ "rounded_after_the_step", 0, 10, 0.25, 0, true, false, false, 2.5, 3 },
				ValueCase{ "not_finite_is_ignored", 0, 10, 1, 0, false, false, false,
						std::numeric_limits<double>::quiet_NaN(), 0 }),
		[](const ::testing::TestParamInfo<ValueCase> &p_info) { return std::string(p_info.param.name); });

// A slider of 250 x 20 at (100, 100) running 0 to 2.5 in steps of 0.5, as a volume slider.
class UiSliderTest : public InputTest {
protected:
	void SetUp() override {
		InputTest::SetUp();
		slider = make_named<HSlider>("Volume");
		slider->set_position(Vector2(100, 100));
		slider->set_size(Vector2(250, 20));
		slider->set_min(0);
		slider->set_step(0.5);
		slider->set_max(2.5);
		engine.add_to_root(slider);
		note_range_signals(slider);
	}

	HSlider *slider = nullptr;
};

TEST_F(UiSliderTest, ValueChangedOnlyWhenTheStoredValueChanges) {
	slider->set_value(1.0);
	slider->set_value(1.1); // rounds back to 1.0
	slider->set_value(2.4);
	slider->set_value(9.0); // clamps to 2.5, already there

	EXPECT_EQ(journal(), (Journal{ "value_changed 1.00", "value_changed 2.50" }));
}

TEST_F(UiSliderTest, SetValueNoSignalStoresSilently) {
	slider->set_value_no_signal(2.0);

	EXPECT_DOUBLE_EQ(slider->get_value(), 2.0);
	EXPECT_TRUE(journal().empty());
}

// A new bound re-applies the value (its "value_changed" first), then "changed"; an unchanged
// bound or step raises nothing; a new step does not round the value until it is set again.
TEST_F(UiSliderTest, BoundsReclampTheValueThenReportChanged) {
	slider->set_value(2.5);
	journal().clear();

	slider->set_max(1.5);
	slider->set_max(1.5);
	slider->set_step(0.4);
	slider->set_step(0.4);
	slider->set_min(2.0); // the maximum follows up to the minimum

	EXPECT_EQ(journal(), (Journal{ "value_changed 1.50", "changed Volume", "changed Volume", "value_changed 2.00", "changed Volume" }));
	EXPECT_DOUBLE_EQ(slider->get_max(), 2.0);
	EXPECT_DOUBLE_EQ(slider->get_value(), 2.0);
}

// Outside the tree (a scene being built) the value is kept but no signal is raised.
TEST(UiRangeOutsideTest, NoSignalsOutsideTheTree) {
	godot::standin::testing::EngineFixture engine;
	ProgressBar *bar = memnew(ProgressBar);
	bool heard = false;
	for (const char *signal : { "value_changed", "changed" }) {
		bar->connect(signal, godot::standin::make_function_callable([&heard](const Variant **, int) {
			heard = true;
			return Variant();
		},
									 bar));
	}
	bar->set_max(10);
	bar->set_value(4);

	EXPECT_DOUBLE_EQ(bar->get_value(), 4);
	EXPECT_FALSE(heard);
	memdelete(bar);
}

// A press puts the value where the pointer is; a drag follows the pointer in steps; only
// changes are reported.
TEST_F(UiSliderTest, AUserClicksAndDragsTheSlider) {
	user.click_slider(slider, 0.41); // 1.025 -> 1.0
	engine.iterations(1);
	EXPECT_DOUBLE_EQ(slider->get_value(), 1.0);

	user.drag_slider(slider, 0.41, 0.45); // stays on 1.0
	engine.iterations(1);
	user.drag_slider(slider, 0.4, 0.95);
	engine.iterations(1);

	EXPECT_DOUBLE_EQ(slider->get_value(), 2.5);
	EXPECT_EQ(journal(), (Journal{ "value_changed 1.00", "value_changed 2.50" }));
}

TEST_F(UiSliderTest, AVerticalSliderHasItsMinimumAtTheBottom) {
	VSlider *vertical = make_named<VSlider>("Boost");
	vertical->set_position(Vector2(400, 100));
	vertical->set_size(Vector2(20, 100));
	vertical->set_max(10);
	engine.add_to_root(vertical);

	user.click_slider(vertical, 0.3);
	engine.iterations(1);

	EXPECT_DOUBLE_EQ(vertical->get_value(), 3);
}

TEST_F(UiSliderTest, ANonEditableSliderIgnoresTheUser) {
	slider->set_editable(false);

	user.click_slider(slider, 0.8);
	engine.iterations(1);

	EXPECT_DOUBLE_EQ(slider->get_value(), 0);
	EXPECT_TRUE(journal().empty());
}

} // namespace
