// The receive path: each peer's packets decoded by that peer's own decoder into its voice,
// and packets the decoder refuses dropped with a warning (at most one a second). Expected audio comes from
// reference decoders fed the same packets; with one voice and gain 1 the mix writes a voice's
// samples unchanged.
#include "voice_chat/audio_process_manager.h"

#include "util/log_rate_limiter.h"
#include "voice_test_support.h"

#include <godot_standin_harness/log_capture.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using godot::standin::testing::LogCapture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using voice_test::FRAME;
using voice_test::Packet;
using voice_test::Samples;

class ReceivePathTest : public ::testing::Test {
protected:
    // Each case sees the lines peers' packets cause, as in a process of its own.
    void SetUp() override { LogRateLimiter::forget_all(); }

    void receive(std::int64_t player_id, const Packet &packet) {
        manager.play_network(player_id, packet.data(), static_cast<std::uint32_t>(packet.size()));
    }

    Samples mix(std::size_t count) {
        Samples out(count, 0);
        manager.process_playback_data(out.data(), static_cast<std::uint32_t>(count));
        return out;
    }

    AudioProcessManager manager;
};

TEST_F(ReceivePathTest, TwentyMillisecondPacketBecomesOneFrame) {
    voice_test::PacketEncoder encoder;
    voice_test::ReferenceDecoder reference;
    const Packet packet = encoder.encode(voice_test::tone(440.0, 0.5, FRAME));

    receive(4, packet);

    Samples expected = reference.decode(packet);
    ASSERT_EQ(expected.size(), FRAME);
    expected.resize(2 * FRAME, 0);
    EXPECT_EQ(mix(2 * FRAME), expected);
}

// Interleaved packets of two peers, decoded in the mode the manager starts in (IDLE): a
// shared decoder would mix up the two streams' codec state.
TEST_F(ReceivePathTest, EachPeerIsDecodedByItsOwnDecoder) {
    constexpr std::size_t frames = 6;
    voice_test::PacketEncoder encoder_of_1;
    voice_test::PacketEncoder encoder_of_2;
    voice_test::ReferenceDecoder reference_of_1;
    voice_test::ReferenceDecoder reference_of_2;
    Samples decoded_1;
    Samples decoded_2;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const Packet from_2 = encoder_of_2.encode(voice_test::tone(500.0, 0.4, FRAME, frame * FRAME));
        const Packet from_1 = encoder_of_1.encode(voice_test::tone(300.0, 0.4, FRAME, frame * FRAME));
        receive(2, from_2);
        receive(1, from_1);
        const Samples pcm_2 = reference_of_2.decode(from_2);
        const Samples pcm_1 = reference_of_1.decode(from_1);
        decoded_2.insert(decoded_2.end(), pcm_2.begin(), pcm_2.end());
        decoded_1.insert(decoded_1.end(), pcm_1.begin(), pcm_1.end());
    }

    // Two voices: each contributes half, player 1 first.
    Samples expected(frames * FRAME);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expected[i] = static_cast<std::int16_t>(decoded_1[i] / 2 + decoded_2[i] / 2);
    }
    EXPECT_EQ(mix(frames * FRAME), expected);
    EXPECT_GT(manager.get_activity_level(1), 0.05F);
    EXPECT_GT(manager.get_activity_level(2), 0.05F);
}

struct RefusedPacket {
    std::string name;
    std::function<Packet()> make;
    std::string error;
};

// Test listings name the case, not its bytes.
void PrintTo(const RefusedPacket &c, std::ostream *out) {
    *out << c.name;
}


class RefusedPacketTest : public ReceivePathTest, public ::testing::WithParamInterface<RefusedPacket> {};

