// The playback mix: each voice scaled by its gain, divided by the number of voices and added
// with saturation after each voice; partly played frames kept for the next block; the
// levels the screens read.
#include "voice_chat/audio_process_manager.h"

#include "voice_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using voice_test::FRAME;
using voice_test::Packet;
using voice_test::Samples;

// The lock lives until the function returns, so the frame is queued while the voice's PCM frames
// are locked.
void queue(PlayerVoice &voice, Samples frame) {
    const auto lock = voice.lock_pcm_frames();
    voice.emplace_pcm_data(std::move(frame));
}

// Drains the voice into all of out as the mix does for one voice among voice_count; returns how
// many samples were written.
std::uint32_t drain(Samples &out, PlayerVoice &voice, std::int32_t voice_count) {
    return AudioProcessManager::drain_pcm_buffer(out.data(), static_cast<std::uint32_t>(out.size()), voice,
                                                 voice_count);
}

// One voice's contribution to a silent sample: sample × gain toward zero, then ÷ voices.
struct ContributionCase {
    std::int16_t sample;
    double gain;
    std::int32_t voices;
    std::int16_t contribution;
};

void PrintTo(const ContributionCase &c, std::ostream *out) {
    *out << c.sample << " at gain " << c.gain << " over " << c.voices << " voices";
}


class ContributionTest : public ::testing::TestWithParam<ContributionCase> {};

TEST_P(ContributionTest, ScalesTruncatesThenDivides) {
    PlayerVoice voice;
    voice.set_volume_boost(GetParam().gain);
    // Four samples queued and four drained, so drain must report all 4.
    queue(voice, Samples(4, GetParam().sample));
    Samples out(4, 0);
    EXPECT_EQ(drain(out, voice, GetParam().voices), 4U);
    EXPECT_EQ(out, Samples(4, GetParam().contribution));
}

// 7 / 3 = 2 and −7 / 3 = −2 truncate toward zero. 7 × 1.5 = 10.5 becomes 10, then 10 / 3 = 3. −7 ×
// 1.5 gives −10 with one voice. 20000 × 2 = 40000 saturates to 32767, and −40000 to −32768.
INSTANTIATE_TEST_SUITE_P(Voices, ContributionTest,
                         ::testing::Values(ContributionCase{7, 1.0, 3, 2}, ContributionCase{-7, 1.0, 3, -2},
                                           ContributionCase{7, 1.5, 3, 3}, ContributionCase{-7, 1.5, 1, -10},
                                           ContributionCase{1000, 0.0, 1, 0}, ContributionCase{20000, 2.0, 1, 32767},
                                           ContributionCase{-20000, 2.0, 1, -32768},
                                           ContributionCase{12345, 1.0, 1, 12345}),
                         [](const auto &test_case) {
                             return voice_test::test_name(fmt::format("Sample{}Gain{}Voices{}", test_case.param.sample,
                                                                      test_case.param.gain, test_case.param.voices));
                         });

// Voices drained one after another into the same block, as the mix does in ascending id.
struct SaturationCase {
    std::string name;
    std::vector<std::int16_t> samples;
    double gain;
    std::int16_t mixed;
};

// Test listings name the case, not its bytes.
void PrintTo(const SaturationCase &c, std::ostream *out) {
    *out << c.name;
}


class SaturationTest : public ::testing::TestWithParam<SaturationCase> {};

TEST_P(SaturationTest, SaturatesAfterEachVoice) {
    // Every voice is divided by the number of voices in the case, as the mix divides by its voice
    // count.
    const auto count = static_cast<std::int32_t>(GetParam().samples.size());
    Samples out(8, 0);
    // Each sample gets its own voice, drained in turn into the same out, so sums build up sample
    // by sample.
    for (const std::int16_t sample : GetParam().samples) {
        PlayerVoice voice;
        voice.set_volume_boost(GetParam().gain);
        queue(voice, Samples(8, sample));
        drain(out, voice, count);
    }
    EXPECT_EQ(out, Samples(8, GetParam().mixed));
}

// ThreeSevens: 7 / 3 = 2 three times gives 6, not 7. AboveTheTop: 30000 × 3 / 2 = 45000 saturates
// to 32767 after the first voice and stays there after the second.
INSTANTIATE_TEST_SUITE_P(Sums, SaturationTest,
                         ::testing::Values(SaturationCase{"ThreeSevens", {7, 7, 7}, 1.0, 6},
                                           SaturationCase{"AboveTheTop", {30000, 30000}, 3.0, 32767},
                                           SaturationCase{"BelowTheBottom", {-30000, -30000}, 3.0, -32768},
                                           // +30000, +10000, −20000 after the division: 40000 is cut to 32767 first.
                                           SaturationCase{"OrderMatters", {30000, 10000, -20000}, 3.0, 12767}),
                         [](const auto &test_case) { return test_case.param.name; });

