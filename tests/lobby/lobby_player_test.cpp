/*
 * Exercises the LobbyPlayer lobby row through its widgets: the kick, ready and make-owner buttons,
 * the avatar touch that asks for the next character, the volume slider, values read back from
 * labels and icons, the text form, the slider's starting value from the user settings, and the
 * microphone and avatar pictures loaded on background threads. Each test first builds a row with
 * add_row, drives it through user input or setters, then advances engine frames. It checks the
 * signal lines that were recorded, the widget state and the error log. The picture tests also
 * check the threaded loader's status, to prove that each request was collected and none is left
 * pending.
 */
#include "support/lobby_rows_fixture.hpp"

#include "util/gd_colours.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/slider.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_standin/threaded_loading.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using lobby_test::row_name;
using standin::ThreadedLoadControl;

// The row id that every recorded signal carries as its first argument, and that the row takes as
// its node name ("4").
constexpr std::int64_t ROW_ID = 4;
// Frames between two image updates of a row.
constexpr int PERIOD = static_cast<int>(LobbyPlayer::IMAGE_UPDATE_PERIOD);

// Fixture shared by all tests. row stays null until add_row succeeds, and every widget accessor
// dereferences it, so each test calls add_row first.
class LobbyPlayerTest : public lobby_test::LobbyRowsTest {
protected:
    // The row scene under the root with the player id set, its signals recorded.
    LobbyPlayer *add_row() {
        // The fixture's instantiate_row can give null. Returning null here lets each test stop at
        // its ASSERT_NE instead of dereferencing it.
        LobbyPlayer *created = instantiate_row();
        if (created == nullptr) {
            return nullptr;
        }
        // The row goes into the tree before anything else, so its widgets can be found by path and
        // it takes part in the engine's frame iterations.
        row = engine.add_to_root(created);
        // The id is set before signals are recorded, so every captured line carries 4.
        row->set_player_id(ROW_ID);
        signals.listen_to_row_signals(row);
        return row;
    }

    // Paths are resolved relative to the row, so the LobbyPlayer name constants must be paths
    // inside the row scene.
    template <typename T> T *widget(const char *path) const { return row->get_node<T>(NodePath(path)); }
    Label *level_label() const { return widget<Label>(LobbyPlayer::PLAYER_LEVEL_LABEL_NAME); }
    Label *status_label() const { return widget<Label>(LobbyPlayer::STATUS_LABEL_NAME); }
    Button *ready_button() const { return widget<Button>(LobbyPlayer::READY_BUTTON_NAME); }
    TextureRect *avatar() const { return widget<TextureRect>(LobbyPlayer::AVATAR_IMAGE_NAME); }
    TextureRect *mic_image() const { return widget<TextureRect>(LobbyPlayer::MIC_IMAGE_PATH); }
    Slider *slider() const { return widget<Slider>(LobbyPlayer::OUTPUT_BOOST_SLIDER_PATH); }

    // Set only by add_row; null before it.
    LobbyPlayer *row = nullptr;
};

// --- Buttons, avatar and slider -----------------------------------------------------------------

struct ButtonCase {
    const char *name;
    const char *button;
    // The signal name expected in the single recorded line, with "(4)" appended.
    const char *signal;
    // Disables the button as the lobby does.
    void (*disable)(LobbyPlayer *row);
};

// gtest prints a parameter through this hook, so a failure message shows only the case name and
// not the function pointer.
void PrintTo(const ButtonCase &row, std::ostream *out) {
    *out << row.name;
}

class LobbyPlayerButtonTest : public LobbyPlayerTest, public ::testing::WithParamInterface<ButtonCase> {};