// The packet is lost with one warning; the peer's voice stays (it still counts in the mix)
// and its next good packet decodes normally.
TEST_P(RefusedPacketTest, IsDroppedWithAWarning) {
    const Packet refused = GetParam().make();
    LogCapture log;

    receive(8, refused);

    EXPECT_THAT(log.lines(), ElementsAre("WARNING|Failed to decode Opus data of length " +
                                         std::to_string(refused.size()) + ". Error: " + GetParam().error));

    manager.set_audio_process_mode(AudioProcessManager::RECORD_LOCAL);
    const Samples loud(FRAME, 1000);
    manager.process_capture_data(loud.data(), FRAME);
    EXPECT_EQ(mix(FRAME), Samples(FRAME, 500)) << "the loopback voice and the refused peer's voice";

    voice_test::PacketEncoder encoder;
    voice_test::ReferenceDecoder reference;
    const Packet good = encoder.encode(voice_test::tone(440.0, 0.5, FRAME));
    receive(8, good);
    Samples expected = reference.decode(good);
    for (std::int16_t &sample : expected) {
        sample = static_cast<std::int16_t>(sample / 2);
    }
    EXPECT_EQ(mix(FRAME), expected);
    EXPECT_EQ(log.lines().size(), 1U);
}

Packet forty_millisecond_packet() {
    voice_test::PacketEncoder encoder;
    return encoder.encode(voice_test::tone(440.0, 0.5, 2 * FRAME));
}

// Code 3 (several frames) announcing 63 frames: more than any packet may hold.
Packet garbage_packet() {
    return Packet{0xFF, 0xFF, 0x12, 0x34, 0x56};
}

INSTANTIATE_TEST_SUITE_P(Packets, RefusedPacketTest,
                         ::testing::Values(RefusedPacket{"FortyMilliseconds", forty_millisecond_packet,
                                                         "buffer too small"},
                                           RefusedPacket{"Garbage", garbage_packet, "corrupted stream"}),
                         [](const auto &test_case) { return test_case.param.name; });

TEST_F(ReceivePathTest, PacketsQueueUntilPlayed) {
    voice_test::PacketEncoder encoder;
    voice_test::ReferenceDecoder reference;
    Samples expected;
    for (std::size_t frame = 0; frame < 4; ++frame) {
        const Packet packet = encoder.encode(voice_test::tone(440.0, 0.5, FRAME, frame * FRAME));
        receive(6, packet);
        const Samples pcm = reference.decode(packet);
        expected.insert(expected.end(), pcm.begin(), pcm.end());
    }

    Samples played;
    for (int block = 0; block < 4; ++block) {
        const Samples out = mix(FRAME);
        played.insert(played.end(), out.begin(), out.end());
    }
    EXPECT_EQ(played, expected);
    EXPECT_EQ(mix(FRAME), Samples(FRAME, 0));
}

TEST_F(ReceivePathTest, ClearRemovesEveryVoiceAndItsAudio) {
    voice_test::PacketEncoder encoder;
    receive(6, encoder.encode(voice_test::tone(440.0, 0.5, FRAME)));
    receive(7, encoder.encode(voice_test::tone(440.0, 0.5, FRAME, FRAME)));

    manager.clear();

    EXPECT_EQ(mix(FRAME), Samples(FRAME, 0));
    EXPECT_EQ(manager.get_activity_level(6), 0.0F);
    // No voice left to count in the mix: a new loopback voice plays alone, undivided.
    manager.set_audio_process_mode(AudioProcessManager::PLAYBACK_LOCAL);
    const Samples block(FRAME, 1000);
    manager.process_capture_data(block.data(), FRAME);
    EXPECT_EQ(mix(FRAME), block);
}

TEST_F(ReceivePathTest, NothingIsLoggedForGoodPackets) {
    voice_test::PacketEncoder encoder;
    LogCapture log;
    for (std::size_t frame = 0; frame < 3; ++frame) {
        receive(1, encoder.encode(voice_test::tone(440.0, 0.5, FRAME, frame * FRAME)));
    }
    EXPECT_THAT(log.lines(), IsEmpty());
}

} // namespace
