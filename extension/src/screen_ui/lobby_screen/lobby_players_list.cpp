/*
 * Lays out LobbyPlayer rows, instanced from one scene, as children of a players container, placing
 * each one by hand at its slot times ROW_HEIGHT. Row signals are connected to handlers that
 * re-emit them under the same names, so the screen listens only to this node. Rows are found by
 * node name, the decimal player id. The list's minimum height follows the child count, and
 * player_count is kept by adding, removing and clearing. Removal closes gaps by shifting rows up,
 * and sort reorders children with as few moves as it can.
 */
#include "screen_ui/lobby_screen/lobby_players_list.h"

#include "screen_ui/lobby_screen/lobby_player.h"
#include "util/function_name_resolver.h"
#include "util/gd_colours.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <iterator>
#include <unordered_map>

using namespace godot;

namespace {
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<LobbyPlayersList, Method>();
}

Vector2 slot_position(std::int64_t slot) {
    // Slot 0 is the top; if ROW_HEIGHT were 50, slot 2 would sit at y = 100.
    return Vector2(0.0f, static_cast<real_t>(static_cast<double>(slot) * LobbyPlayersList::ROW_HEIGHT));
}
} // namespace

LobbyPlayersList::LobbyPlayersList()
    : lobby_player_scene(
          ResourceLoader::get_singleton()->load(LobbyPlayer::SCENE_PATH, String(), ResourceLoader::CACHE_MODE_REUSE)) {}

LobbyPlayersList::~LobbyPlayersList() {
    // Drops this node's reference to the row scene.
    lobby_player_scene.unref();
}

void LobbyPlayersList::_bind_methods() {
    ADD_SIGNAL(MethodInfo(LobbyPlayer::SIGNAL_KICK_BUTTON_PRESSED, PropertyInfo(Variant::INT, "player_id")));
    ADD_SIGNAL(MethodInfo(LobbyPlayer::SIGNAL_READY_BUTTON_PRESSED, PropertyInfo(Variant::INT, "player_id")));
    ADD_SIGNAL(MethodInfo(LobbyPlayer::SIGNAL_OWNER_BUTTON_PRESSED, PropertyInfo(Variant::INT, "player_id")));
    ADD_SIGNAL(MethodInfo(LobbyPlayer::SIGNAL_CHARACTER_CHANGED, PropertyInfo(Variant::INT, "player_id"),
                          PropertyInfo(Variant::INT, "character_id")));
    ADD_SIGNAL(MethodInfo(LobbyPlayer::SIGNAL_MIC_VOLUME_CHANGED, PropertyInfo(Variant::INT, "player_id"),
                          PropertyInfo(Variant::FLOAT, "mic_volume")));

    ClassDB::bind_method(D_METHOD(bound_name<&LobbyPlayersList::kick_button_pressed>()),
                         &LobbyPlayersList::kick_button_pressed);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyPlayersList::ready_button_pressed>()),
                         &LobbyPlayersList::ready_button_pressed);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyPlayersList::owner_button_pressed>()),
                         &LobbyPlayersList::owner_button_pressed);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyPlayersList::on_request_change_character>()),
                         &LobbyPlayersList::on_request_change_character);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyPlayersList::on_player_microphone_volume_changed>()),
                         &LobbyPlayersList::on_player_microphone_volume_changed);
}

void LobbyPlayersList::_ready() {
    players_container = GDUtil::find_node<Control>(this, PLAYERS_CONTAINER_NAME);
}

void LobbyPlayersList::_enter_tree() {}

void LobbyPlayersList::_exit_tree() {}

void LobbyPlayersList::kick_button_pressed(std::int64_t player_id) {
    GDUtil::emit_signal(this, LobbyPlayer::SIGNAL_KICK_BUTTON_PRESSED, player_id);
}

void LobbyPlayersList::ready_button_pressed(std::int64_t player_id) {
    GDUtil::emit_signal(this, LobbyPlayer::SIGNAL_READY_BUTTON_PRESSED, player_id);
}

void LobbyPlayersList::owner_button_pressed(std::int64_t player_id) {
    GDUtil::emit_signal(this, LobbyPlayer::SIGNAL_OWNER_BUTTON_PRESSED, player_id);
}

void LobbyPlayersList::on_request_change_character(std::int64_t player_id, std::int32_t character_id) {
    GDUtil::emit_signal(this, LobbyPlayer::SIGNAL_CHARACTER_CHANGED, player_id, character_id);
}

void LobbyPlayersList::on_player_microphone_volume_changed(std::int64_t player_id, float value) {
    GDUtil::emit_signal(this, LobbyPlayer::SIGNAL_MIC_VOLUME_CHANGED, player_id, value);
}

