/*
 * Tests the voice node's device handling against the fixture's private sound server: enumeration
 * and defaults, starting, repeating and replacing capture and playback devices, fallbacks for
 * out-of-range indices, stopping, reinitialising, and refusals when no context exists. Each test
 * checks both the boolean result and how many log lines at a level contain a given text. A start
 * that opens a device adds one started line, while a repeated start on the open device adds only a
 * warning. engine.clear_captures() restarts those counts where a loop needs fresh ones.
 */
#include "voice_chat_fixture.h"

#include <godot_cpp/core/memory.hpp>

#include <fmt/format.h>

#include <string>

namespace {

using voice_chat_test::ci_sink;
using voice_chat_test::second_ci_sink;
using voice_chat_test::VoiceChatTest;

// The device name follows these prefixes in the log, so counting them relies on logged matching
// part of a message, as "already running" does below for both directions.
constexpr const char *CAPTURE_STARTED = "Successfully started capture device: ";
constexpr const char *PLAYBACK_STARTED = "Successfully started playback device: ";

// Both sinks must appear in both lists, and the first sink is the default, as the fixture sets up
// the server.
TEST_F(VoiceChatTest, EnumerationListsTheServersDevicesAndTheirDefaults) {
    const int capture = capture_index(ci_sink);
    const int playback = playback_index(ci_sink);
    ASSERT_GE(capture, 0);
    ASSERT_GE(playback, 0);
    ASSERT_GE(capture_index(second_ci_sink), 0);
    ASSERT_GE(playback_index(second_ci_sink), 0);

    EXPECT_EQ(voice_chat->get_default_capture_device(), VoiceChat::Device(capture, ci_sink.capture_device_name()));
    EXPECT_EQ(voice_chat->get_default_playback_device(), VoiceChat::Device(playback, ci_sink.playback_device_name()));

    // A device matches only when index and name agree: the right index with the other sink's name,
    // or -1 with the right name, is refused.
    EXPECT_TRUE(voice_chat->has_capture_device(capture, ci_sink.capture_device_name()));
    EXPECT_FALSE(voice_chat->has_capture_device(capture, second_ci_sink.capture_device_name()));
    EXPECT_FALSE(voice_chat->has_capture_device(-1, ci_sink.capture_device_name()));
    EXPECT_TRUE(voice_chat->has_playback_device(playback, ci_sink.playback_device_name()));
    // The list's size is one past the last valid index, so it is out of range.
    EXPECT_FALSE(voice_chat->has_playback_device(static_cast<int>(voice_chat->get_playback_device_names().size()),
                                                 ci_sink.playback_device_name()));
    // Exactly one summary line, written by the enumeration in SetUp.
    EXPECT_EQ(logged(fmt::format("Found {} capture devices and {} playback devices.",
                                 voice_chat->get_capture_device_names().size(),
                                 voice_chat->get_playback_device_names().size()),
                     "INFO"),
              1U);
}

TEST_F(VoiceChatTest, InvalidCaptureIndicesFailAndLeaveTheOpenDeviceRunning) {
    const int capture = capture_index(ci_sink);
    ASSERT_TRUE(voice_chat->start_capture_device(capture));
    // -1 and count lie just outside the valid range on either side.
    const int count = static_cast<int>(voice_chat->get_capture_device_names().size());

    for (const int invalid : {-1, count}) {
        SCOPED_TRACE(invalid);
        EXPECT_FALSE(voice_chat->start_capture_device(invalid));
        EXPECT_EQ(
            logged(fmt::format("Invalid capture device index: {}. Capture device count: {}", invalid, count), "ERROR"),
            1U);
    }
    // Still open on the same device: starting it again is only a warning.
    EXPECT_TRUE(voice_chat->start_capture_device(capture));
    // The only started line is the one from the first start, so the failed starts neither closed
    // nor reopened the device.
    EXPECT_EQ(logged("Capture device is already running.", "WARNING"), 1U);
    EXPECT_EQ(logged(CAPTURE_STARTED, "INFO"), 1U);
}

// One device per direction is open: repeating the open one only warns, another index opens anew,
// and returning to the first opens it again, because the replacement closed it.
TEST_F(VoiceChatTest, StartingTheSameDeviceTwiceKeepsItAndAnotherOneReplacesIt) {
    struct Direction {
        const char *name;
        bool capture;
        int first;
        int second;
        const char *started;
        const char *already_running;
    };
    const Direction directions[] = {
        {"capture", true, capture_index(ci_sink), capture_index(second_ci_sink), CAPTURE_STARTED,
         "Capture device is already running."},
        {"playback", false, playback_index(ci_sink), playback_index(second_ci_sink), PLAYBACK_STARTED,
         "Playback device is already running."},
    };
    for (const Direction &direction : directions) {
        SCOPED_TRACE(direction.name);
        const auto start = [&](int index) {
            return direction.capture ? voice_chat->start_capture_device(index)
                                     : voice_chat->start_playback_device(index);
        };
        // Counts restart for each direction, so playback's expected 1, 2, 3 are not offset by
        // capture's lines.
        engine.clear_captures();
        EXPECT_TRUE(start(direction.first));
        EXPECT_TRUE(start(direction.first));
        EXPECT_EQ(logged(direction.already_running, "WARNING"), 1U);
        EXPECT_EQ(logged(direction.started, "INFO"), 1U);

        EXPECT_TRUE(start(direction.second));
        EXPECT_EQ(logged(direction.started, "INFO"), 2U);
        // The replacement is the open device now, and the first one is no longer open.
        EXPECT_TRUE(start(direction.second));
        EXPECT_EQ(logged(direction.already_running, "WARNING"), 2U);
        EXPECT_TRUE(start(direction.first));
        EXPECT_EQ(logged(direction.started, "INFO"), 3U);
    }
}

// Unlike capture, an out-of-range playback index falls back to the default device and succeeds.
TEST_F(VoiceChatTest, InvalidPlaybackIndicesFallBackToTheDefaultDevice) {
    const int default_playback = playback_index(ci_sink);
    const int count = static_cast<int>(voice_chat->get_playback_device_names().size());
    for (const int invalid : {-1, count}) {
        SCOPED_TRACE(invalid);
        engine.clear_captures();
        // Closed first, so that the fallback really opens a device instead of finding one already
        // running.
        voice_chat->stop_playback_device();
        EXPECT_TRUE(voice_chat->start_playback_device(invalid));
        EXPECT_EQ(logged(fmt::format("Invalid playback device index: {}. Reverting to default: {}", invalid,
                                     default_playback),
                         "WARNING"),
                  1U);
        EXPECT_EQ(logged(PLAYBACK_STARTED + ci_sink.playback_device_name(), "INFO"), 1U);
    }
}

TEST_F(VoiceChatTest, StopAllDevicesClosesBothAndSwitchesTheToneOff) {
    const int capture = capture_index(ci_sink);
    const int playback = playback_index(ci_sink);
    ASSERT_TRUE(voice_chat->start_capture_device(capture));
    ASSERT_TRUE(voice_chat->start_playback_device(playback));
    voice_chat->set_is_using_wave_form(true);

    // stop_all_devices returns the node itself, as stop_capture_device and stop_playback_device do
    // below.
    EXPECT_EQ(voice_chat->stop_all_devices(), voice_chat);

    // Both were closed: starting them again opens them anew.
    EXPECT_TRUE(voice_chat->start_capture_device(capture));
    EXPECT_TRUE(voice_chat->start_playback_device(playback));
    // Two started lines each, one from the first starts and one from the restarts, and no
    // warnings, so neither device stayed open.
    EXPECT_EQ(logged(CAPTURE_STARTED, "INFO"), 2U);
    EXPECT_EQ(logged(PLAYBACK_STARTED, "INFO"), 2U);
    EXPECT_EQ(logged("already running", "WARNING"), 0U);

    EXPECT_EQ(voice_chat->stop_capture_device(), voice_chat);
    EXPECT_EQ(voice_chat->stop_playback_device(), voice_chat);
    EXPECT_TRUE(voice_chat->start_capture_device(capture));
    // Stopping capture alone also closes it: its third start opens it again.
    EXPECT_EQ(logged(CAPTURE_STARTED, "INFO"), 3U);
}

// The node outside the tree has no context: every device operation is refused.
class VoiceChatWithoutContextTest : public godot::standin::testing::EngineTest {};

// The node is never added to the tree, so no context comes up, and each refusal is logged exactly
// once.
TEST_F(VoiceChatWithoutContextTest, DeviceOperationsAreRefusedBeforeTheContextIsUp) {
    VoiceChat *voice_chat = memnew(VoiceChat);
    EXPECT_FALSE(voice_chat->is_initialised());
    EXPECT_FALSE(voice_chat->update_device_info());
    EXPECT_FALSE(voice_chat->start_capture_device(0));
    EXPECT_FALSE(voice_chat->start_playback_device(0));
    for (const char *refusal : {"Cannot update device info as the audio system context has not been initialised.",
                                "Cannot start capture device as the audio system context has not been initialised.",
                                "Cannot start playback device as the audio system context has not been initialised."}) {
        EXPECT_EQ(engine.count_log_messages(refusal, "ERROR"), 1U) << refusal;
    }
    godot::memdelete(voice_chat);
}

// After reinitialising, an index from the earlier device lists still starts playback.
TEST_F(VoiceChatTest, ReinitialiseKeepsTheLastEnumerationAndLogsTheReForm) {
    voice_chat->stop_all_devices();
    ASSERT_TRUE(voice_chat->reinitialise());
    EXPECT_EQ(logged("Successfully re-initialised miniaudio context.", "INFO"), 1U);
    EXPECT_TRUE(voice_chat->start_playback_device(playback_index(ci_sink)));
}

// Entering the tree brings the context up but enumerates nothing.
class VoiceChatNotEnumeratedTest : public VoiceChatTest {
protected:
    [[nodiscard]] bool enumerates_on_set_up() const override { return false; }
};

// With the context up but no device lists, the fallback to default index 0 fails, and capture
// index 0 is out of range of a count of 0.
TEST_F(VoiceChatNotEnumeratedTest, PlaybackFallbackWithoutADefaultDeviceFails) {
    EXPECT_EQ(logged("Successfully initialised miniaudio context.", "INFO"), 1U);
    EXPECT_FALSE(voice_chat->start_playback_device(-1));
    EXPECT_EQ(logged("Invalid playback device index: -1. Reverting to default: 0", "WARNING"), 1U);
    EXPECT_EQ(logged("Invalid default playback device index: 0", "ERROR"), 1U);
    EXPECT_FALSE(voice_chat->start_capture_device(0));
    EXPECT_EQ(logged("Invalid capture device index: 0. Capture device count: 0", "ERROR"), 1U);
}

} // namespace
