/*
 * A fixture for tests that feed a lobby the server's link set-up messages, then check what it
 * sends back and what it shows. It builds on OnlineLobbyTest's recording server, boot_lobby,
 * requests and forget_requests. boot_offline points the manager at the server and stops the server
 * inside the boot callback, so the lobby ends up offline. open_member_stream drives one
 * about-to-join message through to a checked SDP report. The other helpers reach the lobby's chat
 * list, start button and players list, and the global traversal node, by node path.
 */
#pragma once

#include "support/link_messages.hpp"
#include "support/lobby_screen_fixture.hpp"

#include "util/gd_colours.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/item_list.hpp>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lobby_test {

// Converts a Godot string to std::string for gtest comparisons and failure messages.
inline std::string text_of(const godot::String &text) {
    return GDStringUtil::to_string(text);
}

// A lobby on a recording loopback server, fed the server's link set-up messages; its streams live
// in the global traversal node.
class LobbyLinksTest : public OnlineLobbyTest {
protected:
    static constexpr std::int64_t LOCAL = 10;

    // No server: the one-player state, the local player (id 0) owning the room.
    LobbyScreen *boot_offline() {
        // The manager is pointed at the server, and the server is stopped in the same callback, so
        // the lobby has no server to reach; wait_for_offline_lobby then checks that it reached the
        // offline state.
        LobbyScreen *lobby = boot_lobby([this](SyncManager *manager) {
            server.point(manager);
            server.stop();
        });
        // A null lobby means the boot itself failed, so only a booted lobby is waited on. The
        // lobby is still returned when it never goes offline, with a non-fatal failure recorded.
        if (lobby != nullptr && !wait_for_offline_lobby(lobby)) {
            ADD_FAILURE() << "the lobby never went offline";
        }
        return lobby;
    }

    // A member's stream to a joining player, its gathering reported; that report is forgotten.
    void open_member_stream(LobbyScreen *lobby, std::int64_t player_id, std::int64_t ice_request_id) {
        lobby->sync_on_message(
            link_messages::about_to_join(link_messages::Player{player_id, "Joiner"}, ice_request_id));
        // Exactly one SDP report, a successful one, must follow the single about-to-join message.
        const std::vector<link_messages::SdpReport> reports = link_messages::sdp_reports(requests(1));
        // A failed ASSERT returns only from this helper, so a caller that must stop has to check
        // HasFatalFailure itself.
        ASSERT_EQ(reports.size(), 1U);
        ASSERT_TRUE(reports[0].success) << "the stream gathers on loopback";
        // Clears the recording, so later checks see only the requests made after this stream was
        // opened.
        forget_requests();
    }

    NetworkTraversalManager *traversal() const {
        return engine.root()->get_node<NetworkTraversalManager>(NetworkTraversalManager::NODE_PATH);
    }

    static godot::ItemList *chat_lines(const godot::Node *lobby) {
        return lobby->get_node<godot::ItemList>(godot::NodePath((std::string(LobbyScreen::LOBBY_CHAT_INTERFACE_NAME) +
                                                                 "/" + LobbyChatInterface::SCROLL_CONTAINER_NAME + "/" +
                                                                 LobbyChatInterface::CHAT_MESSAGES_LIST_NAME)
                                                                    .c_str()));
    }
    static std::vector<std::string> chat_texts(const godot::Node *lobby) {
        std::vector<std::string> texts;
        const godot::ItemList *lines = chat_lines(lobby);
        // Collects every item's text in the order the list holds them, without colours.
        for (int index = 0; index < lines->get_item_count(); ++index) {
            texts.push_back(text_of(lines->get_item_text(index)));
        }
        return texts;
    }
    static godot::Button *start_button(const godot::Node *lobby) {
        return lobby->get_node<godot::Button>(godot::NodePath(
            (std::string(LobbyScreen::BOTTOM_BAR_NAME) + "/" + LobbyScreen::START_BUTTON_NAME).c_str()));
    }
    static LobbyPlayersList *players(const godot::Node *lobby) {
        return lobby->get_node<LobbyPlayersList>(godot::NodePath(
            (std::string(LobbyScreen::PLAYERS_SCROLL_CONTAINER_NAME) + "/" + LobbyScreen::LOBBY_PLAYERS_LIST_NAME)
                .c_str()));
    }
};

} // namespace lobby_test