LobbyPlayersList *LobbyPlayersList::set_loading() {
    return clear_players();
}

LobbyPlayersList *LobbyPlayersList::set_online() {
    return this;
}

LobbyPlayersList *LobbyPlayersList::set_offline(const String &player_name, std::int32_t level) {
    clear_players();
    if (LobbyPlayer *row = add_lobby_player(); row != nullptr) {
        // Offline shows one local row with id 0 as owner, and its only enabled control is the
        // ready button.
        row->set_player_id(0)
            ->set_local_authority(true)
            ->set_player_name(player_name)
            ->set_player_level(level)
            ->enable_kick_button(false)
            ->enable_ready_button(true)
            ->enable_make_owner_button(false)
            ->set_is_lobby_owner(true)
            ->set_status_text(OFFLINE_STATUS_TEXT)
            ->set_status_text_colour(GDColours::RED)
            ->update_microphone_ui();
    }
    // add_lobby_player does not change the height, so it is set here from the child count.
    return update_players_container_height();
}

LobbyPlayersList *LobbyPlayersList::clear_players() {
    if (players_container != nullptr) {
        while (players_container->get_child_count() > 0) {
            Node *child = players_container->get_child(0);
            // queue_free deletes only later, so remove_child takes the row out now; without it the
            // child count would never fall and the loop would not end.
            players_container->remove_child(child);
            child->queue_free();
        }
    }
    player_count = 0;
    set_minimum_height(0);
    return this;
}

LobbyPlayer *LobbyPlayersList::add_lobby_player() {
    if (players_container == nullptr || lobby_player_scene.is_null()) {
        SPDLOG_ERROR("Cannot add a lobby player: the players container or the row scene {} is missing",
                     LobbyPlayer::SCENE_PATH);
        return nullptr;
    }
    Node *node = lobby_player_scene->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
    auto *row = Object::cast_to<LobbyPlayer>(node);
    if (row == nullptr) {
        SPDLOG_ERROR("The root of the row scene {} is no LobbyPlayer", LobbyPlayer::SCENE_PATH);
        if (node != nullptr) {
            memdelete(node);
        }
        return nullptr;
    }
    GDUtil::connect(row, LobbyPlayer::SIGNAL_KICK_BUTTON_PRESSED,
                    Callable(this, bound_name<&LobbyPlayersList::kick_button_pressed>()), 0);
    GDUtil::connect(row, LobbyPlayer::SIGNAL_READY_BUTTON_PRESSED,
                    Callable(this, bound_name<&LobbyPlayersList::ready_button_pressed>()), 0);
    GDUtil::connect(row, LobbyPlayer::SIGNAL_OWNER_BUTTON_PRESSED,
                    Callable(this, bound_name<&LobbyPlayersList::owner_button_pressed>()), 0);
    GDUtil::connect(row, LobbyPlayer::SIGNAL_MIC_VOLUME_CHANGED,
                    Callable(this, bound_name<&LobbyPlayersList::on_player_microphone_volume_changed>()), 0);
    GDUtil::connect(row, LobbyPlayer::SIGNAL_CHARACTER_CHANGED,
                    Callable(this, bound_name<&LobbyPlayersList::on_request_change_character>()), 0);

    // The new row takes the slot below the last child, so it is added at the bottom. Its id and
    // name are set by the caller.
    const std::int32_t slot = players_container->get_child_count();
    players_container->add_child(row);
    row->set_position(slot_position(slot));
    ++player_count;
    return row;
}

LobbyPlayersList *LobbyPlayersList::update_players_container_height() {
    // The height uses the child count, not player_count.
    set_minimum_height(players_container != nullptr ? players_container->get_child_count() : 0);
    return this;
}

LobbyPlayersList *LobbyPlayersList::lock_ui(bool locked) {
    return for_each_player([locked](LobbyPlayer *row) {
        // Unlocking enables all three buttons on every row, the owner's included; enable_ownership
        // or disable_ownership then apply the owner rule again.
        row->enable_kick_button(!locked)->enable_ready_button(!locked)->enable_make_owner_button(!locked);
    });
}

std::unordered_set<std::int64_t> LobbyPlayersList::get_current_players() const {
    std::unordered_set<std::int64_t> ids;
    for (const LobbyPlayer *row : rows()) {
        // Ids are collected in a set, so rows sharing an id count once.
        ids.insert(row->get_player_id());
    }
    return ids;
}

LobbyPlayersList *LobbyPlayersList::for_each_player(const std::function<void(LobbyPlayer *)> &action) {
    for (LobbyPlayer *row : rows()) {
        action(row);
    }
    return this;
}

