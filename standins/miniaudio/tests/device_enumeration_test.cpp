/*
 * Tests of device enumeration and back-end choice against a private PulseAudio server.
 * DeviceEnumerationTest starts the server through the fixture with one or two null sinks, then
 * checks default flags, the layout of the device lists, stable ids, and that a server which has
 * ended is no longer served. BackendFallbackTest points PULSE_SERVER at a socket that cannot
 * exist, so it can check the fallback to ALSA and the refusal of named back-ends that cannot
 * serve.
 */
#include "audio_device_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using miniaudio_test::AudioDeviceFixture;
using miniaudio_test::ci_sink;
using miniaudio_test::NullSink;
using miniaudio_test::second_ci_sink;

// ma_device_init needs a data callback; this one does nothing.
void ignore_data(ma_device *, void *, const void *, ma_uint32) {}

class DeviceEnumerationTest : public ::testing::Test, protected AudioDeviceFixture {
protected:
    // TearDown also runs after failed assertions, so the context and server are released in every
    // case.
    void TearDown() override { stop_audio(); }
};

TEST_F(DeviceEnumerationTest, TheServersSinkAndItsMonitorAreListedAsDefaults) {
    ASSERT_NO_FATAL_FAILURE(start_audio());
    // With the server answering, the default order tries PulseAudio first.
    EXPECT_EQ(context_.backend, ma_backend_pulseaudio);

    const std::optional<ma_device_info> sink = find_device(ma_device_type_playback, ci_sink.playback_device_name());
    const std::optional<ma_device_info> monitor = find_device(ma_device_type_capture, ci_sink.capture_device_name());

    ASSERT_TRUE(sink.has_value());
    ASSERT_TRUE(monitor.has_value());
    EXPECT_TRUE(sink->isDefault);
    EXPECT_TRUE(monitor->isDefault);
    EXPECT_EQ(sink->id.type, ma_device_type_playback);
    EXPECT_EQ(monitor->id.type, ma_device_type_capture);
    // A device's id carries its listed name, so an id is identified by that name together with its
    // direction.
    EXPECT_STREQ(sink->id.name, sink->name);
    EXPECT_STREQ(monitor->id.name, monitor->name);
}

TEST_F(DeviceEnumerationTest, OnlyTheFirstOfTwoSinksIsTheDefault) {
    ASSERT_NO_FATAL_FAILURE(start_audio({ci_sink, second_ci_sink}));

    for (const NullSink &sink : {ci_sink, second_ci_sink}) {
        // The first sink given to the server is the one expected to be the default.
        const bool first = sink.name == ci_sink.name;
        const std::optional<ma_device_info> playback =
            find_device(ma_device_type_playback, sink.playback_device_name());
        const std::optional<ma_device_info> capture = find_device(ma_device_type_capture, sink.capture_device_name());
        ASSERT_TRUE(playback.has_value()) << sink.name;
        ASSERT_TRUE(capture.has_value()) << sink.name;
        // isDefault is an ma_bool32, so it is compared with MA_TRUE and MA_FALSE rather than with
        // a bool.
        EXPECT_EQ(playback->isDefault, first ? MA_TRUE : MA_FALSE) << sink.name;
        EXPECT_EQ(capture->isDefault, first ? MA_TRUE : MA_FALSE) << sink.name;
    }
}

// The library keeps ids across enumerations and compares them to find "the same device".
TEST_F(DeviceEnumerationTest, IdsStayTheSameAcrossEnumerations) {
    ASSERT_NO_FATAL_FAILURE(start_audio({ci_sink, second_ci_sink}));

    // Each find_device call enumerates anew, so before and after come from two separate
    // enumerations.
    const std::optional<ma_device_info> before =
        find_device(ma_device_type_playback, second_ci_sink.playback_device_name());
    const std::optional<ma_device_info> after =
        find_device(ma_device_type_playback, second_ci_sink.playback_device_name());
    const std::optional<ma_device_info> other = find_device(ma_device_type_playback, ci_sink.playback_device_name());

    ASSERT_TRUE(before && after && other);
    EXPECT_TRUE(ma_device_id_equal(&before->id, &after->id));
    EXPECT_FALSE(ma_device_id_equal(&before->id, &other->id));
}

