/*
 * Checks the audio library's waveform generator without any device. It covers each waveform type
 * at quarter-period steps, the frequency and peak of a signed 16-bit tone, phase continuity across
 * reads and skips, and identical channels. It also covers full-scale and clipped integer output,
 * and the refusal of bad configurations and null arguments. make_waveform and read_frames wrap
 * initialisation and reading in non-fatal checks, so a failed call is reported while the test goes
 * on with what came back.
 */
#include "tone_analysis.hpp"

#include <miniaudio.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using miniaudio_test::peak_of;
using miniaudio_test::zero_crossing_frequency;

// Uses EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
// a value.
ma_waveform make_waveform(ma_format format, ma_uint32 channels, ma_waveform_type type, double amplitude,
                          double frequency, ma_uint32 sample_rate = 48000) {
    const ma_waveform_config config =
        ma_waveform_config_init(format, channels, sample_rate, type, amplitude, frequency);
    ma_waveform waveform;
    EXPECT_EQ(ma_waveform_init(&config, &waveform), MA_SUCCESS);
    return waveform;
}

template <typename Sample> std::vector<Sample> read_frames(ma_waveform &waveform, ma_uint64 frames) {
    // Samples are interleaved, one per channel per frame, so the size is frames × channels.
    std::vector<Sample> samples(frames * waveform.config.channels);
    ma_uint64 read = 0;
    EXPECT_EQ(ma_waveform_read_pcm_frames(&waveform, samples.data(), frames, &read), MA_SUCCESS);
    // A short read would leave the tail of the vector at zero.
    EXPECT_EQ(read, frames);
    return samples;
}

// With the frequency at a quarter of the sample rate, four frames walk through one period at
// the phases 0, 1/4, 1/2 and 3/4.
struct QuarterPhases {
    ma_waveform_type type;
    const char *name;
    std::vector<float> expected; // at amplitude 1
};

void PrintTo(const QuarterPhases &shape, std::ostream *out) {
    *out << shape.name;
}

class WaveformShapeTest : public ::testing::TestWithParam<QuarterPhases> {};

TEST_P(WaveformShapeTest, FollowsTheShapeScaledByTheAmplitude) {
    const QuarterPhases &shape = GetParam();
    constexpr double amplitude = 0.5;
    // 12000 Hz at 48000 Hz is a quarter of the rate, so the eight frames cover two periods and
    // index % 4 picks the phase.
    ma_waveform waveform = make_waveform(ma_format_f32, 1, shape.type, amplitude, 12000.0);

    const std::vector<float> samples = read_frames<float>(waveform, 8);

    for (std::size_t index = 0; index < samples.size(); ++index) {
        EXPECT_NEAR(samples[index], amplitude * shape.expected[index % 4], 1e-6) << "frame " << index;
    }
}

// The generator names each instance after its name field, so a failure reads as, for example,
// Shapes/WaveformShapeTest.FollowsTheShapeScaledByTheAmplitude/sine.
INSTANTIATE_TEST_SUITE_P(
    Shapes, WaveformShapeTest,
    ::testing::Values(QuarterPhases{ma_waveform_type_sine, "sine", {0.0f, 1.0f, 0.0f, -1.0f}},
                      QuarterPhases{ma_waveform_type_square, "square", {1.0f, 1.0f, -1.0f, -1.0f}},
                      QuarterPhases{ma_waveform_type_triangle, "triangle", {-1.0f, 0.0f, 1.0f, 0.0f}},
                      QuarterPhases{ma_waveform_type_sawtooth, "sawtooth", {-1.0f, -0.5f, 0.0f, 0.5f}}),
    [](const auto &named) { return std::string(named.param.name); });

TEST(WaveformTest, TestToneHasItsFrequencyAndPeakInSigned16Bit) {
    ma_waveform tone = make_waveform(ma_format_s16, 1, ma_waveform_type_sine, 0.2, 220.0);

    const std::vector<int16_t> second = read_frames<int16_t>(tone, 48000);

    // Example: 0.2 × 32767 = 6553.4, which the test expects as the peak.
    EXPECT_EQ(peak_of(second), 6553);
    const std::optional<double> frequency = zero_crossing_frequency(second, 48000.0);
    ASSERT_TRUE(frequency.has_value());
    // One second holds 220 periods, so the average over all crossings lands within 0.1 Hz.
    EXPECT_NEAR(*frequency, 220.0, 0.1);
}

// A device callback reads one period at a time: the phase carries over between reads.
TEST(WaveformTest, ReadsInPeriodsContinueWhereTheLastEnded) {
    ma_waveform whole = make_waveform(ma_format_s16, 1, ma_waveform_type_sine, 0.2, 220.0);
    ma_waveform in_periods = make_waveform(ma_format_s16, 1, ma_waveform_type_sine, 0.2, 220.0);

    // 960 frames is one 20 ms period at 48000 Hz, the period size the support classes give their
    // devices.
    const std::vector<int16_t> expected = read_frames<int16_t>(whole, 960 * 5);
    std::vector<int16_t> pieces;
    for (int period = 0; period < 5; ++period) {
        const std::vector<int16_t> piece = read_frames<int16_t>(in_periods, 960);
        pieces.insert(pieces.end(), piece.begin(), piece.end());
    }

    // Exact equality: reading in pieces must not shift the phase by even one sample.
    EXPECT_EQ(pieces, expected);
}

