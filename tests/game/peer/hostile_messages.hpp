#pragma once

#include "multiplayer/events/game_event.h"

#include <godot_cpp/variant/vector3.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Game messages as a hostile player crafts them: written by the library's own events, so the
// receivers' checks pass, but with values, ids, senders and rates no honest peer produces.

// Sends one message, its buffer followed by `padding` zero bytes (a receiver's verifier takes
// trailing bytes), and counts its sending on the broadcast thread.
class CraftedEvent : public game_events::GameEvent {
public:
    CraftedEvent(std::unique_ptr<game_events::GameEvent> &&message, std::size_t padding,
                 std::shared_ptr<std::atomic<std::uint64_t>> sent_count);

    // Broadcast thread. The padded copy lives in the event, which outlives the broadcast.
    [[nodiscard]] game_events::SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::unique_ptr<game_events::GameEvent> inner;
    std::size_t padding;
    std::shared_ptr<std::atomic<std::uint64_t>> sent;
    mutable std::vector<std::uint8_t> padded;
};

// The messages of one flood, made one at a time as the flood queues them.
//   "jewel"     jewels dropped, each a new id
//   "pickup"    pick-ups, each of a new id
//   "score"     a score of 1
//   "mixed"     jewel, pick-up and score in turn
//   "snapshot"  an empty enemy snapshot
//   "spawn"     an enemy snapshot of SPAWN_RECORDS new ids, then an empty one, in turn
//   "state"     the soldier state given to set_state
class FloodMessages {
public:
    // Enemies listed by one "spawn" snapshot.
    static constexpr std::size_t SPAWN_RECORDS = 512;

    // Empty for an unknown kind.
    static std::optional<FloodMessages> of_kind(const std::string &kind);

    FloodMessages &set_state(const godot::Vector3 &position, const godot::Vector3 &velocity, float rotation);
    // Every jewel and enemy of the flood there, instead of on a ring around the island's middle.
    FloodMessages &set_place(const godot::Vector3 &position);

    std::unique_ptr<game_events::GameEvent> next();

private:
    enum class Kind { JEWEL, PICKUP, SCORE, MIXED, SNAPSHOT, SPAWN, STATE };

    explicit FloodMessages(Kind flood_kind) : kind(flood_kind) {}

    std::unique_ptr<game_events::GameEvent> of(Kind message_kind);
    std::unique_ptr<game_events::GameEvent> spawn_snapshot();
    [[nodiscard]] godot::Vector3 place_of(std::uint64_t index) const;

    Kind kind;
    std::uint64_t made = 0;
    godot::Vector3 state_position;
    godot::Vector3 state_velocity;
    float state_rotation = 0.0F;
    std::optional<godot::Vector3> place;
};

// Floods under way, each reported once the broadcast thread has sent the whole of it.
class Floods {
public:
    using Send = std::function<void(std::unique_ptr<game_events::GameEvent> &&)>;

    // Queues `count` messages at once, so the broadcast thread sends them as fast as it can.
    void start(const std::string &kind, std::uint64_t count, FloodMessages &messages, std::size_t padding,
               const Send &send);
    // "FLOODED <kind> <count>" for each flood sent in full since the last call.
    std::vector<std::string> finished();

private:
    struct Flood {
        std::string kind;
        std::uint64_t count = 0;
        std::shared_ptr<std::atomic<std::uint64_t>> sent;
    };

    std::vector<Flood> under_way;
};

// Ids no game of the tests reaches on its own: honest enemies and jewels count up from small ids.
std::int64_t next_crafted_id();