TEST_F(DeviceEnumerationTest, TheContextKeepsTheListsPlaybackFirst) {
    ASSERT_NO_FATAL_FAILURE(start_audio());
    ma_device_info *playback = nullptr;
    ma_device_info *capture = nullptr;
    ma_uint32 playback_count = 0;
    ma_uint32 capture_count = 0;

    ASSERT_EQ(ma_context_get_devices(&context_, &playback, &playback_count, &capture, &capture_count), MA_SUCCESS);

    ASSERT_GE(playback_count, 1u);
    ASSERT_GE(capture_count, 1u);
    // Both lists point into one array held by the context: playback entries first, then capture
    // entries. For example, with 2 playback devices the capture list starts at pDeviceInfos + 2.
    EXPECT_EQ(context_.playbackDeviceInfoCount, playback_count);
    EXPECT_EQ(context_.captureDeviceInfoCount, capture_count);
    EXPECT_EQ(playback, context_.pDeviceInfos);
    EXPECT_EQ(capture, context_.pDeviceInfos + playback_count);
    for (ma_uint32 index = 0; index < playback_count; ++index) {
        EXPECT_EQ(playback[index].id.type, ma_device_type_playback) << playback[index].name;
    }
    for (ma_uint32 index = 0; index < capture_count; ++index) {
        EXPECT_EQ(capture[index].id.type, ma_device_type_capture) << capture[index].name;
    }
}

TEST_F(DeviceEnumerationTest, EveryOutputOfTheEnumerationIsOptional) {
    ASSERT_NO_FATAL_FAILURE(start_audio());
    ma_uint32 capture_count = 0;

    // With every output null, the enumeration still runs and succeeds.
    EXPECT_EQ(ma_context_get_devices(&context_, nullptr, nullptr, nullptr, nullptr), MA_SUCCESS);
    EXPECT_EQ(ma_context_get_devices(&context_, nullptr, nullptr, nullptr, &capture_count), MA_SUCCESS);
    // A lone capture count matches the count the context stored.
    EXPECT_EQ(capture_count, context_.captureDeviceInfoCount);
}

// RtAudio alone would go on listing the devices of a server that has ended.
TEST_F(DeviceEnumerationTest, AServerThatHasEndedLeavesNoBackend) {
    ASSERT_NO_FATAL_FAILURE(start_audio());
    ASSERT_TRUE(find_device(ma_device_type_playback, ci_sink.playback_device_name()).has_value());
    // The address is saved before the server is reset, so that PULSE_SERVER can name that server's
    // address after it has ended.
    const std::string address = server_->address();

    // The server ends while context_ is still initialised on PulseAudio.
    server_.reset();
    ::setenv("PULSE_SERVER", address.c_str(), 1);
    ma_uint32 count = 0;
    ma_device_config config = miniaudio_test::voice_config(ma_device_type_playback, nullptr, &ignore_data, nullptr);
    ma_device device;

    // Both listing and opening report MA_NO_BACKEND instead of using RtAudio's stale device list.
    EXPECT_EQ(ma_context_get_devices(&context_, nullptr, &count, nullptr, nullptr), MA_NO_BACKEND);
    EXPECT_EQ(ma_device_init(&context_, &config, &device), MA_NO_BACKEND);
    ::unsetenv("PULSE_SERVER");
}

// Without a reachable PulseAudio server the defaults fall back to ALSA; asking for PulseAudio
// alone, or for a back-end that is not built, finds no back-end.
class BackendFallbackTest : public ::testing::Test {
protected:
    // No server can answer at this path. The variable is removed in TearDown, so other tests reach
    // their own server.
    void SetUp() override { ::setenv("PULSE_SERVER", "unix:/nonexistent/quillmoor-test/native", 1); }
    void TearDown() override { ::unsetenv("PULSE_SERVER"); }
};

TEST_F(BackendFallbackTest, DefaultsFallBackToAlsaWithoutAPulseAudioServer) {
    ma_context context;
    ASSERT_EQ(ma_context_init(nullptr, 0, nullptr, &context), MA_SUCCESS);
    // ALSA comes second in the default order and is usable whenever it is compiled in.
    EXPECT_EQ(context.backend, ma_backend_alsa);
    EXPECT_EQ(ma_context_uninit(&context), MA_SUCCESS);
}

TEST_F(BackendFallbackTest, NamedBackendsThatCannotServeGiveNoBackend) {
    const ma_backend unreachable[] = {ma_backend_pulseaudio};
    const ma_backend not_built[] = {ma_backend_wasapi, ma_backend_null};
    ma_context context;

    // A named list is tried on its own, without falling back to the defaults: an unreachable
    // PulseAudio gives MA_NO_BACKEND, not ALSA.
    EXPECT_EQ(ma_context_init(unreachable, 1, nullptr, &context), MA_NO_BACKEND);
    // Neither of these back-ends has an RtAudio API here, so neither can be chosen.
    EXPECT_EQ(ma_context_init(not_built, 2, nullptr, &context), MA_NO_BACKEND);
}

} // namespace