TEST(WaveformTest, ReadingWithoutOutputOnlyAdvancesThePhase) {
    ma_waveform continuous = make_waveform(ma_format_f32, 1, ma_waveform_type_sine, 1.0, 440.0);
    ma_waveform skipping = make_waveform(ma_format_f32, 1, ma_waveform_type_sine, 1.0, 440.0);

    const std::vector<float> expected = read_frames<float>(continuous, 101);
    ma_uint64 skipped = 0;
    // With a null output buffer, the read still advances the phase by the 100 frames it would have
    // written.
    ASSERT_EQ(ma_waveform_read_pcm_frames(&skipping, nullptr, 100, &skipped), MA_SUCCESS);
    const std::vector<float> after_skip = read_frames<float>(skipping, 1);

    EXPECT_EQ(skipped, 100u);
    // The first frame after the skip must match frame 100 of the continuous read, the last of its
    // 101.
    EXPECT_NEAR(after_skip.front(), expected.back(), 1e-6);
}

TEST(WaveformTest, EveryChannelOfAFrameCarriesTheSameValue) {
    ma_waveform waveform = make_waveform(ma_format_s16, 3, ma_waveform_type_sine, 0.7, 1000.0);

    const std::vector<int16_t> samples = read_frames<int16_t>(waveform, 100);

    for (std::size_t frame = 0; frame < 100; ++frame) {
        EXPECT_EQ(samples[frame * 3], samples[frame * 3 + 1]) << "frame " << frame;
        EXPECT_EQ(samples[frame * 3], samples[frame * 3 + 2]) << "frame " << frame;
    }
}

// Full scale both ways with a square wave; an amplitude above 1 clips instead of wrapping.
TEST(WaveformTest, IntegerFormatsReachFullScaleAndClip) {
    // At 12000 Hz a square wave gives high, high, low, low over four frames, as in the square
    // shape above.
    ma_waveform u8 = make_waveform(ma_format_u8, 1, ma_waveform_type_square, 1.5, 12000.0);
    ma_waveform s16 = make_waveform(ma_format_s16, 1, ma_waveform_type_square, 1.5, 12000.0);
    ma_waveform s32 = make_waveform(ma_format_s32, 1, ma_waveform_type_square, 1.5, 12000.0);

    // The low value of u8 is 1, not 0, just as the signed formats stop at -32767 and -2147483647,
    // one short of their minimum.
    EXPECT_EQ(read_frames<uint8_t>(u8, 4), (std::vector<uint8_t>{255, 255, 1, 1}));
    EXPECT_EQ(read_frames<int16_t>(s16, 4), (std::vector<int16_t>{32767, 32767, -32767, -32767}));
    EXPECT_EQ(read_frames<int32_t>(s32, 4), (std::vector<int32_t>{2147483647, 2147483647, -2147483647, -2147483647}));
}

struct RefusedWaveform {
    const char *name;
    ma_waveform_config config;
    ma_result expected;
};

void PrintTo(const RefusedWaveform &refused, std::ostream *out) {
    *out << refused.name;
}

class WaveformRefusalTest : public ::testing::TestWithParam<RefusedWaveform> {};

TEST_P(WaveformRefusalTest, RefusesTheConfigAndCannotBeRead) {
    ma_waveform waveform;
    EXPECT_EQ(ma_waveform_init(&GetParam().config, &waveform), GetParam().expected);

    int16_t sample = 0;
    // Starts at 1, so the check below shows that the failed read set it to 0.
    ma_uint64 read = 1;
    EXPECT_EQ(ma_waveform_read_pcm_frames(&waveform, &sample, 1, &read), MA_INVALID_ARGS);
    EXPECT_EQ(read, 0u);
}

// Zero channels and zero sample rate are refused as invalid arguments; packed 24-bit samples are
// refused as an unsupported format.
INSTANTIATE_TEST_SUITE_P(
    Configs, WaveformRefusalTest,
    ::testing::Values(RefusedWaveform{"no_channels",
                                      ma_waveform_config_init(ma_format_s16, 0, 48000, ma_waveform_type_sine, 0.2, 220),
                                      MA_INVALID_ARGS},
                      RefusedWaveform{"no_sample_rate",
                                      ma_waveform_config_init(ma_format_s16, 1, 0, ma_waveform_type_sine, 0.2, 220),
                                      MA_INVALID_ARGS},
                      RefusedWaveform{"packed_24_bit",
                                      ma_waveform_config_init(ma_format_s24, 1, 48000, ma_waveform_type_sine, 0.2, 220),
                                      MA_FORMAT_NOT_SUPPORTED}),
    [](const auto &named) { return std::string(named.param.name); });

TEST(WaveformTest, NullArgumentsAreRefused) {
    const ma_waveform_config config = ma_waveform_config_init(ma_format_s16, 1, 48000, ma_waveform_type_sine, 0.2, 220);
    ma_waveform waveform;
    // Each call passes exactly one null pointer, so the refusal can only come from that pointer.
    EXPECT_EQ(ma_waveform_init(nullptr, &waveform), MA_INVALID_ARGS);
    EXPECT_EQ(ma_waveform_init(&config, nullptr), MA_INVALID_ARGS);
    EXPECT_EQ(ma_waveform_read_pcm_frames(nullptr, nullptr, 1, nullptr), MA_INVALID_ARGS);
}

} // namespace
