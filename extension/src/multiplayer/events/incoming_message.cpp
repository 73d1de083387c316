/*
 * Owns a copy of a received game message's bytes, the sender's ids, and a pointer to the root
 * message inside those bytes. deserialise verifies the bytes and only then sets the pointer. A
 * copy points its pointer into its own buffer, and only when the source had been verified. A move
 * hands over the buffer and pointer and leaves the source with zero ids, an empty buffer and no
 * message. The pointer is only meaningful while this object's buffer holds the bytes.
 */
#include "multiplayer/events/incoming_message.h"

#include <flatbuffers/verifier.h>

#include <utility>

IncomingMessage::IncomingMessage(std::int64_t sender_player_id, std::int64_t sender_ice_request_id,
                                 const std::string_view &bytes)
    : player_id(sender_player_id), ice_request_id(sender_ice_request_id), buffer(bytes.begin(), bytes.end()) {}

IncomingMessage::IncomingMessage(const IncomingMessage &other)
    : player_id(other.player_id), ice_request_id(other.ice_request_id), buffer(other.buffer) {
    if (other.message != nullptr) {
        // The pointer must refer to this object's buffer, not the source's. Verification is not
        // repeated because the bytes are identical.
        message = root_of_verified_buffer();
    }
}

IncomingMessage &IncomingMessage::operator=(const IncomingMessage &other) {
    if (this == &other) {
        return *this;
    }
    // Give our own bytes back before taking the copy.
    buffer = ScalableBytes();
    message = nullptr;
    player_id = other.player_id;
    ice_request_id = other.ice_request_id;
    buffer = other.buffer;
    if (other.message != nullptr) {
        message = root_of_verified_buffer();
    }
    return *this;
}

// The source is left with zero ids, an empty buffer and no message.
IncomingMessage::IncomingMessage(IncomingMessage &&other) noexcept
    : player_id(std::exchange(other.player_id, 0)), ice_request_id(std::exchange(other.ice_request_id, 0)),
      buffer(std::exchange(other.buffer, ScalableBytes())), message(std::exchange(other.message, nullptr)) {}

IncomingMessage &IncomingMessage::operator=(IncomingMessage &&other) noexcept {
    if (this == &other) {
        return *this;
    }
    player_id = std::exchange(other.player_id, 0);
    ice_request_id = std::exchange(other.ice_request_id, 0);
    buffer = std::exchange(other.buffer, ScalableBytes());
    message = std::exchange(other.message, nullptr);
    return *this;
}

std::size_t IncomingMessage::get_size() const {
    return buffer.size();
}

bool IncomingMessage::deserialise() {
    // Cleared first, so a failed verification leaves no stale pointer behind.
    message = nullptr;
    if (buffer.empty()) {
        // Empty input is rejected before it reaches the verifier.
        return false;
    }
    flatbuffers::Verifier verifier(buffer.data(), buffer.size());
    if (!flatice::VerifyGameMessageBuffer(verifier)) {
        return false;
    }
    message = root_of_verified_buffer();
    return true;
}

std::int64_t IncomingMessage::get_player_id() const {
    return player_id;
}

const flatice::GameMessage *IncomingMessage::get_message() const {
    return message;
}

const flatice::GameMessage *IncomingMessage::root_of_verified_buffer() const {
    return flatice::GetGameMessage(buffer.data());
}
