#pragma once

#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/network_message_observer.h"
#include "multiplayer/events/network_receivable_node.h"
#include "multiplayer/events/network_syncable_node.h"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <schemas/game_message_generated.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>

namespace godot {
class Label;
} // namespace godot

class GameMessageBus;
class GameSessionData;
class GlobalSignalCarrier;
class Gold;

// Drops a jewel where an enemy finished dying, counts each pick-up once, keeps the players'
// common score (mirrored into GameSessionData) and keeps jewels and score in step with the
// peers: every peer announces its own drops and pick-ups, receivers create each jewel once per id
// and keep the larger score. Child "GoldManager" of the game screen.
//
// Threads: unsafe_process_network_event runs on the coordinator's incoming thread and only fills
// the inbox; everything else, the collected ids and the score included, is main-thread only.
class GoldManager : public godot::Node,
                    public NetworkSyncableNode,
                    public NetworkMessageObserver,
                    public NetworkReceivableNode {
    GDCLASS(GoldManager, godot::Node)

public:
    static constexpr const char *GOLD_LABEL_NAME = "GoldLabel";
    static constexpr const char *GOLD_CONTAINER_NAME = "GoldContainer";
    // Jewels start this high above the death point and fall onto the ground.
    static constexpr float DROP_HEIGHT = 20.0F;
    // Received messages applied per frame; the rest wait for the next frames.
    static constexpr int MAX_MESSAGES_PER_FRAME = 5;
    // At most this many jewels lie in "GoldContainer" at once, whatever made them (a death here or
    // a peer's announcement): a drop beyond it is neither made nor announced, so neither a peer's
    // announcements nor enemies a lobby owner makes us kill can fill the scene. A game's own
    // deaths never come near it.
    static constexpr std::size_t MAX_JEWELS = 256;

    GoldManager();

    void _ready() override;
    void _process(double delta) override;
    void _enter_tree() override {}
    void _exit_tree() override {}
    void _physics_process(double) override {}

    // Stored only; not owned.
    GoldManager *set_game_message_bus(GameMessageBus *bus);

    // Slot of "signal_enemy_died": drops a jewel at the death point and announces it.
    void on_enemy_died(std::int64_t enemy_id, const godot::Vector3 &position);
    // Slot of "signal_gold_collected"; also applies a peer's pick-up.
    void on_gold_collected(std::int64_t gold_id);

    // A jewel at `position` unless one of that id is here or was collected, the position is not
    // finite or out of bounds, or the container is full. Announces nothing.
    GoldManager *create_gold(std::int64_t gold_id, const godot::Vector3 &position);
    [[nodiscard]] std::optional<Gold *> find_gold(std::int64_t gold_id) const;
    // The score, its label and the session's copy.
    void update_game_score(std::int32_t score);
    [[nodiscard]] std::int32_t get_game_score() const;

    [[nodiscard]] bool is_serialisation_enabled_for_this_instance() const override;
    [[nodiscard]] std::unordered_set<flatice::GAME_MESSAGE_TYPE> get_observed_events() const override;
    void unsafe_process_network_event(IncomingMessage &&message) override;
    void process_network_events(double delta) override;

    void process_gold_spawned_event(const flatice::GoldSpawned *event);
    void process_gold_collected_event(const flatice::GoldCollected *event);
    void process_game_score_updated_event(const flatice::GameScoreUpdated *event);

protected:
    static void _bind_methods();

private:
    [[nodiscard]] bool holds_or_collected(std::int64_t gold_id) const;
    // False when "GoldContainer" holds the cap of jewels, reported once until there is room again
    // (and at most once a second).
    bool has_room_for_jewel(std::int64_t gold_id);
    void drop_jewel(std::int64_t gold_id, const godot::Vector3 &position);

    std::unordered_set<std::int64_t> collected_gold_ids;
    std::int32_t game_score = 0;
    godot::Ref<godot::PackedScene> gold_scene;
    godot::Label *gold_label = nullptr;
    godot::Node *gold_container = nullptr;
    GameSessionData *game_session_data = nullptr;
    GameMessageBus *game_message_bus = nullptr;
    GlobalSignalCarrier *signal_carrier = nullptr;
    // Set once the jewel cap has been reported, until the container has room again.
    bool jewel_cap_reported = false;
};