bool LobbyPlayersList::has_lobby_player(std::int64_t id) const {
    // The row is found by node name, which set_player_id made the decimal id.
    return players_container != nullptr && players_container->has_node(NodePath(String::num_int64(id)));
}

std::optional<LobbyPlayer *> LobbyPlayersList::get_lobby_player(std::int64_t id) const {
    if (players_container == nullptr) {
        return std::nullopt;
    }
    Node *child = players_container->get_node_or_null(NodePath(String::num_int64(id)));
    if (child == nullptr) {
        return std::nullopt;
    }
    auto *row = Object::cast_to<LobbyPlayer>(child);
    // A child with that name that is not a LobbyPlayer is logged and treated as absent.
    if (row == nullptr) {
        SPDLOG_ERROR("Failed to cast the player id {} to LobbyPlayer", id);
        return std::nullopt;
    }
    return row;
}

LobbyPlayer *LobbyPlayersList::get_first_lobby_player() const {
    if (players_container == nullptr || players_container->get_child_count() == 0) {
        return nullptr;
    }
    return Object::cast_to<LobbyPlayer>(players_container->get_child(0));
}

LobbyPlayer *LobbyPlayersList::get_or_create_lobby_player(std::int64_t id) {
    if (const std::optional<LobbyPlayer *> row = get_lobby_player(id)) {
        return *row;
    }
    LobbyPlayer *row = add_lobby_player();
    // The row is added to the container first and only then gets its id and name.
    return row != nullptr ? row->set_player_id(id) : nullptr;
}

LobbyPlayersList *LobbyPlayersList::remove_lobby_player(std::int64_t id) {
    return remove_lobby_players({id});
}

// One walk over the rows, whatever the number of ids: each row kept moves up by the rows removed
// above it.
LobbyPlayersList *LobbyPlayersList::remove_lobby_players(const std::unordered_set<std::int64_t> &ids) {
    if (ids.empty()) {
        return this;
    }
    // The first row of each id goes.
    std::unordered_set<std::int64_t> wanted = ids;
    std::int64_t removed = 0;
    for (LobbyPlayer *row : rows()) {
        // erase both tests for the id and uses it up, so a second row with the same id is kept.
        // rows() is a copy taken before the loop, so removing children does not disturb the walk.
        if (wanted.erase(row->get_player_id()) > 0) {
            players_container->remove_child(row);
            row->queue_free();
            --player_count;
            ++removed;
        } else if (removed > 0) {
            // Example: of rows in slots 0 to 3, removing slot 1 lifts slots 2 and 3 by one row
            // height each, into slots 1 and 2.
            row->set_position(row->get_position() -
                              Vector2(0.0f, static_cast<real_t>(static_cast<double>(removed) * ROW_HEIGHT)));
        }
    }
    // The height is not updated here; update_players_container_height does that.
    return this;
}

bool LobbyPlayersList::make_lobby_owner(std::int64_t id) {
    const std::optional<LobbyPlayer *> new_owner = get_lobby_player(id);
    // Returns false only when the id already owns the lobby. An id with no row still clears the
    // owner mark from every row and returns true.
    const bool already_owner = new_owner.has_value() && (*new_owner)->is_lobby_owner();
    for_each_player([id](LobbyPlayer *row) { row->set_is_lobby_owner(row->get_player_id() == id); });
    return !already_owner;
}

LobbyPlayersList *LobbyPlayersList::disable_ownership() {
    return for_each_player([](LobbyPlayer *row) { row->enable_make_owner_button(false)->enable_kick_button(false); });
}

LobbyPlayersList *LobbyPlayersList::enable_ownership(std::int64_t owner_id) {
    return for_each_player([owner_id](LobbyPlayer *row) {
        // Every row except the owner's can be made owner or kicked.
        const bool other = row->get_player_id() != owner_id;
        row->enable_make_owner_button(other)->enable_kick_button(other);
    });
}

