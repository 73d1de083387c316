/*
 * Builds the hostile messages for flood tests and tracks how much of each flood the broadcast
 * thread has sent. FloodMessages makes one event per next() call according to its kind. It takes
 * ids from one counter that starts far above honest ids, and places things on a ring or at one set
 * place. Floods::start wraps each event in a CraftedEvent that shares its flood's atomic counter,
 * then hands it to send. finished() later reports each flood whose counter has reached its count.
 */
#include "hostile_messages.hpp"

#include "multiplayer/events/enemy_location.h"
#include "multiplayer/events/enemy_locations_event.h"
#include "multiplayer/events/game_score_updated.h"
#include "multiplayer/events/gold_collected.h"
#include "multiplayer/events/gold_spawned.h"
#include "multiplayer/events/player_actioned_event.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr std::int64_t FIRST_CRAFTED_ID = 1'000'000'000;
// Crafted enemies and jewels stand on a ring this far from the island's middle, away from the
// soldiers' spawn points.
constexpr float RING_RADIUS = 15.0F;
constexpr float RADIANS_PER_DEGREE = 3.14159265F / 180.0F;

// The index wraps every 360 steps, one degree apart, at a fixed height of 0.5: index 90 lands near
// (0, 0.5, 15), and index 450 lands on the same spot.
godot::Vector3 on_ring(std::uint64_t index) {
    const float angle = static_cast<float>(index % 360U) * RADIANS_PER_DEGREE;
    return {RING_RADIUS * std::cos(angle), 0.5F, RING_RADIUS * std::sin(angle)};
}

} // namespace

std::int64_t next_crafted_id() {
    // Main thread only.
    static std::int64_t next = FIRST_CRAFTED_ID;
    // Post-increment, so the first call returns 1'000'000'000 and the next one 1'000'000'001.
    // Every flood and every snapshot record draws from this one sequence.
    return next++;
}

CraftedEvent::CraftedEvent(std::unique_ptr<game_events::GameEvent> &&message, std::size_t padding_bytes,
                           std::shared_ptr<std::atomic<std::uint64_t>> sent_count)
    : inner(std::move(message)), padding(padding_bytes), sent(std::move(sent_count)) {}

game_events::SerialisedMessage CraftedEvent::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    game_events::SerialisedMessage message = inner->serialise(builder);
    if (padding > 0) {
        // Copies the serialised bytes so zeros can follow them, e.g. 40 bytes with padding 8
        // become 48. The returned pointer then points into this member.
        padded.assign(message.first, message.first + message.second);
        padded.resize(padded.size() + padding, 0);
        message = {padded.data(), static_cast<std::uint32_t>(padded.size())};
    }
    // Counts each serialise call, padded or not. This is the only place a flood's progress
    // advances.
    sent->fetch_add(1);
    return message;
}

std::optional<FloodMessages> FloodMessages::of_kind(const std::string &kind) {
    static const std::pair<const char *, Kind> KINDS[] = {
        {"jewel", Kind::JEWEL},       {"pickup", Kind::PICKUP}, {"score", Kind::SCORE}, {"mixed", Kind::MIXED},
        {"snapshot", Kind::SNAPSHOT}, {"spawn", Kind::SPAWN},   {"state", Kind::STATE}};
    // Exact, case-sensitive match over the seven names.
    const auto *found =
        std::find_if(std::begin(KINDS), std::end(KINDS), [&kind](const auto &entry) { return kind == entry.first; });
    if (found == std::end(KINDS)) {
        return std::nullopt;
    }
    return FloodMessages(found->second);
}

FloodMessages &FloodMessages::set_state(const godot::Vector3 &position, const godot::Vector3 &velocity,
                                        float rotation) {
    state_position = position;
    state_velocity = velocity;
    state_rotation = rotation;
    return *this;
}

FloodMessages &FloodMessages::set_place(const godot::Vector3 &position) {
    place = position;
    return *this;
}