// The first click must be recorded. The click after disable must add nothing, so exactly one line
// is expected.
TEST_P(LobbyPlayerButtonTest, ClickRaisesTheSignalWithTheRowIdUntilTheButtonIsDisabled) {
    const ButtonCase &param = GetParam();
    ASSERT_NE(add_row(), nullptr);
    Button *button = widget<Button>(param.button);

    user.click_on(button);
    // A frame passes so that queued input is processed before the button is disabled.
    engine.iterations(1);
    // The same calls the lobby would make, not a direct set_disabled. This proves each enable_*
    // method reaches the right button.
    param.disable(row);
    EXPECT_TRUE(button->is_disabled());
    user.click_on(button);
    engine.iterations(1);

    EXPECT_EQ(signals.lines, std::vector<std::string>{std::string(param.signal) + "(4)"});
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LobbyPlayerButtonTest,
    ::testing::Values(ButtonCase{"kick", LobbyPlayer::KICK_BUTTON_NAME, LobbyPlayer::SIGNAL_KICK_BUTTON_PRESSED,
                                 [](LobbyPlayer *row) { row->enable_kick_button(false); }},
                      ButtonCase{"ready", LobbyPlayer::READY_BUTTON_NAME, LobbyPlayer::SIGNAL_READY_BUTTON_PRESSED,
                                 [](LobbyPlayer *row) { row->enable_ready_button(false); }},
                      ButtonCase{"make_owner", LobbyPlayer::OWNER_BUTTON_NAME, LobbyPlayer::SIGNAL_OWNER_BUTTON_PRESSED,
                                 [](LobbyPlayer *row) { row->enable_make_owner_button(false); }}),
    row_name<ButtonCase>);

// TAP is a press followed by a release, TOUCH_PRESS_ONLY is a press alone, and MOUSE_CLICK is a
// left click that no touch accompanies.
enum class Gesture { TAP, TOUCH_PRESS_ONLY, MOUSE_CLICK };

struct AvatarCase {
    const char *name;
    // The id set before the gesture. It is also the id expected afterwards, because the row itself
    // never changes it.
    std::int32_t character_id;
    Gesture gesture;
    // The expected recorded lines. The values fit a set of six characters: 5 wraps to 0, INT32_MAX
    // (2147483647 ≡ 1 mod 6) gives 2, and -3 (≡ 3) gives 4.
    std::vector<std::string> signals;
};

void PrintTo(const AvatarCase &row, std::ostream *out) {
    *out << row.name;
}

class LobbyPlayerAvatarTest : public LobbyPlayerTest, public ::testing::WithParamInterface<AvatarCase> {};

// The row only asks: its own character stays until the lobby sets it.
TEST_P(LobbyPlayerAvatarTest, PressedTouchAsksForTheNextCharacter) {
    const AvatarCase &param = GetParam();
    ASSERT_NE(add_row(), nullptr);
    row->set_character_id(param.character_id);

    // Aim at the avatar's centre so the gesture lands on that widget and on no other control of
    // the row.
    const Vector2 centre = standin::testing::UserInput::centre_of(avatar());
    switch (param.gesture) {
        case Gesture::TAP:
            user.tap(centre);
            break;
        case Gesture::TOUCH_PRESS_ONLY:
            user.touch_press(0, centre);
            break;
        case Gesture::MOUSE_CLICK:
            user.mouse_click(MOUSE_BUTTON_LEFT, centre);
            break;
    }
    // One frame lets the input event reach the avatar and the signal be emitted.
    engine.iterations(1);

    EXPECT_EQ(signals.lines, param.signals);
    // The request goes out only as a signal; the row's own character id stays as set.
    EXPECT_EQ(row->get_character_id(), param.character_id);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, LobbyPlayerAvatarTest,
    ::testing::Values(
        AvatarCase{"tap_asks_once_the_release_asks_nothing", 0, Gesture::TAP, {"character_changed(4, 1)"}},
        AvatarCase{"press_alone_asks", 2, Gesture::TOUCH_PRESS_ONLY, {"character_changed(4, 3)"}},
        AvatarCase{"last_character_wraps_to_the_first", 5, Gesture::TAP, {"character_changed(4, 0)"}},
        AvatarCase{"mouse_click_is_no_touch", 1, Gesture::MOUSE_CLICK, {}},
        // Ids the server sent unchecked still give a character of the set, without overflow.
        AvatarCase{"largest_id_wraps_without_overflow",
                   std::numeric_limits<std::int32_t>::max(),
                   Gesture::TAP,
                   {"character_changed(4, 2)"}},
        AvatarCase{"negative_id_gives_a_valid_character", -3, Gesture::TAP, {"character_changed(4, 4)"}}),
    row_name<AvatarCase>);