// frame_sizes are queued in order; first_block and second_block are what two drains of 960 must
// return.
struct PartialCase {
    std::string name;
    std::vector<std::size_t> frame_sizes;
    std::uint32_t first_block;
    std::uint32_t second_block;
};

// Test listings name the case, not its bytes.
void PrintTo(const PartialCase &c, std::ostream *out) {
    *out << c.name;
}


class PartialFrameTest : public ::testing::TestWithParam<PartialCase> {};

// The queued ramp must come out in order across blocks; output samples with no audio left
// keep what they held.
TEST_P(PartialFrameTest, WritesWhatIsQueuedAndKeepsTheRest) {
    PlayerVoice voice;
    Samples stream;
    for (const std::size_t size : GetParam().frame_sizes) {
        // Each frame continues the ramp where the previous one ended, so stream holds all queued
        // audio in order, starting at 1.
        const Samples frame = voice_test::ramp(size, static_cast<std::int16_t>(stream.size() + 1));
        stream.insert(stream.end(), frame.begin(), frame.end());
        queue(voice, frame);
    }

    // The output blocks start at 11, not 0, which shows that drain adds to what is there and
    // leaves unplayed samples untouched.
    constexpr std::int16_t held = 11;
    Samples first(FRAME, held);
    EXPECT_EQ(drain(first, voice, 1), GetParam().first_block);
    Samples second(FRAME, held);
    EXPECT_EQ(drain(second, voice, 1), GetParam().second_block);

    Samples expected(2 * FRAME, held);
    for (std::size_t i = 0; i < stream.size() && i < 2 * FRAME; ++i) {
        // Stream sample i lands in the first block if it came out there, otherwise in the second
        // block from its start; samples beyond two blocks are never played.
        const std::size_t at = i < GetParam().first_block ? i : FRAME + (i - GetParam().first_block);
        expected[at] = static_cast<std::int16_t>(held + stream[i]);
    }
    Samples played = first;
    played.insert(played.end(), second.begin(), second.end());
    EXPECT_EQ(played, expected);
}

// SmallFramesSpanTheBlock: 4 × 300 = 1200, so the fourth frame is split, 60 samples in the first
// block and its last 240 in the second. LongFrameKeepsItsTail: 1500 gives 960, then 540.
INSTANTIATE_TEST_SUITE_P(Queues, PartialFrameTest,
                         ::testing::Values(PartialCase{"ShortFrame", {500}, 500, 0},
                                           PartialCase{"LongFrameKeepsItsTail", {1500}, 960, 540},
                                           PartialCase{"SmallFramesSpanTheBlock", {300, 300, 300, 300}, 960, 240},
                                           PartialCase{"ExactFrames", {960, 960}, 960, 960},
                                           PartialCase{"Nothing", {}, 0, 0}),
                         [](const auto &test_case) { return test_case.param.name; });

TEST(VoiceLevelTest, IsTheLevelOfTheVoicesOwnContributions) {
    PlayerVoice voice;
    queue(voice, Samples(FRAME, 1000));
    // out already holds 20000, yet the level counts only this voice's own contribution, 1000 / 2 =
    // 500 per sample.
    Samples out(FRAME, 20000);
    drain(out, voice, 2);
    EXPECT_NEAR(voice.get_playback_activity_level(), 500.0 / 32767.0, 1e-6);
}

TEST(VoiceLevelTest, AnEmptyDrainKeepsTheLevel) {
    PlayerVoice voice;
    voice.set_playback_activity_level(0.25F);
    Samples out(FRAME, 0);
    EXPECT_EQ(drain(out, voice, 1), 0U);
    EXPECT_FLOAT_EQ(voice.get_playback_activity_level(), 0.25F);
}

struct DecayCase {
    float before;
    float after;
};

void PrintTo(const DecayCase &c, std::ostream *out) {
    *out << "from " << c.before;
}


class LevelDecayTest : public ::testing::TestWithParam<DecayCase> {};

TEST_P(LevelDecayTest, LowersByFiveThousandthsDownToZero) {
    PlayerVoice voice;
    // The setter returns the voice, so one decrease follows directly; one call is one step.
    voice.set_playback_activity_level(GetParam().before).slowly_decrease_playback_activity_level();
    EXPECT_NEAR(voice.get_playback_activity_level(), GetParam().after, 1e-7);
}

