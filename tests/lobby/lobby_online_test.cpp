// The lobby end to end: game clients in processes of their own, each the whole game in the
// stand-in engine driven like a user, against the test sync server, with real ICE links on
// loopback (and through a coturn where a client is held to relayed candidates).
#include "support/lobby_clients_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

namespace {

using lobby_test::LobbyClient;
using lobby_test::LobbyClientsTest;
using lobby_test::row;

std::string link_up(std::int64_t player) {
    return "LINK " + std::to_string(player) + " up";
}

std::string link_closed(std::int64_t player) {
    return "LINK " + std::to_string(player) + " closed";
}

// Cases that set up links: coturn on the lobby's fixed port.
class LinkedLobbyTest : public LobbyClientsTest {
protected:
    // Longer than the four heartbeat periods (a second each) after which a silent peer is gone.
    static constexpr std::chrono::seconds HEARTBEAT_SILENCE{6};

    // `joiner` joins `owner`'s room by its code; true once the joiner's links (one per member) and
    // the owner's link to it are up and the joiner shows the owner's room.
    static bool join(LobbyClient &joiner, LobbyClient &owner, std::size_t expected_links = 1) {
        const std::size_t joiner_since = joiner.mark();
        const std::size_t owner_since = owner.mark();
        const std::int64_t owner_id = owner.own_id();
        joiner.send("JOIN " + owner.latest("ROOM").value_or("?"));
        const bool linked = test_support::wait_until(
            [&] {
                return joiner.count_lines(
                           [](const std::string &line) { return line.starts_with("LINK ") && line.ends_with(" up"); },
                           joiner_since) >= expected_links;
            },
            LobbyClient::STEP_LIMIT * 2);
        const std::int64_t joiner_id = joiner.own_id();
        return linked && joiner_id != 0 && owner.wait_line(link_up(joiner_id), owner_since) &&
               joiner.wait_value("ROOM", *owner.latest("ROOM")) &&
               joiner.wait_value("ROWS", [&](const std::string &rows) {
                   return rows.find(std::to_string(owner_id) + ":-O") != std::string::npos;
               });
    }

    // A room of two: the server, then a host and a guest started on the lobby, each in a room of
    // its own, and the guest joined to the host's room by its code. False at the first step that
    // fails; `room_host` and `room_guest` are set once both clients run.
    bool set_up_room_of_two(const std::string &guest_name = "guest") {
        if (!start_server()) {
            return false;
        }
        room_host = &start_client("host", {.start_on_lobby = true});
        room_guest = &start_client(guest_name, {.start_on_lobby = true});
        return in_own_room(*room_host) && in_own_room(*room_guest) && join(*room_guest, *room_host);
    }