// The range comes from the LobbyPlayer constants. The moves then prove that each change reaches
// the lobby as mic_volume_changed with the row id.
TEST_F(LobbyPlayerTest, SliderHasTheVolumeRangeAndAnnouncesEachMoveWithTheRowId) {
    ASSERT_NE(add_row(), nullptr);
    EXPECT_DOUBLE_EQ(slider()->get_min(), LobbyPlayer::BOOST_MIN);
    EXPECT_DOUBLE_EQ(slider()->get_step(), LobbyPlayer::BOOST_STEP);
    EXPECT_DOUBLE_EQ(slider()->get_max(), LobbyPlayer::BOOST_MAX);

    // A click at 80% of the track lands on 2, as the first expected line shows.
    user.click_slider(slider(), 0.8);
    engine.iterations(1);
    // A drag from 80% to the track's start ends at 0, which gives the second line.
    user.drag_slider(slider(), 0.8, 0.0);
    engine.iterations(1);
    // The value the slider already holds is no change.
    row->boost_slider_value(0.0);
    // Unlike the 0.0 just before, this differs from the held value, so it adds the third line,
    // 1.5.
    row->boost_slider_value(1.5);

    EXPECT_EQ(signals.lines, (std::vector<std::string>{"mic_volume_changed(4, 2)", "mic_volume_changed(4, 0)",
                                                       "mic_volume_changed(4, 1.5)"}));
}

// --- Values read back from the widgets ------------------------------------------------------------

struct LevelCase {
    const char *name;
    const char *label_text;
    std::int32_t level;
    // Errors per get_level call. The test calls it twice, so the expected log count is twice this.
    std::size_t assumed_errors;
};

void PrintTo(const LevelCase &row, std::ostream *out) {
    *out << row.name;
}

class LobbyPlayerLevelTest : public LobbyPlayerTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LobbyPlayerLevelTest, LevelIsReadFromItsLabel) {
    const LevelCase &param = GetParam();
    ASSERT_NE(add_row(), nullptr);
    // The label is set directly, so get_level reads it back and no value is cached in the row.
    level_label()->set_text(String::utf8(param.label_text));

    EXPECT_EQ(row->get_level(), param.level);
    EXPECT_EQ(row->get_level(), param.level);
    // "12abc" and "2.5" count as failures as well, so the whole text must be an integer, not just
    // its leading digits.
    EXPECT_EQ(engine.count_log_messages("Assuming level is 1", "ERROR"), 2 * param.assumed_errors)
        << "one error line per call";
}

INSTANTIATE_TEST_SUITE_P(Labels, LobbyPlayerLevelTest,
                         ::testing::Values(LevelCase{"number", "12", 12, 0}, LevelCase{"signed", "-3", -3, 0},
                                           LevelCase{"empty", "", 1, 1}, LevelCase{"letters", "abc", 1, 1},
                                           LevelCase{"digits_then_letters", "12abc", 1, 1},
                                           LevelCase{"decimal", "2.5", 1, 1}),
                         row_name<LevelCase>);

TEST_F(LobbyPlayerTest, SettersAreReadBackFromTheWidgets) {
    ASSERT_NE(add_row(), nullptr);
    // The setters return the row, which allows this chain.
    row->set_player_name(String::utf8("Ána"))->set_player_level(27)->set_is_lobby_owner(true);

    EXPECT_EQ(widget<Label>(LobbyPlayer::PLAYER_NAME_LABEL_NAME)->get_text(), String::utf8("Ána"));
    EXPECT_EQ(row->get_player_name(), String::utf8("Ána"));
    EXPECT_EQ(level_label()->get_text(), String("27"));
    // The level is set as a number, written into the label as "27", and parsed back from it.
    EXPECT_EQ(row->get_level(), 27);
    EXPECT_TRUE(row->is_lobby_owner());
    // The row's node name is its player id, the 4 set in add_row.
    EXPECT_EQ(row->get_name(), StringName("4")) << "the list finds a row by its node name";

    // The flag is the icon's own visibility, not its visibility in the tree.
    row->set_visible(false);
    EXPECT_TRUE(row->is_lobby_owner());
    widget<TextureRect>(LobbyPlayer::LOBBY_OWNER_IMAGE_NAME)->set_visible(false);
    EXPECT_FALSE(row->is_lobby_owner());
}

