// The capture path: boost and clamping, the capture level, frames cut across blocks and the
// routing of each frame by the audio process mode. Frames looped back are read through the
// playback mix: with the loopback voice alone and a gain of 1, the mix writes them unchanged.
#include "voice_chat/audio_process_manager.h"

#include "voice_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace {

using voice_test::FRAME;
using voice_test::Samples;

// Fixture for the capture tests: each test gets a fresh manager and helpers that feed one capture
// block and read one mixed playback block back.
class CapturePathTest : public ::testing::Test {
protected:
    // Successive calls form one stream: the manager cuts 960-sample frames from it and holds any
    // remainder for the next call.
    void capture(const Samples &block) {
        manager.process_capture_data(block.data(), static_cast<std::uint32_t>(block.size()));
    }

    // One silenced playback block after the mix.
    Samples mix(std::size_t count) {
        // The block starts at zero, so afterwards it holds only what the voices added: the
        // looped-back frames, then zeros once their queue runs out.
        Samples out(count, 0);
        manager.process_playback_data(out.data(), static_cast<std::uint32_t>(count));
        return out;
    }

    // Every test starts from a new manager, in the state checked by
    // StartsIdleWithUnitGainsAndCodecs.
    AudioProcessManager manager;
};

// IDLE means nothing is looped back or sent until a test sets a mode; the boost is 1 and no
// capture level has been measured yet.
TEST_F(CapturePathTest, StartsIdleWithUnitGainsAndCodecs) {
    EXPECT_TRUE(manager.has_opus_codecs());
    EXPECT_EQ(manager.get_audio_process_mode(), AudioProcessManager::IDLE);
    EXPECT_DOUBLE_EQ(manager.get_mic_boost(), 1.0);
    EXPECT_EQ(manager.get_capture_activity_level(), 0.0F);
}

// block_sizes are fed in this order, and frames is how many whole 960-sample frames they must
// yield between them.
struct CuttingCase {
    std::string name;
    std::vector<std::size_t> block_sizes;
    std::size_t frames;
};

// Test listings name the case, not its bytes.
void PrintTo(const CuttingCase &c, std::ostream *out) {
    *out << c.name;
}


class FrameCuttingTest : public CapturePathTest, public ::testing::WithParamInterface<CuttingCase> {};

// The captured stream is a ramp: the looped-back frames must be its first samples, in order,
// in whole frames of 960, and nothing of the remainder.
TEST_P(FrameCuttingTest, LoopsBackWholeFramesOfTheStreamInOrder) {
    manager.set_audio_process_mode(AudioProcessManager::RECORD_LOCAL);
    const std::size_t total =
        std::accumulate(GetParam().block_sizes.begin(), GetParam().block_sizes.end(), std::size_t{0});
    // The ramp spans every block, so each sample's value shows where it sat in the stream,
    // whichever block carried it.
    const Samples stream = voice_test::ramp(total);

    std::size_t offset = 0;
    for (const std::size_t size : GetParam().block_sizes) {
        // Each slice is a separate call, so a frame can only form across blocks if the remainder
        // carries over.
        capture(Samples(stream.begin() + static_cast<std::ptrdiff_t>(offset),
                        stream.begin() + static_cast<std::ptrdiff_t>(offset + size)));
        offset += size;
    }

    const std::size_t looped_back = GetParam().frames * FRAME;
    Samples expected(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(looped_back));
    // Mixing one frame past the stream shows that the remainder, under 960 samples, is never
    // looped back: all of it stays 0.
    expected.resize(total + FRAME, 0);
    EXPECT_EQ(mix(total + FRAME), expected);
}

// For example, {2000, 880}: 2000 yields two frames and leaves 80, and 80 + 880 makes the third;
// {100, 700, 300, 500, 320} sums to 1920, exactly two frames; 959 is one short and yields none.
INSTANTIATE_TEST_SUITE_P(BlockSizes, FrameCuttingTest,
                         ::testing::Values(CuttingCase{"TwoHalfFramesMakeOne", {480, 480}, 1},
                                           CuttingCase{"OneSampleShort", {959}, 0},
                                           CuttingCase{"ExactlyOneFrame", {960}, 1},
                                           CuttingCase{"LongBlockLeavesEighty", {2000}, 2},
                                           CuttingCase{"LeftoverCompletedByNextBlock", {2000, 880}, 3},
                                           CuttingCase{"SmallBlocksAcrossTwoFrames", {100, 700, 300, 500, 320}, 2}),
                         [](const auto &test_case) { return test_case.param.name; });

