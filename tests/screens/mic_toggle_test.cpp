/*
 * Tests the microphone toggle built from its scene: which picture it shows first, how it copes
 * with pictures that are held or fail on loader threads, and how taps, clicks, the push-to-talk
 * key, its input action and the host screens' calls switch it. Each test adds the toggle under the
 * root through add_toggle, which also connects a recorder to its capture signal, so `announced`
 * lists every value emitted, in order. SetUp loads the project's input actions before any input is
 * sent. TearDown releases the voice chat action so that a held action does not reach the next test
 * through the shared Input singleton. Each parametrised case is a row whose name field becomes the
 * test's name.
 */
#include "bounded_wait.hpp"
#include "class_registration.hpp"

#include "screens/mic_toggle.h"

#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/sprite2d.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin/input_actions.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin/threaded_loading.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using standin::ThreadedLoadControl;
using standin::testing::UserInput;

constexpr const char *SCENE_PATH = "res://nodes/mic_toggle/mic_toggle.tscn";
// What shown_picture returns while the sprite has no texture.
constexpr const char *NO_PICTURE = "";
// Where the toggle stands; its tap area is 96 pixels square around it.
const Vector2 TOGGLE_POSITION(400, 300);
// 60 pixels right of the toggle: half of the 96-pixel tap area is 48, so a tap here falls outside
// it.
const Vector2 BESIDE_THE_TOGGLE(460, 300);
// Upper bound for every run_until wait, since the pictures arrive from loader threads.
constexpr auto LOAD_LIMIT = std::chrono::seconds(10);

// Names each instantiated case after its row's `name`, so failures read as
// "Defaults/on_by_default" and the like.
template <typename Row> std::string row_name(const ::testing::TestParamInfo<Row> &row) {
    return row.param.name;
}

class MicToggleTest : public standin::testing::EngineTest {
protected:
    void SetUp() override {
        // Registered before add_toggle instantiates the scene, whose root is a MicToggle.
        test_support::register_classes<MicToggle>();
        standin::ProjectFolder::set_current(QUILLMOOR_GAME_PROJECT_DIR);
        // The engine started before the project folder was set: the project's actions now.
        const std::optional<standin::ProjectConfig> config = standin::ProjectConfig::load(QUILLMOOR_GAME_PROJECT_DIR);
        // Without a config the actions below could not be loaded, so the test stops here.
        ASSERT_TRUE(config.has_value());
        // Gives the voice chat action and its key binding to Input, which the key and action steps
        // rely on.
        standin::load_input_actions(config->input_actions);
    }

    void TearDown() override {
        Input::get_singleton()->action_release(MicToggle::VOICE_CHAT_ACTION);
        standin::ProjectFolder::clear();
    }

    // The toggle's scene under the root, recording what it announces.
    MicToggle *add_toggle(bool default_enabled = false) {
        // gtest's ASSERT macros need a void function, so failures here are reported with
        // ADD_FAILURE and a null return, which the callers then assert against.
        const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load(SCENE_PATH);
        if (scene.is_null()) {
            ADD_FAILURE() << "no scene at " << SCENE_PATH;
            return nullptr;
        }
        // cast_to gives null when the scene's root is of another class.
        auto *node = Object::cast_to<MicToggle>(scene->instantiate());
        if (node == nullptr) {
            ADD_FAILURE() << "the root of " << SCENE_PATH << " is no MicToggle";
            return nullptr;
        }
        toggle = node;
        toggle->set_position(TOGGLE_POSITION);
        // Set before the node enters the tree; the picture tests show the first picture follows
        // this value.
        toggle->set_default_enabled(default_enabled);
        // Kept for shown_picture; the toggle swaps textures on this child.
        sprite = toggle->get_node<Sprite2D>("MicSprite");
        // Connected before tree entry, so an announcement made on entering would be recorded too;
        // the picture tests check there is none.
        record_announcements(toggle);
        return engine.add_to_root(toggle);
    }

    void record_announcements(MicToggle *node) {
        // Each emission must carry exactly one argument, which is pushed as a bool.
        node->connect(MicToggle::SIGNAL_MIC_CAPTURE_TOGGLE, standin::make_function_callable(
                                                                [this](const Variant **args, int count) {
                                                                    EXPECT_EQ(count, 1);
                                                                    announced.push_back(static_cast<bool>(*args[0]));
                                                                    return Variant();
                                                                },
                                                                node));
    }