// Setting ready changes the status label text and colour at once. The button text keeps its old
// value until update_ready_button_text is called.
TEST_F(LobbyPlayerTest, ReadyChangesTheStatusWhileTheButtonTextWaitsForItsUpdate) {
    ASSERT_NE(add_row(), nullptr);
    const String button_text = ready_button()->get_text();

    row->set_is_ready(true);
    EXPECT_TRUE(row->is_ready());
    EXPECT_EQ(status_label()->get_text(), String("Ready"));
    EXPECT_EQ(status_label()->get_theme_color("font_color"), GDColours::GREEN);
    // Unchanged: set_is_ready alone does not touch the button.
    EXPECT_EQ(ready_button()->get_text(), button_text);
    row->update_ready_button_text();
    // While the player is ready, the button offers the opposite action.
    EXPECT_EQ(ready_button()->get_text(), String("Not ready"));

    // toggle_ready returns the row, so the button update can be chained after it. Here it flips
    // true to false.
    row->toggle_ready()->update_ready_button_text();
    EXPECT_FALSE(row->is_ready());
    EXPECT_EQ(status_label()->get_text(), String("Not ready"));
    EXPECT_EQ(status_label()->get_theme_color("font_color"), GDColours::RED);
    // The spaces are part of the expected text; a comparison without them would fail.
    EXPECT_EQ(ready_button()->get_text(), String("  Ready  "));
}

TEST_F(LobbyPlayerTest, TextFormShowsTheWidgetsValuesOnOneLine) {
    ASSERT_NE(add_row(), nullptr);
    // The id is changed to 7 here, so the text form shows 7 rather than the fixture's 4.
    row->set_player_id(7)->set_player_name("Ana")->set_player_level(1)->set_character_id(2)->set_is_ready(true);
    constexpr const char *EXPECTED = "LobbyPlayer{player_id=7, name='Ana', level=1, character_id=2, is_ready=true, "
                                     "is_lobby_owner=false, status='Ready'}";

    std::ostringstream out;
    out << *row;
    EXPECT_EQ(out.str(), EXPECTED);
    // fmt formatting must give exactly the same text as the stream operator.
    EXPECT_EQ(fmt::format("{}", *row), EXPECTED);

    // A level label that is no number reads as 1 here too, logged.
    level_label()->set_text("x");
    row->set_is_lobby_owner(true);
    std::ostringstream owner;
    owner << *row;
    EXPECT_NE(owner.str().find("level=1, "), std::string::npos) << owner.str();
    EXPECT_NE(owner.str().find("is_lobby_owner=true"), std::string::npos) << owner.str();
    // Exactly one error, so the stream output reads the level a single time.
    EXPECT_EQ(engine.count_log_messages("Failed to convert the player level string 'x' to int", "ERROR"), 1U);
}

// --- The slider's starting value from the user settings -------------------------------------------

struct BoostCase {
    const char *name;
    // No value: no settings node.
    std::optional<bool> voice_chat_enabled;
    // Whether the row belongs to the local player; it is passed to set_local_authority.
    bool local;
    // The boost stored in the settings. It is used only when voice chat is on and the row is
    // local.
    double saved_boost;
    // The slider value expected after set_default_boost_slider_value.
    double slider_value;
    // Signals are emitted only when the value differs from the scene's 1, so cases that end at 1.0
    // expect none.
    std::vector<std::string> signals;
};

void PrintTo(const BoostCase &row, std::ostream *out) {
    *out << row.name;
}

class LobbyPlayerBoostTest : public LobbyPlayerTest, public ::testing::WithParamInterface<BoostCase> {};

// A new value reaches the lobby as a volume change, like a user's move; the scene starts at 1.
TEST_P(LobbyPlayerBoostTest, StartingVolumeFollowsTheSettings) {
    const BoostCase &param = GetParam();
    // With no value, the settings are never booted, which covers the row with no settings node.
    if (param.voice_chat_enabled.has_value()) {
        boot_with_settings(*param.voice_chat_enabled, param.saved_boost);
    }
    ASSERT_NE(add_row(), nullptr);
    // The starting value each case is compared against.
    ASSERT_DOUBLE_EQ(slider()->get_value(), 1.0);

    // Local authority must be set before the default is applied, since the result depends on it.
    row->set_local_authority(param.local)->set_default_boost_slider_value();

    EXPECT_DOUBLE_EQ(slider()->get_value(), param.slider_value);
    EXPECT_EQ(signals.lines, param.signals);
}

// With voice chat off, both local and remote rows drop to 0. With it on, only the local row takes
// the saved boost; the others stay at 1.
INSTANTIATE_TEST_SUITE_P(
    Settings, LobbyPlayerBoostTest,
    ::testing::Values(BoostCase{"no_settings_node_leaves_the_slider", std::nullopt, true, 2.0, 1.0, {}},
                      BoostCase{"voice_off_silences_the_own_row", false, true, 2.0, 0.0, {"mic_volume_changed(4, 0)"}},
                      BoostCase{"voice_off_silences_other_rows", false, false, 2.0, 0.0, {"mic_volume_changed(4, 0)"}},
                      BoostCase{
                          "voice_on_own_row_takes_the_saved_boost", true, true, 2.0, 2.0, {"mic_volume_changed(4, 2)"}},
                      BoostCase{"voice_on_other_rows_start_at_one", true, false, 2.0, 1.0, {}},
                      // The slider's step rounds a boost saved by another widget.
                      BoostCase{"saved_boost_rounds_to_the_step", true, true, 0.8, 1.0, {}}),
    row_name<BoostCase>);