TEST_F(CapturePathTest, CutFromAShortBufferIsZeroFilled) {
    const Samples block = voice_test::ramp(500);
    // Captured in IDLE: nothing is looped back, and the 500 samples stay pending.
    capture(block);

    Samples expected = block;
    expected.resize(FRAME, 0);
    // The 500 pending samples come out padded with zeros to a full 960.
    EXPECT_EQ(manager.pop_raw_pcm_data_to_encode(), expected);

    // The cut consumed the pending samples: 960 more make exactly one frame, all new.
    manager.set_audio_process_mode(AudioProcessManager::RECORD_LOCAL);
    const Samples next = voice_test::ramp(FRAME, 1000);
    capture(next);
    Samples mixed = next;
    // Had the 500 samples stayed pending, the one frame would start with them; the second mixed
    // frame stays silent because nothing else was captured.
    mixed.resize(2 * FRAME, 0);
    EXPECT_EQ(mix(2 * FRAME), mixed);
}

// boost is the mic gain, captured is the sample fed in, and stored is what must come back through
// the mix.
struct BoostCase {
    double boost;
    std::int16_t captured;
    std::int16_t stored;
};

void PrintTo(const BoostCase &c, std::ostream *out) {
    *out << "boost " << c.boost << " on " << c.captured;
}


class MicBoostTest : public CapturePathTest, public ::testing::WithParamInterface<BoostCase> {};

TEST_P(MicBoostTest, StoresTheBoostedSampleClampedAndTruncated) {
    // RECORD_LOCAL makes the stored frame come back through the mix. The setters return the
    // manager, so the calls chain.
    manager.set_audio_process_mode(AudioProcessManager::RECORD_LOCAL).set_mic_boost(GetParam().boost);
    capture(Samples(FRAME, GetParam().captured));
    EXPECT_EQ(mix(FRAME), Samples(FRAME, GetParam().stored));
}

// 2.5 × 20000 = 50000 clamps to 32767. 0.5 × 3 = 1.5 and 0.5 × −3 = −1.5 truncate toward zero, to
// 1 and −1. 1.5 × 1001 = 1501.5 gives 1501, and −32768 at gain 1 stays in range.
INSTANTIATE_TEST_SUITE_P(Gains, MicBoostTest,
                         ::testing::Values(BoostCase{2.5, 20000, 32767}, BoostCase{2.5, -20000, -32768},
                                           BoostCase{0.5, 3, 1}, BoostCase{0.5, -3, -1}, BoostCase{0.0, 1234, 0},
                                           BoostCase{1.0, -32768, -32768}, BoostCase{1.5, 1001, 1501}),
                         [](const auto &test_case) {
                             return voice_test::test_name(
                                 fmt::format("Boost{}Of{}", test_case.param.boost, test_case.param.captured));
                         });

// boost, captured value and block length go in; level is the capture activity level expected
// afterwards.
struct LevelCase {
    double boost;
    std::int16_t captured;
    std::size_t count;
    double level;
};

void PrintTo(const LevelCase &c, std::ostream *out) {
    *out << "boost " << c.boost << ", " << c.count << " samples of " << c.captured;
}


class CaptureLevelTest : public CapturePathTest, public ::testing::WithParamInterface<LevelCase> {};

// sqrt(boost * sum of squares / n) / 32767 over the samples as captured, before the clamp.
TEST_P(CaptureLevelTest, FollowsTheRootMeanSquareOfTheBlock) {
    // No mode is set, so the manager stays IDLE; the level is still measured for each captured
    // block.
    manager.set_mic_boost(GetParam().boost);
    capture(Samples(GetParam().count, GetParam().captured));
    EXPECT_NEAR(manager.get_capture_activity_level(), GetParam().level, 1e-6);
}

// With boost 4 and samples of 1000: sqrt(4 × 1000² × 960 / 960) = 2000, so 2000/32767. For 2.5 ×
// 20000 the boost is applied before the clamp, giving sqrt(2.5) × 20000 rather than 32767. −32768
// gives a level just above 1, and an empty block gives 0.
INSTANTIATE_TEST_SUITE_P(Blocks, CaptureLevelTest,
                         ::testing::Values(LevelCase{1.0, 1000, 960, 1000.0 / 32767.0},
                                           LevelCase{4.0, 1000, 960, 2000.0 / 32767.0}, LevelCase{0.0, 1000, 960, 0.0},
                                           LevelCase{2.5, 20000, 480, std::sqrt(2.5) * 20000.0 / 32767.0},
                                           LevelCase{1.0, -32768, 10, 32768.0 / 32767.0}, LevelCase{1.0, 1000, 0, 0.0}),
                         [](const auto &test_case) {
                             return voice_test::test_name(fmt::format("Boost{}Of{}Times{}", test_case.param.boost,
                                                                      test_case.param.captured, test_case.param.count));
                         });