LobbyPlayersList *LobbyPlayersList::sort() {
    const std::vector<LobbyPlayer *> current = rows();
    std::vector<real_t> slots;
    slots.reserve(current.size());
    for (const LobbyPlayer *row : current) {
        // Slot positions are collected in child order, and the k-th slot later goes to the k-th
        // row in sorted order.
        slots.push_back(row->get_position().y);
    }
    std::vector<LobbyPlayer *> sorted = current;
    // For rows with distinct ids, operator< orders every pair, so the result does not depend on
    // std::sort being unstable.
    std::sort(sorted.begin(), sorted.end(), [](const LobbyPlayer *a, const LobbyPlayer *b) { return *a < *b; });

    // The rows that already stand in order stay where they are; every other row moves once, to
    // just after the row that precedes it in the sorted order.
    const std::vector<bool> staying = rows_in_order(current, sorted);
    for (std::size_t rank = 0; rank < sorted.size(); ++rank) {
        if (staying[rank]) {
            continue;
        }
        LobbyPlayer *row = sorted[rank];
        std::int32_t target = 0;
        if (rank > 0) {
            const std::int32_t previous = sorted[rank - 1]->get_index();
            // Ranks are handled in ascending order, so the previous sorted row already stands in
            // place. Taking a row out from before it shifts it up one index, hence target =
            // previous; from after it, the target is previous + 1. Example: with children [B, A,
            // C], sorted [A, C, B] and A, C staying, B at 0 moves to C's index 2, giving [A, C,
            // B].
            target = row->get_index() < previous ? previous : previous + 1;
        }
        // A moving rank 0 goes to index 0.
        players_container->move_child(row, target);
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const Vector2 slot(0.0f, slots[i]);
        // Only positions that differ are written.
        if (sorted[i]->get_position() != slot) {
            sorted[i]->set_position(slot);
        }
    }
    return this;
}

std::vector<bool> LobbyPlayersList::rows_in_order(const std::vector<LobbyPlayer *> &current,
                                                  const std::vector<LobbyPlayer *> &sorted) {
    // The longest run of rows, in child order, whose sorted ranks increase (patience sorting,
    // n log n): those need not move.
    std::unordered_map<const LobbyPlayer *, std::size_t> rank_of;
    rank_of.reserve(sorted.size());
    for (std::size_t rank = 0; rank < sorted.size(); ++rank) {
        rank_of.emplace(sorted[rank], rank);
    }
    std::vector<std::size_t> ranks;
    ranks.reserve(current.size());
    for (const LobbyPlayer *row : current) {
        // Both vectors hold the same rows, so each lookup with at finds its row.
        ranks.push_back(rank_of.at(row));
    }
    // tails[k]: the position in `ranks` of the smallest last rank of a run of length k + 1.
    std::vector<std::size_t> tails;
    std::vector<std::size_t> before(ranks.size(), ranks.size());
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        // The comparison uses the ranks behind the stored positions. The first tail whose rank is
        // not below ranks[i] is replaced, so ranks[i] extends the longest run whose last rank is
        // smaller.
        const auto place = std::lower_bound(tails.begin(), tails.end(), ranks[i],
                                            [&](std::size_t tail, std::size_t rank) { return ranks[tail] < rank; });
        if (place != tails.begin()) {
            // before[i] links to the previous element of that run; ranks.size() marks the start of
            // a run.
            before[i] = *std::prev(place);
        }
        if (place == tails.end()) {
            tails.push_back(i);
        } else {
            *place = i;
        }
    }
    std::vector<bool> staying(sorted.size(), false);
    // Walks the best run backwards from its last element until it reaches the size marker. With
    // ranks [2, 0, 1] the run is positions 1 and 2, so ranks 0 and 1 stay and only rank 2 moves.
    // Empty input starts at the marker and marks nothing.
    for (std::size_t i = tails.empty() ? ranks.size() : tails.back(); i < ranks.size(); i = before[i]) {
        staying[ranks[i]] = true;
    }
    return staying;
}

bool LobbyPlayersList::is_everyone_ready() const {
    const std::vector<LobbyPlayer *> all = rows();
    // An empty list is not ready.
    return !all.empty() && std::all_of(all.begin(), all.end(), [](const LobbyPlayer *row) { return row->is_ready(); });
}

std::int32_t LobbyPlayersList::get_player_count() const {
    return player_count;
}

std::vector<LobbyPlayer *> LobbyPlayersList::rows() const {
    std::vector<LobbyPlayer *> found;
    if (players_container == nullptr) {
        return found;
    }
    const std::int32_t count = players_container->get_child_count();
    found.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // Children that are not LobbyPlayer are skipped.
        if (auto *row = Object::cast_to<LobbyPlayer>(players_container->get_child(i))) {
            found.push_back(row);
        }
    }
    return found;
}

void LobbyPlayersList::set_minimum_height(std::int64_t row_count) {
    // The gap after the last row is not counted: 3 rows with ROW_HEIGHT 50 and ROW_GAP 10 would
    // give 140. No rows gives 0 rather than a negative height.
    const double height = row_count == 0 ? 0.0 : static_cast<double>(row_count) * ROW_HEIGHT - ROW_GAP;
    // Only the height changes; the width keeps its current minimum.
    set_custom_minimum_size(Vector2(get_custom_minimum_size().x, static_cast<real_t>(height)));
}
