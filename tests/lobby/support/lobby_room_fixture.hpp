/*
 * A fixture that boots a lobby against a recording loopback server, authenticates it as LOCAL_ID,
 * and then drives it by feeding server messages straight into sync_on_message. The boot helpers
 * build on each other: boot_in_room_with assembles a snapshot, boot_in_room authenticates and then
 * feeds that snapshot, and boot_authenticated waits for the lobby's room request. Each boot stores
 * the screen in lobby, which feed and every accessor dereference, so they need a successful boot
 * first. open_link and start_join both use request id 100 plus the player id.
 */
#pragma once

#include "support/link_messages.hpp"
#include "support/lobby_screen_fixture.hpp"
#include "support/server_messages.hpp"

#include "multiplayer/juice/ice_options.h"
#include "util/gd_colours.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

namespace lobby_test {

// The id the fixture authenticates as and gives the local player in every snapshot it builds.
inline constexpr std::int64_t LOCAL_ID = 10;

// One chat item as tests compare it: its text, and whether its custom colour is exactly
// GDColours::RED; any other colour counts as not red.
struct ChatLine {
    std::string text;
    bool red = false;

    bool operator==(const ChatLine &) const = default;
    // Lets gtest print mismatched lines readably, for example red 'text'.
    friend std::ostream &operator<<(std::ostream &out, const ChatLine &line) {
        return out << (line.red ? "red '" : "white '") << line.text << "'";
    }
};

// A lobby connected to a recording server and authenticated as LOCAL_ID, then fed the server's
// messages as bytes.
class LobbyRoomTest : public LobbyScreenTest {
protected:
    // Designated initialisers have to follow the member order declared in server_messages::Player.
    static server_messages::Player local_player(bool owner = true, bool ready = false) {
        return {.id = LOCAL_ID, .name = std::string("Me"), .level = 3, .owner = owner, .character = 0, .ready = ready};
    }
    static server_messages::Player other_player(std::int64_t id, bool ready = false, bool owner = false) {
        return {.id = id,
                .name = "Player" + std::to_string(id),
                .level = 2,
                .owner = owner,
                .character = 0,
                .ready = ready};
    }

    // A room of these players, not just joined, its count the number listed.
    static server_messages::Snapshot room_of(std::vector<server_messages::Player> listed, bool owner = true,
                                             std::int32_t difficulty = 1) {
        server_messages::Snapshot room;
        room.owner = owner;
        room.difficulty = difficulty;
        // After this assignment players holds a value, which boot_in_room_with relies on when it
        // appends through ->.
        room.players = std::move(listed);
        return room;
    }

    // Authenticated, in no room yet (the loading state).
    LobbyScreen *boot_authenticated() {
        lobby = boot_lobby([this](SyncManager *manager) {
            server.connect(manager);
            // Blocks the boot callback until the manager reports a connection or DEADLINE passes.
            // The result is ignored, so a connection that never comes shows up only when the later
            // request wait fails.
            test_support::wait_until([manager] { return manager->is_connected(); }, DEADLINE);
        });
        if (lobby == nullptr) {
            return nullptr;
        }
        engine.iterations(1);
        feed(server_messages::authenticated(LOCAL_ID));
        // The two recorded requests are taken to be the authentication and the room request after
        // it; iterate_until runs frames until then or until its deadline.
        if (!iterate_until([&] { return server.received_types().size() >= 2U; })) {
            ADD_FAILURE() << "no room request after the authentication";
        }
        return lobby;
    }

    // Authenticated, then in the room the snapshot shows.
    LobbyScreen *boot_in_room(const server_messages::Snapshot &room) {
        // When booting failed, no snapshot is fed and the null lobby is returned.
        if (boot_authenticated() != nullptr) {
            feed(server_messages::snapshot(room));
        }
        return lobby;
    }

    // The local player and the given others, all in one room that the local player owns or not.
    LobbyScreen *boot_in_room_with(std::initializer_list<server_messages::Player> others, bool owner = true,
                                   bool everyone_ready = false) {
        // The local player comes first in the snapshot, followed by the others in the order given.
        server_messages::Snapshot room = room_of({local_player(owner, everyone_ready)}, owner);
        for (server_messages::Player other : others) {
            // everyone_ready can only raise readiness: a player passed in as ready stays ready
            // when everyone_ready is false.
            other.ready = other.ready || everyone_ready;
            room.players->push_back(other);
        }
        return boot_in_room(room);
    }

    void feed(const godot::PackedByteArray &bytes) { lobby->sync_on_message(bytes); }

    // How many requests of the type the server has received.
    std::size_t requests_of(flatsync::SYNC_MESSAGE_TYPE type) const {
        const std::vector<flatsync::SYNC_MESSAGE_TYPE> types = server.received_types();
        return static_cast<std::size_t>(std::count(types.begin(), types.end(), type));
    }
    // Frames until one more request of the type than `before` arrived; false at the deadline.
    bool await_request(flatsync::SYNC_MESSAGE_TYPE type, std::size_t before) {
        // The caller records requests_of(type) before acting and passes it as before; with before
        // 2, this waits for a third request of that type.
        return iterate_until([&] { return requests_of(type) > before; });
    }