TEST_F(CapturePathTest, LevelOfAMixedBlockIsItsRootMeanSquare) {
    capture(Samples{3000, -4000});
    // 3000² + (−4000)² = 25e6; halved that is 12.5e6, whose root, about 3536, is divided by 32767.
    EXPECT_NEAR(manager.get_capture_activity_level(), std::sqrt((9e6 + 16e6) / 2.0) / 32767.0, 1e-6);
    // The static helper takes the sum of squares and the count, and yields the same level the
    // capture path reported.
    EXPECT_NEAR(AudioProcessManager::calculate_root_mean_square(9e6 + 16e6, 2), std::sqrt((9e6 + 16e6) / 2.0) / 32767.0,
                1e-6);
}

// Where one frame of captured audio ends up, for each mode.
struct RoutingCase {
    std::string name;
    AudioProcessManager::AudioProcessMode mode;
    // looped_back means the frame comes back through the mix; sent means the network callback got
    // exactly one packet.
    bool looped_back;
    bool sent;
};

// Test listings name the case, not its bytes.
void PrintTo(const RoutingCase &c, std::ostream *out) {
    *out << c.name;
}


class RoutingTest : public CapturePathTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(RoutingTest, SendsEachFrameWhereTheModeSays) {
    std::vector<std::int32_t> sent_sizes;
    // The network callback is the only sending path here; each packet it gets is recorded by size.
    manager.set_network_callback([&](OpusData &&packet) { sent_sizes.push_back(packet.get_size()); });
    manager.set_audio_process_mode(GetParam().mode);

    // One frame of a 440 Hz tone at amplitude 0.3 allows at most one packet. Its level clears 0.1
    // in every mode, so the level is measured whatever the routing.
    capture(voice_test::tone(440.0, 0.3, FRAME));

    EXPECT_GT(manager.get_capture_activity_level(), 0.1F);
    EXPECT_EQ(sent_sizes.size(), GetParam().sent ? 1U : 0U);
    const Samples mixed = mix(FRAME);
    EXPECT_EQ(mixed != Samples(FRAME, 0), GetParam().looped_back);
}

// Only RECORD_LOCAL and PLAYBACK_LOCAL loop the frame back, only NETWORK sends it, and IDLE does
// neither.
INSTANTIATE_TEST_SUITE_P(Modes, RoutingTest,
                         ::testing::Values(RoutingCase{"RecordLocal", AudioProcessManager::RECORD_LOCAL, true, false},
                                           RoutingCase{"PlaybackLocal", AudioProcessManager::PLAYBACK_LOCAL, true,
                                                       false},
                                           RoutingCase{"Idle", AudioProcessManager::IDLE, false, false},
                                           RoutingCase{"Network", AudioProcessManager::NETWORK, false, true}),
                         [](const auto &test_case) { return test_case.param.name; });

TEST_F(CapturePathTest, IdleStillConsumesThePendingSamples) {
    // Captured in IDLE, 1060 samples yield one frame that goes nowhere, leaving 100 pending.
    capture(voice_test::ramp(FRAME + 100));

    manager.set_audio_process_mode(AudioProcessManager::RECORD_LOCAL);
    // 860 new samples complete the 100 pending ones to exactly one frame.
    const Samples next = voice_test::ramp(FRAME - 100, 5000);
    capture(next);

    // The frame starts with the 100 samples left over from the idle block.
    const Samples mixed = mix(FRAME);
    EXPECT_TRUE(std::equal(next.begin(), next.end(), mixed.begin() + 100));
    // The first sample is the idle ramp's sample at index 960, the first of the leftover 100,
    // which the test expects to be 961.
    EXPECT_EQ(mixed[0], static_cast<std::int16_t>(FRAME + 1));
}

TEST_F(CapturePathTest, NetworkFramesWithoutACallbackAreDropped) {
    manager.set_audio_process_mode(AudioProcessManager::NETWORK);
    // Three frames in NETWORK with no callback: none is looped back, so the mix stays silent.
    capture(voice_test::tone(440.0, 0.3, 3 * FRAME));
    EXPECT_EQ(mix(FRAME), Samples(FRAME, 0));

    // A callback set later gets the next frame only.
    int packets = 0;
    manager.set_network_callback([&](OpusData &&) { ++packets; });
    capture(voice_test::tone(440.0, 0.3, FRAME));
    // Only one packet: the three earlier frames were not held back for a later callback.
    EXPECT_EQ(packets, 1);
}

