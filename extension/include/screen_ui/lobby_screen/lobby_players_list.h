#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/string.hpp>

class LobbyPlayer;

// The lobby's rows, one per player of the room, children of "PlayersContainer" named after their
// player id and stacked at a fixed pitch. The rows' signals are re-emitted unchanged under the
// same names, so the lobby screen connects to the list alone. The list never talks to the server.
class LobbyPlayersList : public godot::Control {
    GDCLASS(LobbyPlayersList, godot::Control)

public:
    static constexpr const char *NODE_NAME = "LobbyPlayersList";
    static constexpr const char *PLAYERS_CONTAINER_NAME = "PlayersContainer";
    static constexpr double ROW_HEIGHT = 167.0;
    // The last row needs no gap below it.
    static constexpr double ROW_GAP = 5.0;
    static constexpr const char *OFFLINE_STATUS_TEXT = "Not ready";

    LobbyPlayersList();
    ~LobbyPlayersList() override;
    LobbyPlayersList(const LobbyPlayersList &) = delete;
    LobbyPlayersList &operator=(const LobbyPlayersList &) = delete;

    void _ready() override;
    void _enter_tree() override;
    void _exit_tree() override;

    // Targets of every row's signals; each re-emits its signal on the list.
    void kick_button_pressed(std::int64_t player_id);
    void ready_button_pressed(std::int64_t player_id);
    void owner_button_pressed(std::int64_t player_id);
    void on_request_change_character(std::int64_t player_id, std::int32_t character_id);
    void on_player_microphone_volume_changed(std::int64_t player_id, float value);

    LobbyPlayersList *set_loading();
    LobbyPlayersList *set_online();
    // One row: the local player, id 0, owner of the lobby and not ready.
    LobbyPlayersList *set_offline(const godot::String &player_name, std::int32_t level);
    LobbyPlayersList *clear_players();
    // A row in the next free slot, with no id yet. The height is the caller's to update.
    LobbyPlayer *add_lobby_player();
    LobbyPlayersList *update_players_container_height();
    // Unlocking enables every button of every row; the lobby then applies its own rules.
    LobbyPlayersList *lock_ui(bool locked);
    [[nodiscard]] std::unordered_set<std::int64_t> get_current_players() const;
    LobbyPlayersList *for_each_player(const std::function<void(LobbyPlayer *)> &action);
    [[nodiscard]] bool has_lobby_player(std::int64_t id) const;
    [[nodiscard]] std::optional<LobbyPlayer *> get_lobby_player(std::int64_t id) const;
    // Null when there is no row.
    [[nodiscard]] LobbyPlayer *get_first_lobby_player() const;
    LobbyPlayer *get_or_create_lobby_player(std::int64_t id);
    // The rows below move up one pitch; the height is the caller's to update.
    LobbyPlayersList *remove_lobby_player(std::int64_t id);
    // One walk over the rows for all the ids.
    LobbyPlayersList *remove_lobby_players(const std::unordered_set<std::int64_t> &ids);
    // False when the row already showed the owner icon.
    bool make_lobby_owner(std::int64_t id);
    LobbyPlayersList *disable_ownership();
    // The owner's own row cannot be kicked or handed the ownership.
    LobbyPlayersList *enable_ownership(std::int64_t owner_id);
    // Owner first, then ascending id; the rows keep the slots they had. Rows already in order
    // stay in place (n log n), the others move without leaving the tree.
    LobbyPlayersList *sort();
    // False for an empty list.
    [[nodiscard]] bool is_everyone_ready() const;
    [[nodiscard]] std::int32_t get_player_count() const;

protected:
    static void _bind_methods();

private:
    [[nodiscard]] std::vector<LobbyPlayer *> rows() const;
    // By sorted rank: whether the row belongs to the longest run of `current` already in sorted
    // order.
    [[nodiscard]] static std::vector<bool> rows_in_order(const std::vector<LobbyPlayer *> &current,
                                                         const std::vector<LobbyPlayer *> &sorted);
    void set_minimum_height(std::int64_t row_count);

    // The rows' parent, found in _ready; not owned.
    godot::Control *players_container = nullptr;
    godot::Ref<godot::PackedScene> lobby_player_scene;
    std::atomic<std::int32_t> player_count{0};
};
