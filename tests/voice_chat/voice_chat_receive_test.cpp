/*
 * Encodes a short tone with Opus, wraps each packet in a game voice message built with
 * FlatBuffers, and feeds the messages to a VoiceChat through its network-event entry point. It
 * then pulls one playback mix and checks whether any sample is non-zero. The test runs once with
 * each Shape: the mix must hear the tone when the packet's data vector is present and stay silent
 * when the vector is left out. It also checks that VoiceChat observes voice messages and nothing
 * else.
 */
#include "voice_chat/voice_chat.h"

#include "multiplayer/events/incoming_message.h"

#include <flatbuffers/flatbuffers.h>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <gtest/gtest.h>
#include <opus.h>
#include <schemas/game_message_generated.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string_view>
#include <vector>

namespace {

// FRAMES sets both how many packets are encoded and how long the mix read back is (FRAMES ×
// FRAME_SAMPLES), so the whole tone fits in one read.
constexpr std::int64_t SENDER = 5;
constexpr int FRAMES = 3;

using Bytes = std::vector<std::uint8_t>;

// Three 20 ms Opus frames of a 440 Hz tone.
std::vector<Bytes> encoded_tone() {
    int error = 0;
    // A mono encoder at the manager's sample rate, tuned for speech.
    OpusEncoder *encoder = opus_encoder_create(AudioProcessManager::SAMPLE_RATE, 1, OPUS_APPLICATION_VOIP, &error);
    std::vector<Bytes> packets;
    std::vector<std::int16_t> frame(AudioProcessManager::FRAME_SAMPLES);
    for (int f = 0; f < FRAMES; ++f) {
        for (std::size_t i = 0; i < frame.size(); ++i) {
            // Time runs on across frames, so the sine has no phase jump between packets: with 20
            // ms frames at 48 kHz (960 samples), frame 1 sample 0 falls at t = 960 / 48000 = 0.02
            // s.
            const double t = static_cast<double>(static_cast<std::size_t>(f) * frame.size() + i) / 48000.0;
            // An amplitude of 8000 stays well inside the int16 range, so no sample clips.
            frame[i] = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * t));
        }
        Bytes packet(4000);
        const int size = opus_encode(encoder, frame.data(), static_cast<int>(frame.size()), packet.data(),
                                     static_cast<opus_int32>(packet.size()));
        // opus_encode returns the byte count or a negative error; clamping to 0 turns an error
        // into an empty packet, which the test rejects before sending.
        packet.resize(static_cast<std::size_t>(std::max(size, 0)));
        packets.push_back(std::move(packet));
    }
    opus_encoder_destroy(encoder);
    return packets;
}

// Chooses whether voice_message sets the VoiceMessage's data field at all.
enum class Shape { WithData, WithoutData };

// Lets gtest print the parameter by name in failure messages.
void PrintTo(Shape shape, std::ostream *out) {
    *out << (shape == Shape::WithData ? "with data" : "without data");
}

IncomingMessage voice_message(Shape shape, const Bytes &packet) {
    flatbuffers::FlatBufferBuilder builder;
    // A default offset is null, which FlatBuffers treats as an absent field, so WithoutData builds
    // a VoiceMessage with no data vector.
    flatbuffers::Offset<flatbuffers::Vector<std::uint8_t>> data;
    if (shape == Shape::WithData) {
        // The vector must be built before CreateVoiceMessage starts its table, because FlatBuffers
        // cannot nest object construction.
        data = builder.CreateVector(packet);
    }
    const auto voice = flatice::CreateVoiceMessage(builder, data);
    builder.Finish(flatice::CreateGameMessage(builder, flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE, voice.Union()));
    // The view points into the builder's buffer, which lives only until this function returns.
    const std::string_view bytes(reinterpret_cast<const char *>(builder.GetBufferPointer()), builder.GetSize());
    IncomingMessage message(SENDER, 1, bytes);
    // Both shapes must parse, so the WithoutData case exercises VoiceChat's own handling of a
    // missing vector rather than a parse failure.
    EXPECT_TRUE(message.deserialise());
    return message;
}

class VoiceChatReceiveTest : public godot::standin::testing::EngineTest, public ::testing::WithParamInterface<Shape> {};

// The incoming thread's path: a voice message decodes into the sender's voice and reaches the
// mix; one without its data vector is dropped.
TEST_P(VoiceChatReceiveTest, VoiceMessagesReachTheMixOnlyWithTheirData) {
    VoiceChat *voice_chat = memnew(VoiceChat);
    EXPECT_EQ(voice_chat->get_observed_events(),
              std::unordered_set<flatice::GAME_MESSAGE_TYPE>{flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE});

    for (const Bytes &packet : encoded_tone()) {
        ASSERT_FALSE(packet.empty());
        voice_chat->unsafe_process_network_event(voice_message(GetParam(), packet));
    }
    // The mix starts at zero, so any non-zero sample can only come from decoded voice.
    std::vector<std::int16_t> mix(AudioProcessManager::FRAME_SAMPLES * FRAMES, 0);
    voice_chat->process_playback_data(mix.data(), static_cast<std::uint32_t>(mix.size()));
    const bool heard = std::any_of(mix.begin(), mix.end(), [](std::int16_t sample) { return sample != 0; });

    // The tone must be heard exactly when the packets carried their data.
    EXPECT_EQ(heard, GetParam() == Shape::WithData);
    EXPECT_EQ(engine.count_log_messages("", "WARNING"), 0U);
    godot::memdelete(voice_chat);
}

// Runs the test once per Shape, named by the lambda so that test names read WithData and
// WithoutData.
INSTANTIATE_TEST_SUITE_P(Shapes, VoiceChatReceiveTest, ::testing::Values(Shape::WithData, Shape::WithoutData),
                         [](const auto &shape_info) {
                             return shape_info.param == Shape::WithData ? "WithData" : "WithoutData";
                         });

} // namespace