// The packets sent in network mode are real 20 ms Opus packets of the captured tone: a peer's
// receive path decodes them into 960 samples each, at the tone's frequency.
TEST_F(CapturePathTest, NetworkPacketsCarryTheToneToAPeer) {
    // A second manager acts as the receiving peer: each packet goes straight into its play_network
    // under player id 3.
    AudioProcessManager peer;
    std::vector<std::int32_t> sizes;
    manager.set_network_callback([&](OpusData &&packet) {
        sizes.push_back(packet.get_size());
        peer.play_network(3, packet.get_data(), static_cast<std::uint32_t>(packet.get_size()));
    });
    manager.set_audio_process_mode(AudioProcessManager::NETWORK);

    constexpr std::size_t frames = 25;
    const Samples sent = voice_test::tone(220.0, 0.2, frames * FRAME);
    // The loop feeds 50 half-frame blocks, so each packet is cut from two blocks, 25 packets in
    // all.
    for (std::size_t block = 0; block < 2 * frames; ++block) {
        capture(Samples(sent.begin() + static_cast<std::ptrdiff_t>(block * FRAME / 2),
                        sent.begin() + static_cast<std::ptrdiff_t>((block + 1) * FRAME / 2)));
    }
    ASSERT_EQ(sizes.size(), frames);
    for (const std::int32_t size : sizes) {
        EXPECT_GT(size, 0);
        EXPECT_LE(size, static_cast<std::int32_t>(OpusData::MAX_PACKET_SIZE));
    }

    // One frame longer than 25 decoded frames; that last frame must stay silent.
    Samples received(frames * FRAME + FRAME, 0);
    peer.process_playback_data(received.data(), static_cast<std::uint32_t>(received.size()));
    EXPECT_TRUE(std::all_of(received.end() - FRAME, received.end(), [](std::int16_t s) { return s == 0; }))
        << "more than 960 samples per packet";
    // Past the codec's start-up, the tone's 220 Hz.
    const Samples settled(received.begin() + 5 * FRAME, received.end() - FRAME);
    EXPECT_NEAR(voice_test::rising_zero_crossings_per_second(settled), 220.0, 10.0);
    // The peer's voice for player 3 shows activity after its mix.
    EXPECT_GT(peer.get_activity_level(3), 0.05F);
}

TEST_F(CapturePathTest, LoopbackVoiceTakesThePlaybackAmplification) {
    manager.set_playback_amplification(2.0).set_audio_process_mode(AudioProcessManager::PLAYBACK_LOCAL);
    capture(Samples(FRAME, 1000));
    // A single voice: 1000 × 2 = 2000.
    EXPECT_EQ(mix(FRAME), Samples(FRAME, 2000));

    // After clear() the next looped-back frame recreates the voice with the stored gain.
    manager.clear();
    capture(Samples(FRAME, 1000));
    EXPECT_EQ(mix(FRAME), Samples(FRAME, 2000));
}

TEST_F(CapturePathTest, ClearDropsTheCapturedRemainder) {
    manager.set_audio_process_mode(AudioProcessManager::RECORD_LOCAL);
    capture(voice_test::ramp(500));
    // clear drops the 500 pending samples.
    manager.clear();

    capture(voice_test::ramp(FRAME - 500, 7000));
    // 460 new samples: with the 500 gone no frame is complete, so the mix is silent. Had they
    // stayed, 500 + 460 = 960 would have made a frame.
    EXPECT_EQ(mix(FRAME), Samples(FRAME, 0));
    const Samples full = voice_test::ramp(500, 9000);
    // 500 more complete the 460 to one frame, running from 7000 through 9000 + 499.
    capture(full);
    const Samples mixed = mix(FRAME);
    EXPECT_EQ(mixed[0], 7000);
    EXPECT_EQ(mixed[FRAME - 1], 9000 + 499);
}

TEST_F(CapturePathTest, ClearKeepsGainsModeAndCallback) {
    int packets = 0;
    // Each value set here is checked again after clear.
    manager.set_mic_boost(0.5)
        .set_playback_amplification(3.0)
        .set_audio_process_mode(AudioProcessManager::NETWORK)
        .set_network_callback([&](OpusData &&) { ++packets; });
    // 100 samples are too few for a frame, so no packet is sent yet, but the capture level rises.
    capture(Samples(100, 2000));

    manager.clear();

    EXPECT_DOUBLE_EQ(manager.get_mic_boost(), 0.5);
    EXPECT_EQ(manager.get_audio_process_mode(), AudioProcessManager::NETWORK);
    // clear leaves the capture level where it was.
    EXPECT_GT(manager.get_capture_activity_level(), 0.0F);
    capture(Samples(FRAME, 2000));
    EXPECT_EQ(packets, 1);
}

} // namespace
