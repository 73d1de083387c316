/*
 * Tests the damage indicator scene. Its label shows the damage as text, in a colour picked by
 * band. With a travel angle set, it drifts 100 pixels per second, hides the label once a frame
 * starts beyond 100 pixels, and then stops. In the editor it does not move. The parameterised
 * suites name each row through PrintTo and the name generator.
 */
#include "scene_fixture.hpp"

#include <gtest/gtest.h>

#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/color.hpp>

#include <ostream>
#include <string>

namespace {

using namespace godot;

// 100 pixels per second for 0.1 s: 10 pixels a frame, exactly in single precision.
constexpr double FRAME = 0.1;

class DamageIndicatorTest : public ProjectSceneTest {
protected:
    void SetUp() override {
        ProjectSceneTest::SetUp();
        indicator = instance<DamageIndicator>(DamageIndicator::SCENE_PATH);
        ASSERT_NE(indicator, nullptr);
        label = Object::cast_to<Label>(indicator->get_node_or_null(NodePath("DamageLabel")));
        ASSERT_NE(label, nullptr);
    }

    DamageIndicator *indicator = nullptr;
    Label *label = nullptr;
};

// One band row: the damage that is set and the font colour the label must end up with.
struct BandCase {
    const char *name;
    int32_t damage;
    Color colour;
};

void PrintTo(const BandCase &c, std::ostream *os) {
    *os << c.name;
}

const Color WHITE(1, 1, 1, 1);
const Color ORANGE(1, 0.6745098F, 0.10980392F, 1);
const Color PURPLE(0.7490196F, 0.2509804F, 0.7490196F, 1);

class DamageIndicatorBandTest : public DamageIndicatorTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(DamageIndicatorBandTest, LabelShowsTheDamageInItsBandColour) {
    indicator->set_damage(GetParam().damage);

    EXPECT_EQ(label->get_text(), String::num_int64(GetParam().damage));
    EXPECT_EQ(label->get_theme_color("font_color"), GetParam().colour);
    EXPECT_EQ(label->get_theme_font_size("font_size"), 80);
}

// The rows pin the band edges: 100 and 200 are white, 101 to 199 orange, and 201 and above purple.
INSTANTIATE_TEST_SUITE_P(Cases, DamageIndicatorBandTest,
                         ::testing::Values(BandCase{"Hundred", 100, WHITE}, BandCase{"HundredAndOne", 101, ORANGE},
                                           BandCase{"HundredNinetyNine", 199, ORANGE},
                                           BandCase{"ExactlyTwoHundred", 200, WHITE},
                                           BandCase{"TwoHundredAndOne", 201, PURPLE},
                                           BandCase{"ThreeHundred", 300, PURPLE}),
                         [](const auto &row) { return std::string(row.param.name); });

struct DriftCase {
    const char *name;
    float angle;
    Vector2 direction;
};

void PrintTo(const DriftCase &c, std::ostream *os) {
    *os << c.name;
}

class DamageIndicatorDriftTest : public DamageIndicatorTest, public ::testing::WithParamInterface<DriftCase> {};

// Frame k starts 10 (k - 1) pixels from the start: the 12th is the first to start more than 100
// pixels away, so it still moves, to 120, and hides the label; then the indicator stays.
TEST_P(DamageIndicatorDriftTest, DriftsAndHidesOnceItStartsAFrameBeyondAHundredPixels) {
    const Vector2 start(400, 300);
    indicator->set_global_position(start);
    indicator->set_damage(50);
    indicator->set_travel_angle(GetParam().angle);

    // After 11 frames the 11th frame has started exactly 100 pixels out, not beyond, so the label
    // still shows.
    engine.process_frames(11, FRAME);
    EXPECT_TRUE(label->is_visible());
    // The 12th frame starts at 110, still moves to 120, and hides the label.
    engine.process_frames(1, FRAME);
    EXPECT_FALSE(label->is_visible());
    // Three more frames must leave it at 120 pixels along the unit direction of the angle.
    engine.process_frames(3, FRAME);

    const Vector2 travelled = indicator->get_global_position() - start;
    const Vector2 expected = GetParam().direction * 120.0F;
    EXPECT_NEAR(travelled.x, expected.x, 1e-4);
    EXPECT_NEAR(travelled.y, expected.y, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamageIndicatorDriftTest,
                         ::testing::Values(DriftCase{"AngleZeroMovesRight", 0.0F, {1, 0}},
                                           DriftCase{"HalfPiMovesDown", static_cast<float>(Math_PI / 2), {0, 1}}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(DamageIndicatorTest, DoesNotMoveInsideTheEditor) {
    // The indicator is instanced again after the editor hint is set, so that it enters the tree in
    // editor mode.
    engine.restart();
    engine.set_editor_hint(true);
    indicator = instance<DamageIndicator>(DamageIndicator::SCENE_PATH);
    ASSERT_NE(indicator, nullptr);
    indicator->set_global_position(Vector2(10, 10));
    indicator->set_damage(50);

    engine.process_frames(5, FRAME);

    EXPECT_EQ(indicator->get_global_position(), Vector2(10, 10));
}

} // namespace
