#pragma once

// Needs the including target to provide the extension's headers and IncomingMessage itself
// (compiled in, or through quillmoor_core).
#include "multiplayer/events/incoming_message.h"
#include "sample_messages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Heartbeats that producer threads push as "player p's beat number n": the player id is the
// sender's, and the timestamp field carries n, counting from 1.
namespace heartbeat_order {

inline wire_samples::Bytes numbered_heartbeat(std::int64_t player_id, std::int64_t sequence) {
    flatbuffers::FlatBufferBuilder builder;
    const auto value = builder.CreateStruct(flatice::Heartbeat(player_id, sequence)).Union();
    return wire_samples::finish_game_message(builder, flatice::GAME_MESSAGE_TYPE_HEARTBEAT, value);
}

// Fed every numbered heartbeat as it comes out of a queue, on one thread: each must verify,
// come from one of players 1 to `players` and name its sender, and follow that sender's previous
// beat directly.
class Check {
public:
    explicit Check(std::size_t players) : last_sequences(players, 0) {}

    void check(IncomingMessage &message) {
        if (!message.deserialise()) {
            found_faults.emplace_back("unverifiable message");
            return;
        }
        const auto *beat = message.get_message()->message_as_HEARTBEAT();
        const std::int64_t player_id = message.get_player_id();
        if (beat == nullptr || beat->player_id() != player_id || player_id < 1 ||
            player_id > static_cast<std::int64_t>(last_sequences.size())) {
            found_faults.emplace_back("wrong sender");
            return;
        }
        std::int64_t &last = last_sequences.at(static_cast<std::size_t>(player_id - 1));
        if (beat->timestamp_ms() != last + 1) {
            found_faults.emplace_back("out of order");
        }
        last = beat->timestamp_ms();
    }

    [[nodiscard]] const std::vector<std::string> &faults() const { return found_faults; }

    // The last beat number seen from the player; 0 before the first.
    [[nodiscard]] std::int64_t last_sequence(std::int64_t player_id) const {
        return last_sequences.at(static_cast<std::size_t>(player_id - 1));
    }

private:
    std::vector<std::int64_t> last_sequences;
    std::vector<std::string> found_faults;
};

} // namespace heartbeat_order