    // Joins the names with '/', so {"A", "B"} gives the path "A/B", resolved relative to the lobby
    // node.
    template <typename T> T *under(std::initializer_list<const char *> names) const {
        std::string path;
        for (const char *name : names) {
            path += path.empty() ? name : std::string("/") + name;
        }
        return lobby->get_node<T>(godot::NodePath(path.c_str()));
    }

    LobbyPlayersList *players() const {
        return under<LobbyPlayersList>(
            {LobbyScreen::PLAYERS_SCROLL_CONTAINER_NAME, LobbyScreen::LOBBY_PLAYERS_LIST_NAME});
    }
    // Null when the list has no row with that id.
    LobbyPlayer *row(std::int64_t id) const { return players()->get_lobby_player(id).value_or(nullptr); }
    // Top to bottom as shown.
    std::vector<std::int64_t> row_ids_in_order() const {
        // The pairs sort by y first, so rows come out in vertical order; rows with the same y fall
        // back to ordering by id.
        std::vector<std::pair<float, std::int64_t>> placed;
        players()->for_each_player([&](LobbyPlayer *player) {
            placed.emplace_back(static_cast<float>(player->get_position().y), player->get_player_id());
        });
        std::sort(placed.begin(), placed.end());
        std::vector<std::int64_t> ids;
        for (const auto &[y, id] : placed) {
            ids.push_back(id);
        }
        return ids;
    }

    std::vector<ChatLine> chat() const {
        auto *list =
            under<godot::ItemList>({LobbyScreen::LOBBY_CHAT_INTERFACE_NAME, LobbyChatInterface::SCROLL_CONTAINER_NAME,
                                    LobbyChatInterface::CHAT_MESSAGES_LIST_NAME});
        std::vector<ChatLine> lines;
        for (std::int32_t index = 0; index < list->get_item_count(); ++index) {
            // Only an exact match with GDColours::RED marks a line as red.
            lines.push_back({GDStringUtil::to_string(list->get_item_text(index)),
                             list->get_item_custom_fg_color(index) == GDColours::RED});
        }
        return lines;
    }

    godot::Button *start_button() const {
        return under<godot::Button>({LobbyScreen::BOTTOM_BAR_NAME, LobbyScreen::START_BUTTON_NAME});
    }
    godot::Button *exit_button() const {
        return under<godot::Button>({LobbyScreen::BOTTOM_BAR_NAME, LobbyScreen::EXIT_BUTTON_NAME});
    }
    godot::OptionButton *selector() const {
        return under<godot::OptionButton>({LobbyScreen::BOTTOM_BAR_NAME, LobbyScreen::DIFFICULTY_SELECTOR_NAME});
    }
    godot::Button *leave_button() const {
        return under<godot::Button>({LobbyScreen::TOP_BAR_NAME, LobbyScreen::LOBBY_ROOM_CONNECTOR_NAME,
                                     LobbyRoomConnector::LEAVE_LOBBY_BUTTON_NAME});
    }
    godot::Button *row_button(std::int64_t id, const char *name) const {
        LobbyPlayer *found = row(id);
        // Null when the row is missing, rather than looking up a child of a null node.
        return found != nullptr ? found->get_node<godot::Button>(godot::NodePath(name)) : nullptr;
    }
    godot::Label *top_label(const char *name) const { return under<godot::Label>({LobbyScreen::TOP_BAR_NAME, name}); }

    AudioProcessManager::AudioProcessMode audio_mode() const {
        return engine.root()->get_node<VoiceChat>(VoiceChat::NODE_PATH)->get_audio_process_mode();
    }
    NetworkTraversalManager *traversal() const {
        return engine.root()->get_node<NetworkTraversalManager>(NetworkTraversalManager::NODE_PATH);
    }
    GameSessionData *session() const { return engine.root()->get_node<GameSessionData>(GameSessionData::NODE_PATH); }

    // A peer link to the player, as the link set-up would have opened it.
    void open_link(std::int64_t player_id) const {
        ICEOptions options;
        // Uses the same request id as start_join, 100 plus the player id, so player 4 gets request
        // 104.
        options.request_id = 100 + player_id;
        options.player_id = player_id;
        traversal()->create_stream(options);
    }
    bool has_link(std::int64_t player_id) const {
        // A player counts as linked when the traversal node holds any request id for it other than
        // NO_ICE_REQUEST_ID.
        return traversal()->get_ice_request_id(player_id) != NetworkTraversalManager::NO_ICE_REQUEST_ID;
    }

    // The server's word that the player is about to join: a link set-up under way with it.
    void start_join(std::int64_t player_id) {
        feed(link_messages::about_to_join(link_messages::Player{player_id, "Player" + std::to_string(player_id)},
                                          100 + player_id));
        // The player must be a pending join right after the message is fed; a failed ASSERT
        // returns only from this helper.
        ASSERT_TRUE(pending_joins().contains(player_id));
    }
    // Read from the lobby on each call, so it reflects the latest fed message.
    const std::unordered_set<std::int64_t> &pending_joins() const { return lobby->get_pending_ice_joins(); }

    test_support::LoopbackSyncServer server;
    LobbyScreen *lobby = nullptr;
};

} // namespace lobby_test