    // Runs the engine, an iteration at a time, until `done` holds; the pictures come from loader
    // threads.
    template <typename Predicate> bool run_until(Predicate done) {
        // Every poll advances the engine one iteration first, so `done` sees the effect of a fresh
        // frame; false once LOAD_LIMIT passes.
        return test_support::wait_until(
            [this, &done] {
                engine.iterations(1);
                return done();
            },
            LOAD_LIMIT);
    }

    // The toggle stops its frame processing once both pictures are in.
    bool wait_for_pictures() {
        // Relies on the toggle turning off its frame processing once both pictures have loaded.
        return run_until([this] { return !toggle->is_processing(); });
    }

    // The path of the picture the sprite shows, empty for none.
    [[nodiscard]] std::string shown_picture() const {
        const Ref<Texture2D> texture = sprite->get_texture();
        // The texture's resource path, comparable with MIC_ON_TEXTURE and MIC_OFF_TEXTURE.
        return texture.is_null() ? std::string() : std::string(texture->get_path().utf8().get_data());
    }

    void tap_toggle() {
        user.tap(TOGGLE_POSITION);
        // One iteration lets the tap be dispatched before the caller checks the result.
        engine.iterations(1);
    }

    UserInput user;
    MicToggle *toggle = nullptr;
    Sprite2D *sprite = nullptr;
    // Values of the capture signal, in emission order.
    std::vector<bool> announced;
};

// --- The pictures ----------------------------------------------------------------------------

struct PictureCase {
    const char *name;
    bool default_enabled;
    const char *first_picture;
};

void PrintTo(const PictureCase &row, std::ostream *out) {
    *out << row.name;
}

class MicTogglePictureTest : public MicToggleTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(MicTogglePictureTest, FirstPictureFollowsTheDefaultAndFrameProcessingStopsOnceBothAreIn) {
    const PictureCase &row = GetParam();
    ASSERT_NE(add_toggle(row.default_enabled), nullptr);
    // Right after entering the tree the toggle polls its loads each frame and takes input, but
    // does no physics processing.
    EXPECT_TRUE(toggle->is_processing());
    EXPECT_TRUE(toggle->is_processing_input());
    EXPECT_FALSE(toggle->is_physics_processing());

    ASSERT_TRUE(wait_for_pictures());

    EXPECT_EQ(shown_picture(), row.first_picture);
    // Showing the first picture sets no state that is announced.
    EXPECT_TRUE(announced.empty()) << "the first picture is not announced";
    EXPECT_EQ(engine.count_log_messages("", "ERROR"), 0U);
}

INSTANTIATE_TEST_SUITE_P(Defaults, MicTogglePictureTest,
                         ::testing::Values(PictureCase{"off_by_default", false, MicToggle::MIC_OFF_TEXTURE},
                                           PictureCase{"on_by_default", true, MicToggle::MIC_ON_TEXTURE}),
                         row_name<PictureCase>);