// 0.1 − 0.005 = 0.095 and 0.006 − 0.005 = 0.001. 0.005 and 0.004 both end at 0, never below.
INSTANTIATE_TEST_SUITE_P(Levels, LevelDecayTest,
                         ::testing::Values(DecayCase{0.1F, 0.095F}, DecayCase{0.006F, 0.001F}, DecayCase{0.005F, 0.0F},
                                           DecayCase{0.004F, 0.0F}, DecayCase{0.0F, 0.0F}),
                         [](const auto &test_case) {
                             return voice_test::test_name(fmt::format("From{}", test_case.param.before));
                         });

// The mix over the manager's voices: peers fed real packets, the loopback voice fed by the
// capture path in a local mode.
class PlaybackMixTest : public ::testing::Test {
protected:
    // Sends one frame of a loud tone from `player_id`; answers what that peer's voice decoded.
    Samples receive_tone(std::int64_t player_id, voice_test::PacketEncoder &encoder,
                         voice_test::ReferenceDecoder &reference) {
        // The caller passes a fresh encoder and reference decoder per peer, so the reference
        // output is what that peer's own decoder should produce.
        const Packet packet = encoder.encode(voice_test::tone(400.0, 0.9, FRAME));
        manager.play_network(player_id, packet.data(), static_cast<std::uint32_t>(packet.size()));
        return reference.decode(packet);
    }

    void loop_back(const Samples &block) {
        manager.set_audio_process_mode(AudioProcessManager::RECORD_LOCAL);
        manager.process_capture_data(block.data(), static_cast<std::uint32_t>(block.size()));
    }

    Samples mix(Samples out) {
        manager.process_playback_data(out.data(), static_cast<std::uint32_t>(out.size()));
        return out;
    }

    AudioProcessManager manager;
};

TEST_F(PlaybackMixTest, WithoutVoicesTheBlockIsUntouched) {
    const Samples block = voice_test::ramp(FRAME);
    // With no voice the block comes back exactly as given, a ramp here, and the average level is
    // 0.
    EXPECT_EQ(mix(block), block);
    EXPECT_EQ(manager.get_average_playback_activity_level(), 0.0F);
}