// --- Pictures -----------------------------------------------------------------------------------

struct MicCase {
    const char *name;
    // A slider value of 0 shows the disabled icon whatever the speaking state.
    double slider_value;
    bool speaking;
    const char *icon;
};

void PrintTo(const MicCase &row, std::ostream *out) {
    *out << row.name;
}

class LobbyPlayerMicTest : public LobbyPlayerTest, public ::testing::WithParamInterface<MicCase> {};

TEST_P(LobbyPlayerMicTest, IconFollowsTheSpeakingStateUnlessTheVolumeIsZero) {
    const MicCase &param = GetParam();
    ASSERT_NE(add_row(), nullptr);
    // The boost is applied before the speaking state, and the icon is checked only after the
    // loading frames that follow.
    row->boost_slider_value(param.slider_value)->set_is_speaking(param.speaking);

    // Icons load in the background, so the test waits until the wanted one shows rather than
    // checking it at once.
    ASSERT_TRUE(run_until([&] { return shown_path(mic_image()) == param.icon; }))
        << "shows " << shown_path(mic_image());
    // Two more image updates must keep the same icon and log no errors.
    engine.iterations(2 * PERIOD);
    EXPECT_EQ(shown_path(mic_image()), param.icon);
    EXPECT_EQ(engine.count_log_messages("", "ERROR"), 0U);
}

INSTANTIATE_TEST_SUITE_P(States, LobbyPlayerMicTest,
                         ::testing::Values(MicCase{"idle", 1.0, false, LobbyPlayer::MIC_IDLE_IMAGE},
                                           MicCase{"speaking", 1.0, true, LobbyPlayer::MIC_ACTIVE_IMAGE},
                                           MicCase{"silenced", 0.0, false, LobbyPlayer::MIC_DISABLED_IMAGE},
                                           MicCase{"silenced_while_speaking", 0.0, true,
                                                   LobbyPlayer::MIC_DISABLED_IMAGE}),
                         row_name<MicCase>);

TEST_F(LobbyPlayerTest, MicrophoneImageOfAnUnknownStateIsTheIdleOne) {
    // 7 is cast to the enum as a value outside its named states, so the fallback returns the idle
    // image.
    EXPECT_EQ(LobbyPlayer::get_microphone_image(static_cast<LobbyPlayer::MicrophoneState>(7)),
              LobbyPlayer::MIC_IDLE_IMAGE);
}