godot::Vector3 FloodMessages::place_of(std::uint64_t index) const {
    // A set place overrides every index; otherwise the index picks the ring spot.
    return place.value_or(on_ring(index));
}

std::unique_ptr<game_events::GameEvent> FloodMessages::next() {
    std::unique_ptr<game_events::GameEvent> message;
    if (kind == Kind::MIXED) {
        static constexpr Kind TURNS[] = {Kind::JEWEL, Kind::PICKUP, Kind::SCORE};
        // `made` counts messages already made, so made 0, 1, 2, 3 give jewel, pick-up, score, then
        // jewel again.
        message = of(TURNS[made % std::size(TURNS)]);
    } else if (kind == Kind::SPAWN) {
        // Even turns get the 512-record snapshot and odd turns an empty one, so a "spawn" flood of
        // 3 sends full, empty, full.
        message = made % 2 == 0 ? spawn_snapshot() : of(Kind::SNAPSHOT);
    } else {
        message = of(kind);
    }
    // Incremented only after the message is built, so the jewel made at turn n sits at ring index
    // n.
    ++made;
    return message;
}

std::unique_ptr<game_events::GameEvent> FloodMessages::of(Kind message_kind) {
    switch (message_kind) {
        case Kind::JEWEL:
            return std::make_unique<game_events::GoldSpawned>(next_crafted_id(), place_of(made));
        case Kind::PICKUP:
            return std::make_unique<game_events::GoldCollected>(next_crafted_id());
        case Kind::SCORE:
            return std::make_unique<game_events::GameScoreUpdated>(1);
        case Kind::STATE: {
            auto state = std::make_unique<game_events::PlayerActionedEvent>();
            state->set_position(state_position).set_velocity(state_velocity).set_y_rotation(state_rotation);
            return state;
        }
        case Kind::SPAWN:
            return spawn_snapshot();
        // Both fall through to the empty snapshot below. next() never passes MIXED here because it
        // picks one of the three turns instead.
        case Kind::SNAPSHOT:
        case Kind::MIXED:
            break;
    }
    return std::make_unique<game_events::EnemyLocationsEvent>(std::vector<game_events::EnemyLocation>{});
}

std::unique_ptr<game_events::GameEvent> FloodMessages::spawn_snapshot() {
    std::vector<game_events::EnemyLocation> records;
    records.reserve(SPAWN_RECORDS);
    for (std::size_t index = 0; index < SPAWN_RECORDS; ++index) {
        // Each record takes a fresh id, so one snapshot uses up 512 ids. Types cycle 0, 1, 2, and
        // ring positions wrap after 360 records.
        game_events::EnemyLocation record(next_crafted_id());
        record.set_type(static_cast<std::uint32_t>(index % 3)).set_is_alive(true).set_position(place_of(index));
        records.push_back(record);
    }
    return std::make_unique<game_events::EnemyLocationsEvent>(std::move(records));
}

void Floods::start(const std::string &kind, std::uint64_t count, FloodMessages &messages, std::size_t padding,
                   const Send &send) {
    // One counter per flood, shared by all of its events and its Flood entry, so floods started at
    // different times are tracked apart.
    auto sent = std::make_shared<std::atomic<std::uint64_t>>(0);
    for (std::uint64_t index = 0; index < count; ++index) {
        send(std::make_unique<CraftedEvent>(messages.next(), padding, sent));
    }
    under_way.push_back({kind, count, std::move(sent)});
}

std::vector<std::string> Floods::finished() {
    std::vector<std::string> reports;
    // One look at each counter: the broadcast thread may finish a flood between two looks, which
    // would drop it unreported.
    std::erase_if(under_way, [&reports](const Flood &flood) {
        // A flood with a count of 0 is reported on the first call.
        if (flood.sent->load() < flood.count) {
            return false;
        }
        reports.push_back("FLOODED " + flood.kind + " " + std::to_string(flood.count));
        return true;
    });
    return reports;
}
