#pragma once

#include "multiplayer/events/game_event.h"
#include "voice_chat/opus_data.h"

namespace game_events {

// One encoded voice frame for every peer; owns the frame.
class VoiceMessageEvent : public GameEvent {
public:
    explicit VoiceMessageEvent(OpusData &&frame);

    [[nodiscard]] SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    OpusData opus_data;
};

} // namespace game_events