// Three peers sending the same loud frame with gains +20, +20, −20: in ascending id the first
// two saturate before the third pulls the sum back, which no other order gives.
TEST_F(PlaybackMixTest, MixesInAscendingPlayerIdSaturatingAfterEachVoice) {
    // The peers are inserted out of order: 30, 10, 20. Each has a fresh encoder and the same tone,
    // so the last decoded frame stands for all three.
    const std::vector<std::pair<std::int64_t, double>> peers{{30, -20.0}, {10, 20.0}, {20, 20.0}};
    Samples decoded;
    for (const auto &[player_id, gain] : peers) {
        voice_test::PacketEncoder encoder;
        voice_test::ReferenceDecoder reference;
        decoded = receive_tone(player_id, encoder, reference);
        manager.set_volume_boost(player_id, static_cast<float>(gain));
    }

    const auto contribution = [](std::int16_t sample, double gain) {
        // Scaled and truncated, then divided by 3: there is no loopback voice here, since nothing
        // was captured.
        return static_cast<std::int32_t>(sample * gain) / 3;
    };
    const auto saturate = [](std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
    Samples ascending(FRAME);
    Samples as_inserted(FRAME);
    for (std::size_t i = 0; i < FRAME; ++i) {
        std::int16_t sum = 0;
        for (const double gain : {20.0, 20.0, -20.0}) {
            sum = saturate(sum + contribution(decoded[i], gain));
        }
        ascending[i] = sum;
        sum = 0;
        for (const auto &[player_id, gain] : peers) {
            sum = saturate(sum + contribution(decoded[i], gain));
        }
        as_inserted[i] = sum;
    }
    // Both orders must differ, or the check below could not tell them apart.
    ASSERT_NE(ascending, as_inserted);
    EXPECT_EQ(mix(Samples(FRAME, 0)), ascending);
}

TEST_F(PlaybackMixTest, EveryVoiceCountsInTheDivisionEvenWhenSilent) {
    // Two bytes the decoder refuses; peers 5 and 6 still get voices that count in the division.
    const Packet refused{0xFF, 0xFF};
    manager.play_network(5, refused.data(), 2);
    manager.play_network(6, refused.data(), 2);
    loop_back(Samples(FRAME, 3000));
    // Three voices, the loopback one and two silent peers: 3000 / 3 = 1000.
    EXPECT_EQ(mix(Samples(FRAME, 0)), Samples(FRAME, 1000));
}

TEST_F(PlaybackMixTest, OnlyTheSpeakingVoiceLevelRises) {
    voice_test::PacketEncoder encoder;
    voice_test::ReferenceDecoder reference;
    receive_tone(4, encoder, reference);
    // Player 9 gets a voice but no audio.
    manager.play_network(9, Packet{0xFF, 0xFF}.data(), 2);

    mix(Samples(FRAME, 0));

    const float speaking = manager.get_activity_level(4);
    EXPECT_GT(speaking, 0.1F);
    EXPECT_EQ(manager.get_activity_level(9), 0.0F);
    // The average is taken over both voices, and the silent one counts, so it is half the speaking
    // level.
    EXPECT_FLOAT_EQ(manager.get_average_playback_activity_level(), speaking / 2.0F);

    // With nothing queued the level fades one step per block.
    mix(Samples(FRAME, 0));
    EXPECT_NEAR(manager.get_activity_level(4), speaking - 0.005F, 1e-6);

    // This zeroes every voice's level, and the average with them.
    manager.reset_activity_levels();
    EXPECT_EQ(manager.get_activity_level(4), 0.0F);
    EXPECT_EQ(manager.get_average_playback_activity_level(), 0.0F);
}

TEST_F(PlaybackMixTest, ResetAlsoClearsTheCaptureLevel) {
    // Captured in RECORD_LOCAL and then mixed: the loopback voice plays the frame, so its level
    // under MY_PLAYER_ID rises.
    loop_back(Samples(FRAME, 3000));
    mix(Samples(FRAME, 0));
    ASSERT_GT(manager.get_capture_activity_level(), 0.0F);
    ASSERT_GT(manager.get_activity_level(AudioProcessManager::MY_PLAYER_ID), 0.0F);

    manager.reset_activity_levels();

    EXPECT_EQ(manager.get_capture_activity_level(), 0.0F);
    EXPECT_EQ(manager.get_activity_level(AudioProcessManager::MY_PLAYER_ID), 0.0F);
}

TEST_F(PlaybackMixTest, UnknownPlayersGetNoVoice) {
    // No voice exists for 42, and setting its gain does not create one.
    manager.set_volume_boost(42, 3.0F);
    EXPECT_EQ(manager.get_activity_level(42), 0.0F);

    // Still the loopback voice alone: undivided.
    loop_back(Samples(FRAME, 3000));
    // Had 42 gained a voice, the loopback voice's 3000 would have been halved.
    EXPECT_EQ(mix(Samples(FRAME, 0)), Samples(FRAME, 3000));
}

TEST_F(PlaybackMixTest, VolumeBoostScalesOnePeer) {
    voice_test::PacketEncoder encoder;
    voice_test::ReferenceDecoder reference;
    const Samples decoded = receive_tone(4, encoder, reference);
    // A single voice, so there is no division: each sample is s × 0.5, truncated toward zero.
    manager.set_volume_boost(4, 0.5F);

    Samples expected(FRAME);
    std::transform(decoded.begin(), decoded.end(), expected.begin(),
                   [](std::int16_t s) { return static_cast<std::int16_t>(static_cast<std::int32_t>(s * 0.5)); });
    EXPECT_EQ(mix(Samples(FRAME, 0)), expected);
}

// The playback amplification is the loopback voice's gain and nobody else's.
TEST_F(PlaybackMixTest, PlaybackAmplificationLeavesPeersAlone) {
    voice_test::PacketEncoder encoder;
    voice_test::ReferenceDecoder reference;
    const Samples decoded = receive_tone(4, encoder, reference);
    // The gain is set after peer 4's frame was queued, and it does not reach that voice.
    manager.set_playback_amplification(3.0);

    // Voices 0 (loopback, nothing queued) and 4: the peer is halved, not tripled.
    Samples expected(FRAME);
    std::transform(decoded.begin(), decoded.end(), expected.begin(),
                   [](std::int16_t s) { return static_cast<std::int16_t>(s / 2); });
    EXPECT_EQ(mix(Samples(FRAME, 0)), expected);

    loop_back(Samples(FRAME, 1000));
    // 1000 × 3 / 2 = 1500: the peer's frame was played by the previous mix, but its voice still
    // counts in the division.
    EXPECT_EQ(mix(Samples(FRAME, 0)), Samples(FRAME, 1500));
}

} // namespace