// A wanted icon is asked for once however many updates pass before it arrives, so no request
// is left behind once the icon shows.
TEST_F(LobbyPlayerTest, IconStillLoadingIsRequestedOnceAndCollected) {
    // The loader keeps the active icon pending until it is released, so that several image updates
    // pass while it is still loading.
    ThreadedLoadControl::hold(LobbyPlayer::MIC_ACTIVE_IMAGE);
    ASSERT_NE(add_row(), nullptr);
    row->set_is_speaking(true);
    // Four periods give four image updates while the load is held.
    engine.iterations(4 * PERIOD);
    EXPECT_EQ(shown_path(mic_image()), LobbyPlayer::MIC_IDLE_IMAGE) << "the old icon stays while loading";

    ThreadedLoadControl::release(LobbyPlayer::MIC_ACTIVE_IMAGE);
    ASSERT_TRUE(run_until([&] { return shown_path(mic_image()) == LobbyPlayer::MIC_ACTIVE_IMAGE; }));
    // INVALID_RESOURCE means the loader no longer knows the path, so the finished request was
    // collected and none is left behind.
    EXPECT_EQ(ResourceLoader::get_singleton()->load_threaded_get_status(LobbyPlayer::MIC_ACTIVE_IMAGE),
              ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    EXPECT_EQ(engine.count_log_messages("", "ERROR"), 0U);
}

TEST_F(LobbyPlayerTest, NewCharacterShowsItsAvatarOnceLoaded) {
    ASSERT_NE(add_row(), nullptr);
    // The scene starts with character 0's picture.
    ASSERT_EQ(shown_path(avatar()), LobbyPlayer::get_avatar_image(0));

    row->set_character_id(3);
    // The picture still shows character 0 right after the setter, so the new one arrives only
    // through a later image update.
    EXPECT_EQ(shown_path(avatar()), LobbyPlayer::get_avatar_image(0)) << "no synchronous load";
    ASSERT_TRUE(run_until([&] { return shown_path(avatar()) == LobbyPlayer::get_avatar_image(3); }));

    // Changed back and forth before the next update: the last one shows.
    row->set_character_id(4)->set_character_id(1);
    // Only the last id set before the update matters; picture 4 never shows.
    ASSERT_TRUE(run_until([&] { return shown_path(avatar()) == LobbyPlayer::get_avatar_image(1); }));
    // Two more updates must keep picture 1 and must not switch to a late-finishing load.
    engine.iterations(2 * PERIOD);
    EXPECT_EQ(shown_path(avatar()), LobbyPlayer::get_avatar_image(1));
    EXPECT_EQ(engine.count_log_messages("", "ERROR"), 0U);
}

// A change undone before the next update leaves no load behind that nothing would collect.
TEST_F(LobbyPlayerTest, CharacterChangedBackBeforeTheUpdateLeavesNoLoadBehind) {
    ASSERT_NE(add_row(), nullptr);
    const std::string first = LobbyPlayer::get_avatar_image(0);
    const std::string second = LobbyPlayer::get_avatar_image(1);

    // Both changes happen before any update runs, so the row ends where it started.
    row->set_character_id(1)->set_character_id(0);
    engine.iterations(2 * PERIOD);
    EXPECT_EQ(shown_path(avatar()), first);
    // Picture 0 was never requested, so the loader knows nothing of it.
    EXPECT_EQ(ResourceLoader::get_singleton()->load_threaded_get_status(first.c_str()),
              ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);

    // The load still pending for the other picture serves its next turn.
    row->set_character_id(1);
    ASSERT_TRUE(run_until([&] { return shown_path(avatar()) == second; }));
    // Once picture 1 shows, its request has also been collected.
    EXPECT_EQ(ResourceLoader::get_singleton()->load_threaded_get_status(second.c_str()),
              ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    EXPECT_EQ(engine.count_log_messages("", "ERROR"), 0U);
}

// The avatar keeps its picture and the failure is logged on each image update, never between.
TEST_F(LobbyPlayerTest, AvatarThatFailsToLoadIsLoggedOnEveryUpdate) {
    // The loader reports this picture's load as failed.
    ThreadedLoadControl::make_fail(LobbyPlayer::get_avatar_image(2).c_str());
    ASSERT_NE(add_row(), nullptr);
    row->set_character_id(2);
    const std::string error = "Failed to load resource: res://images/avatars/2.png. Status: THREAD_LOAD_FAILED";

    // Frames run until the first failure is logged, then the count is taken as the base.
    ASSERT_TRUE(run_until([&] { return engine.count_log_messages(error, "ERROR") > 0; }));
    const std::size_t first = engine.count_log_messages(error, "ERROR");
    engine.iterations(2 * PERIOD);
    // Two periods add exactly two lines, one per image update.
    EXPECT_EQ(engine.count_log_messages(error, "ERROR"), first + 2);
    // A failed load keeps the previous picture, character 0's.
    EXPECT_EQ(shown_path(avatar()), LobbyPlayer::get_avatar_image(0));
}

// Nothing asked for the first character's picture: a scene showing another one cannot get it.
TEST_F(LobbyPlayerTest, FirstCharacterWithAnotherSceneAvatarLogsThatNothingWasRequested) {
    ASSERT_NE(add_row(), nullptr);
    // A synchronous load puts picture 5 on the avatar while the character id stays 0.
    avatar()->set_texture(ResourceLoader::get_singleton()->load(LobbyPlayer::get_avatar_image(5).c_str()));
    const std::string error =
        "Failed to load resource: res://images/avatars/0.png. Status: THREAD_LOAD_INVALID_RESOURCE";

    engine.iterations(2 * PERIOD);
    // Two updates each look for picture 0's load, find no request and log once. Picture 5 stays
    // shown.
    EXPECT_EQ(engine.count_log_messages(error, "ERROR"), 2U);
    EXPECT_EQ(shown_path(avatar()), LobbyPlayer::get_avatar_image(5));
}

} // namespace