TEST_F(MicToggleTest, HeldOnPictureLeavesTheSpriteEmptyWhenTappedOnUntilItArrives) {
    ThreadedLoadControl::hold(MicToggle::MIC_ON_TEXTURE);
    ASSERT_NE(add_toggle(false), nullptr);
    // The off picture is free, so it arrives while the on picture is held.
    ASSERT_TRUE(run_until([this] { return !shown_picture().empty(); }));
    EXPECT_EQ(shown_picture(), MicToggle::MIC_OFF_TEXTURE);
    engine.iterations(3);
    // Three frames later the held load keeps frame processing on.
    EXPECT_TRUE(toggle->is_processing()) << "still polling the held picture";

    tap_toggle();
    EXPECT_EQ(announced, std::vector<bool>{true}) << "the switch works without its picture";
    // Switching on with the on picture still loading empties the sprite instead of keeping the off
    // picture.
    EXPECT_EQ(shown_picture(), NO_PICTURE) << "the missing on picture clears the sprite";

    ThreadedLoadControl::release(MicToggle::MIC_ON_TEXTURE);
    ASSERT_TRUE(wait_for_pictures());
    tap_toggle();
    tap_toggle();
    // From on, two taps go off then on again, so three announcements in all.
    EXPECT_EQ(announced, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(shown_picture(), MicToggle::MIC_ON_TEXTURE);
    EXPECT_EQ(engine.count_log_messages("", "ERROR"), 0U) << "a load in progress is no error";
}

struct FailingCase {
    const char *name;
    const char *failing_path;
    const char *error;
    // The default that shows the picture that does load.
    bool default_enabled;
    const char *loaded_picture;
};

void PrintTo(const FailingCase &row, std::ostream *out) {
    *out << row.name;
}

class MicToggleFailingPictureTest : public MicToggleTest, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(MicToggleFailingPictureTest, FailedPictureIsPolledAndLoggedEveryFrameWhileTheToggleWorks) {
    const FailingCase &row = GetParam();
    // Made to fail before the toggle starts its loads.
    ThreadedLoadControl::make_fail(row.failing_path);
    ASSERT_NE(add_toggle(row.default_enabled), nullptr);

    ASSERT_TRUE(run_until([this, &row] {
        return engine.count_log_messages(row.error, "ERROR") > 0 && shown_picture() == row.loaded_picture;
    }));
    const size_t errors = engine.count_log_messages(row.error, "ERROR");
    engine.iterations(4);
    // Four iterations add four errors: the failed load is polled and logged once a frame, and
    // processing never stops.
    EXPECT_EQ(engine.count_log_messages(row.error, "ERROR"), errors + 4) << "once a frame";
    EXPECT_TRUE(toggle->is_processing());
    EXPECT_EQ(shown_picture(), row.loaded_picture);

    tap_toggle();
    tap_toggle();
    // Starting off, two taps announce on then off even with one picture missing.
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, MicToggleFailingPictureTest,
    ::testing::Values(FailingCase{"on_picture", MicToggle::MIC_ON_TEXTURE, "Failed to load the mic on texture", false,
                                  MicToggle::MIC_OFF_TEXTURE},
                      FailingCase{"off_picture", MicToggle::MIC_OFF_TEXTURE, "Failed to load the mic off texture", true,
                                  MicToggle::MIC_ON_TEXTURE}),
    row_name<FailingCase>);

// Without its sprite the toggle still switches and announces; the missing child is logged once.
TEST_F(MicToggleTest, ToggleWithoutSpriteStillAnnounces) {
    // Made with memnew rather than from the scene, so it has no MicSprite child.
    toggle = memnew(MicToggle);
    record_announcements(toggle);
    engine.add_to_root(toggle);
    ASSERT_TRUE(wait_for_pictures());

    // A host screen's call switches it on and announces, just as a tap does.
    toggle->set_toggling_voice_icon(true);
    EXPECT_EQ(announced, std::vector<bool>{true});
    // Logged once, although the toggle keeps working without the child.
    EXPECT_EQ(engine.count_log_messages("found no Sprite2D at MicSprite", "ERROR"), 1U);
}

// --- The user's input ------------------------------------------------------------------------

// What happens to the toggle, in order: the user's gestures, and the calls of the screens that
// host it (the lobby's typing sequence, its switching the microphone).
enum class Step {
    TAP,
    TAP_BESIDE,
    CLICK,
    KEY_DOWN,
    KEY_ECHO,
    KEY_UP,
    ACTION_DOWN,
    ACTION_UP,
    START_TYPING,
    STOP_TYPING,
    SWITCH_ON,
    SWITCH_OFF,
};

struct InputCase {
    const char *name;
    std::vector<Step> steps;
    std::vector<bool> announced;
    const char *final_picture;
};

void PrintTo(const InputCase &row, std::ostream *out) {
    *out << row.name;
}

class MicToggleInputTest : public MicToggleTest, public ::testing::WithParamInterface<InputCase> {
protected:
    // The lobby's reaction to the user's typing state.
    void typing(bool is_typing) {
        if (is_typing) {
            // Starting to type drops a held key first; the typing_releases_a_held_key row shows
            // the hold then ends without a later announcement on key release.
            toggle->set_holding_down_voice_chat_key(false);
        }
        // The flag takes the typing state as it is, and toggle_changed then announces the current
        // state, which the rows show as false on both start and stop.
        toggle->set_process_mic_keybinding_shortcut(is_typing);
        toggle->toggle_changed();
    }

    void run(Step step) {
        switch (step) {
            case Step::TAP:
                user.tap(TOGGLE_POSITION);
                break;
            case Step::TAP_BESIDE:
                user.tap(BESIDE_THE_TOGGLE);
                break;
            case Step::CLICK:
                user.mouse_click(MOUSE_BUTTON_LEFT, TOGGLE_POSITION);
                break;
            case Step::KEY_DOWN:
                user.key_press(KEY_V);
                break;
            case Step::KEY_ECHO:
                user.key_press(KEY_V, true);
                break;
            case Step::KEY_UP:
                user.key_release(KEY_V);
                break;
            case Step::ACTION_DOWN:
                user.action_press(MicToggle::VOICE_CHAT_ACTION);
                break;
            case Step::ACTION_UP:
                user.action_release(MicToggle::VOICE_CHAT_ACTION);
                break;
            case Step::START_TYPING:
                typing(true);
                break;
            case Step::STOP_TYPING:
                typing(false);
                break;
            case Step::SWITCH_ON:
                toggle->set_toggling_voice_icon(true);
                break;
            case Step::SWITCH_OFF:
                toggle->set_toggling_voice_icon(false);
                break;
        }
        // One iteration per step, so each event is handled before the next and before the checks.
        engine.iterations(1);
    }
};

TEST_P(MicToggleInputTest, AnnouncesEachChangeAndShowsItsPicture) {
    const InputCase &row = GetParam();
    ASSERT_NE(add_toggle(), nullptr);
    // Waited for, so final_picture compares with a loaded texture.
    ASSERT_TRUE(wait_for_pictures());

    for (const Step step : row.steps) {
        run(step);
    }

    EXPECT_EQ(announced, row.announced);
    EXPECT_EQ(shown_picture(), row.final_picture);
}

using enum Step;
constexpr const char *ON = MicToggle::MIC_ON_TEXTURE;
constexpr const char *OFF = MicToggle::MIC_OFF_TEXTURE;

// Traced example, key_ends_a_tapped_on_microphone: TAP switches on (true), KEY_DOWN announces
// true, KEY_UP ends the hold (false), TAP switches on again (true), showing ON. In
// switched_on_while_held_stays_on_and_ignores_taps, SWITCH_ON during the hold makes KEY_UP and the
// TAP announce nothing.
INSTANTIATE_TEST_SUITE_P(
    Gestures, MicToggleInputTest,
    ::testing::Values(
        InputCase{"taps_switch_on_and_off", {TAP, TAP, TAP}, {true, false, true}, ON},
        InputCase{"tap_beside_the_area", {TAP_BESIDE}, {}, OFF}, InputCase{"mouse_click_is_no_tap", {CLICK}, {}, OFF},
        InputCase{"key_talks_while_held", {KEY_DOWN, KEY_UP}, {true, false}, OFF},
        InputCase{"action_talks_while_held", {ACTION_DOWN, ACTION_UP}, {true, false}, OFF},
        InputCase{"key_echo_is_ignored", {KEY_DOWN, KEY_ECHO, KEY_UP}, {true, false}, OFF},
        InputCase{"tap_while_key_held_is_ignored", {KEY_DOWN, TAP, KEY_UP}, {true, false}, OFF},
        InputCase{"key_ends_a_tapped_on_microphone", {TAP, KEY_DOWN, KEY_UP, TAP}, {true, true, false, true}, ON},
        InputCase{"switched_on_while_held_stays_on_and_ignores_taps",
                  {KEY_DOWN, SWITCH_ON, KEY_UP, TAP},
                  {true, true, true},
                  ON},
        InputCase{"second_press_and_release_end_the_hold",
                  {KEY_DOWN, SWITCH_ON, KEY_UP, KEY_DOWN, KEY_UP, TAP},
                  {true, true, true, true, false, true},
                  ON},
        InputCase{"switched_off_by_the_screen", {TAP, SWITCH_OFF, TAP}, {true, false, true}, ON},
        InputCase{"typing_turns_the_key_off_taps_still_work", {START_TYPING, KEY_DOWN, KEY_UP, TAP}, {false, true}, ON},
        InputCase{"typing_releases_a_held_key", {KEY_DOWN, START_TYPING, KEY_UP}, {true, false}, OFF},
        InputCase{"key_works_again_after_typing",
                  {START_TYPING, STOP_TYPING, KEY_DOWN, KEY_UP},
                  {false, false, true, false},
                  OFF}),
    row_name<InputCase>);

} // namespace