    LobbyClient *room_host = nullptr;
    LobbyClient *room_guest = nullptr;
};

// Two clients, one from the home screen and one straight on the lobby, meet in a room by its
// code and use every lobby control: the start rule, chat, ready, character, difficulty, the owner
// handing the room over, and the new owner kicking the old one.
TEST_F(LinkedLobbyTest, TwoPlayersMeetInARoomByItsCodeAndUseItsControls) {
    ASSERT_TRUE(start_server());
    LobbyClient &host = start_client("host");
    LobbyClient &guest = start_client("guest", {.start_on_lobby = true});
    ASSERT_TRUE(host.wait_value("SCREEN", "home"));
    host.send("PLAY");
    ASSERT_TRUE(host.wait_value("SCREEN", "lobby"));
    ASSERT_TRUE(in_own_room(host));
    ASSERT_TRUE(in_own_room(guest));
    const std::int64_t h = host.own_id();
    const std::int64_t g = guest.own_id();
    ASSERT_NE(h, g);
    EXPECT_TRUE(host.wait_value("LEAVE", "disabled")) << "alone in the room";
    const std::string code = *host.latest("ROOM");

    std::size_t host_since = host.mark();
    ASSERT_TRUE(join(guest, host));
    EXPECT_TRUE(host.wait_line(
        [](const std::string &line) {
            return line.starts_with("CHAT white ") && line.ends_with(" is attempting to join the room...");
        },
        host_since));
    EXPECT_TRUE(host.wait_line(
        [](const std::string &line) {
            return line.starts_with("CHAT white ") && line.ends_with(" has joined the room");
        },
        host_since));
    EXPECT_TRUE(host.wait_value("ROWS", row(h, true, true, false) + " " + row(g, false, false, false)));
    EXPECT_TRUE(guest.wait_value("ROWS", row(h, false, true, false) + " " + row(g, true, false, false)));
    EXPECT_TRUE(host.wait_value("LEAVE", "enabled"));
    EXPECT_TRUE(guest.wait_value("LEAVE", "enabled"));
    EXPECT_EQ(host.latest("START"), "disabled") << "nobody is ready";

    // Start: only the owner, and only once everybody is ready.
    guest.send("READY " + std::to_string(g));
    EXPECT_TRUE(host.wait_value("ROWS", row(h, true, true, false) + " " + row(g, false, false, true)));
    EXPECT_EQ(host.latest("START"), "disabled");
    host.send("READY " + std::to_string(h));
    EXPECT_TRUE(host.wait_value("START", "enabled"));
    EXPECT_TRUE(guest.wait_value("ROWS", row(h, false, true, true) + " " + row(g, true, false, true)));
    EXPECT_EQ(guest.latest("START"), "disabled") << "not the owner";

    // Chat reaches both, the sender through the server's echo.
    std::size_t guest_since = guest.mark();
    host_since = host.mark();
    host.send("CHAT hello from the host");
    const auto from_host = [](const std::string &line) {
        return line.starts_with("CHAT white ") && line.ends_with(": hello from the host");
    };
    EXPECT_TRUE(host.wait_line(from_host, host_since));
    EXPECT_TRUE(guest.wait_line(from_host, guest_since));

    // The guest's next character shows on both.
    guest.send("CHARACTER " + std::to_string(g));
    EXPECT_TRUE(guest.wait_value("ROWS", row(h, false, true, true) + " " + row(g, true, false, true, 1)));
    EXPECT_TRUE(host.wait_value("ROWS", row(h, true, true, true) + " " + row(g, false, false, true, 1)));

    // The owner's difficulty, shown to both; only the owner's selector takes input.
    guest_since = guest.mark();
    host.send("DIFFICULTY 2");
    EXPECT_TRUE(host.wait_value("DIFFICULTY", "2 enabled"));
    EXPECT_TRUE(guest.wait_value("DIFFICULTY", "2 disabled"));
    EXPECT_TRUE(guest.wait_line("CHAT white The game difficulty is now set on hard mode", guest_since));

    // The room handed over: controls follow the owner.
    guest_since = guest.mark();
    host_since = host.mark();
    host.send("OWNER " + std::to_string(g));
    EXPECT_TRUE(guest.wait_line("CHAT white You are now the lobby owner", guest_since));
    EXPECT_TRUE(host.wait_line(
        [](const std::string &line) {
            return line.starts_with("CHAT white ") && line.ends_with(" is now the lobby owner");
        },
        host_since));
    EXPECT_TRUE(guest.wait_value("ROWS", row(g, true, true, true, 1) + " " + row(h, false, false, true)));
    EXPECT_TRUE(host.wait_value("ROWS", row(g, false, true, true, 1) + " " + row(h, true, false, true)));
    EXPECT_TRUE(guest.wait_value("DIFFICULTY", "2 enabled"));
    EXPECT_TRUE(host.wait_value("DIFFICULTY", "2 disabled"));
    EXPECT_TRUE(guest.wait_value("START", "enabled"));
    EXPECT_TRUE(host.wait_value("START", "disabled"));

    // The new owner kicks the old one, who lands in a fresh room of its own; the link goes.
    guest_since = guest.mark();
    host_since = host.mark();
    guest.send("KICK " + std::to_string(h));
    EXPECT_TRUE(guest.wait_value("ROWS", row(g, true, true, true, 1)));
    EXPECT_TRUE(guest.wait_line(link_closed(h), guest_since));
    EXPECT_TRUE(guest.wait_value("LEAVE", "disabled"));
    EXPECT_TRUE(host.wait_line(link_closed(g), host_since));
    EXPECT_TRUE(host.wait_value("ROWS", row(h, true, true, false)));
    EXPECT_TRUE(host.wait_value("ROOM", [&](const std::string &room) { return !room.empty() && room != code; }));
}

// Two players start a game from the lobby: both move to the game screen with the session the
// server made and the link carrying their heartbeats; the owner's game ends for both; play again
// brings both back to one room over a fresh link.
TEST_F(LinkedLobbyTest, TwoPlayersPlayAGameEndedByTheOwnerAndPlayAgain) {
    ASSERT_TRUE(set_up_room_of_two());
    LobbyClient &host = *room_host;
    LobbyClient &guest = *room_guest;
    const std::int64_t h = host.own_id();
    const std::int64_t g = guest.own_id();
    guest.send("READY " + std::to_string(g));
    ASSERT_TRUE(host.wait_value("ROWS", row(h, true, true, false) + " " + row(g, false, false, true)));
    host.send("READY " + std::to_string(h));
    ASSERT_TRUE(host.wait_value("START", "enabled"));

    host.send("START");
    const std::string session = std::to_string(std::min(h, g)) + (h < g ? ":O " : ":- ") +
                                std::to_string(std::max(h, g)) + (h < g ? ":-" : ":O");
    for (LobbyClient *client : {&host, &guest}) {
        ASSERT_TRUE(client->wait_value("SCREEN", "game")) << client->name;
        EXPECT_TRUE(client->wait_value("SESSION", session)) << client->name;
    }
    // The link carries the heartbeats: four missed ones would end the guest's game (its host gone).
    EXPECT_FALSE(guest.wait_value(
        "SCREEN", [](const std::string &screen) { return screen != "game"; }, HEARTBEAT_SILENCE))
        << "the game ended without its owner";

    host.send("END");
    EXPECT_TRUE(host.wait_value("SCREEN", "game_over"));
    EXPECT_TRUE(host.wait_value("GAME_OVER", "Time over"));
    EXPECT_TRUE(guest.wait_value("SCREEN", "game_over")) << "the server relays the owner's game over";

    const std::size_t host_since = host.mark();
    const std::size_t guest_since = guest.mark();
    host.send("AGAIN");
    // Back in the room first, so the guest's return is the join.
    ASSERT_TRUE(host.wait_line("STATUS CONNECTED", host_since));
    guest.send("AGAIN");
    EXPECT_TRUE(host.wait_line(link_up(g), host_since, LobbyClient::STEP_LIMIT * 2)) << "a fresh link";
    EXPECT_TRUE(guest.wait_line(link_up(h), guest_since, LobbyClient::STEP_LIMIT * 2));
    EXPECT_TRUE(host.wait_value("ROWS", row(h, true, true, false) + " " + row(g, false, false, false)));
    EXPECT_TRUE(guest.wait_value("ROWS", row(h, false, true, false) + " " + row(g, true, false, false)));
    EXPECT_TRUE(guest.wait_value("STATUS", "CONNECTED"));
}

// A third player joins a room of two, its links to both members going through the TURN server
// with the property file's password; then one member leaves, which closes only the links to it.
TEST_F(LinkedLobbyTest, ThirdPlayerLinksWithBothMembersThroughTheRelayAndALeaveClosesOneLink) {
    ASSERT_TRUE(set_up_room_of_two("second"));
    LobbyClient &host = *room_host;
    LobbyClient &second = *room_guest;
    LobbyClient &third = start_client("third", {.start_on_lobby = true, .relay_only = true});
    ASSERT_TRUE(in_own_room(third));
    const std::int64_t h = host.own_id();
    const std::int64_t s = second.own_id();
    const std::int64_t t = third.own_id();

    const std::size_t second_since = second.mark();
    ASSERT_TRUE(join(third, host, 2));
    EXPECT_TRUE(second.wait_line(link_up(t), second_since));
    const std::string rows =
        row(h, true, true, false) + " " + row(s, false, false, false) + " " + row(t, false, false, false);
    EXPECT_TRUE(host.wait_value("ROWS", rows));
    EXPECT_TRUE(third.wait_value("ROWS", row(h, false, true, false) + " " + row(s, false, false, false) + " " +
                                             row(t, true, false, false)));

    const std::size_t host_since = host.mark();
    const std::size_t third_since = third.mark();
    second.send("LEAVE");
    EXPECT_TRUE(host.wait_line(link_closed(s), host_since));
    EXPECT_TRUE(third.wait_line(link_closed(s), third_since));
    EXPECT_TRUE(host.wait_value("ROWS", row(h, true, true, false) + " " + row(t, false, false, false)));
    EXPECT_TRUE(third.wait_value("ROWS", row(h, false, true, false) + " " + row(t, true, false, false)));
    EXPECT_TRUE(second.wait_value("ROWS", row(s, true, true, false))) << "a fresh room of its own";
    // The link between the two who stayed is untouched.
    for (const std::string &line : host.lines()) {
        EXPECT_NE(line, link_closed(t));
    }
    for (const std::string &line : third.lines()) {
        EXPECT_NE(line, link_closed(h));
    }
    EXPECT_TRUE(host.wait_value("LEAVE", "enabled"));

    // Host and relayed set-ups logged their descriptions with the passwords masked; the teardown
    // reads each whole log once its client has ended and finds none in clear.
    for (const LobbyClient *client : {&host, &second, &third}) {
        const std::string log = read(folder / (client->name + ".log"));
        EXPECT_NE(log.find("Successfully gathered ICE candidates for player "), std::string::npos) << client->name;
        EXPECT_GT(lobby_test::masked_ice_passwords(log), 0U) << client->name;
    }
}

// A joiner held to relayed candidates with a wrong TURN password has no candidate, so its links
// fail: the join is refused on every client, and the owner's start comes back once it ended.
TEST_F(LinkedLobbyTest, FailedLinkRefusesTheJoinOnEveryClient) {
    ASSERT_TRUE(set_up_room_of_two("second"));
    LobbyClient &host = *room_host;
    LobbyClient &second = *room_guest;
    const std::int64_t h = host.own_id();
    const std::int64_t s = second.own_id();
    second.send("READY " + std::to_string(s));
    ASSERT_TRUE(host.wait_value("ROWS", row(h, true, true, false) + " " + row(s, false, false, true)));
    host.send("READY " + std::to_string(h));
    ASSERT_TRUE(host.wait_value("START", "enabled"));

    LobbyClient &refused =
        start_client("refused", {.start_on_lobby = true, .relay_only = true, .turn_password = "not-the-password"});
    ASSERT_TRUE(in_own_room(refused));
    const std::string own_code = *refused.latest("ROOM");
    const std::string code = *host.latest("ROOM");
    const std::size_t host_since = host.mark();
    const std::size_t second_since = second.mark();
    const std::size_t refused_since = refused.mark();
    refused.send("JOIN " + code);

    const auto member_line = [](const std::string &line) {
        return line.starts_with("CHAT red ") && line.find(" failed to join the room. Caused by: ") != std::string::npos;
    };
    EXPECT_TRUE(host.wait_line("START disabled", host_since)) << "while the join is pending";
    EXPECT_TRUE(host.wait_line(member_line, host_since, LobbyClient::STEP_LIMIT * 2));
    EXPECT_TRUE(second.wait_line(member_line, second_since, LobbyClient::STEP_LIMIT * 2));
    EXPECT_TRUE(refused.wait_line(
        [&](const std::string &line) {
            return line.starts_with("CHAT red You failed to join the room " + code + ". Caused by: ");
        },
        refused_since, LobbyClient::STEP_LIMIT * 2));
    EXPECT_TRUE(host.wait_value("START", "enabled")) << "the join has ended";
    EXPECT_TRUE(host.wait_value("ROWS", row(h, true, true, true) + " " + row(s, false, false, true)));
    EXPECT_TRUE(second.wait_value("ROWS", row(h, false, true, true) + " " + row(s, true, false, true)));
    const std::int64_t r = refused.own_id();
    EXPECT_TRUE(refused.wait_value("ROWS", row(r, true, true, false)));
    EXPECT_TRUE(refused.wait_value("ROOM", [&](const std::string &room) { return room != code && room != own_code; }))
        << "a fresh room of its own";
    EXPECT_TRUE(host.wait_line(link_closed(r), host_since));
    EXPECT_TRUE(second.wait_line(link_closed(r), second_since));
}

// The server stopping under a room of two: both lobbies go offline, their links closed, and the
// one-player game can still start.
TEST_F(LinkedLobbyTest, ServerStoppingBringsBothLobbiesOfflineAndTheOnePlayerGameStillStarts) {
    ASSERT_TRUE(set_up_room_of_two());
    LobbyClient &host = *room_host;
    LobbyClient &guest = *room_guest;
    const std::int64_t h = host.own_id();
    const std::int64_t g = guest.own_id();

    const std::size_t host_since = host.mark();
    const std::size_t guest_since = guest.mark();
    stop_server();
    for (LobbyClient *client : {&host, &guest}) {
        EXPECT_TRUE(client->wait_value("STATUS", "DISCONNECTED")) << client->name;
        EXPECT_TRUE(client->wait_value("ROWS", row(0, true, true, false))) << client->name;
        EXPECT_TRUE(client->wait_line("CHAT red You are offline", client == &host ? host_since : guest_since))
            << client->name;
        EXPECT_TRUE(client->wait_value("START", "disabled")) << client->name;
        EXPECT_TRUE(client->wait_value("DIFFICULTY", "1 enabled")) << client->name;
    }
    EXPECT_TRUE(host.wait_line(link_closed(g), host_since));
    EXPECT_TRUE(guest.wait_line(link_closed(h), guest_since));

    guest.send("READY 0");
    EXPECT_TRUE(guest.wait_value("START", "enabled"));
    guest.send("START");
    EXPECT_TRUE(guest.wait_value("SCREEN", "game"));
    EXPECT_TRUE(guest.wait_value("SESSION", "0:O"));
}

// Cases with the server alone: no links to set up.
class LobbyServerTest : public LobbyClientsTest {
protected:
    [[nodiscard]] bool with_turn_server() const override { return false; }
};

// A server announcing another game version: the lobby closes the connection and shows the update
// notice over its offline state, which the connection's end does not replace.
TEST_F(LobbyServerTest, OutdatedGameVersionShowsTheUpdateNoticeOffline) {
    ASSERT_TRUE(start_server({"--version", "19990101"}));
    LobbyClient &client = start_client("client");
    ASSERT_TRUE(client.wait_value("SCREEN", "home"));
    client.send("PLAY");
    EXPECT_TRUE(client.wait_value("SCREEN", "lobby"));
    EXPECT_TRUE(client.wait_value("STATUS", "Please update your game to play online"));
    EXPECT_TRUE(client.wait_value("ROWS", row(0, true, true, false)));
    EXPECT_TRUE(client.wait_line("CHAT red You are offline", 0));
    // The connection's end, reported after the close, leaves the notice.
    client.send("STATE");
    ASSERT_TRUE(client.wait_line("STATE END", 0));
    EXPECT_EQ(client.latest("STATUS"), "Please update your game to play online");
    client.send("EXIT");
    EXPECT_TRUE(client.wait_value("SCREEN", "home"));
}

} // namespace
