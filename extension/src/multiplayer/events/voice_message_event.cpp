/*
 * Carries one Opus frame, moved in at construction, and serialises it as a voice message. The
 * frame's bytes are copied into the builder as a vector before the union member is made.
 */
#include "multiplayer/events/voice_message_event.h"

#include <utility>

namespace game_events {

VoiceMessageEvent::VoiceMessageEvent(OpusData &&frame) : opus_data(std::move(frame)) {}

SerialisedMessage VoiceMessageEvent::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    const auto data = builder.CreateVector(opus_data.get_data(), static_cast<std::size_t>(opus_data.get_size()));
    const auto member = flatice::CreateVoiceMessage(builder, data);
    return serialise_member(builder, flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE, member.Union());
}

} // namespace game_events
