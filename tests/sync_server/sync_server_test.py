"""The test sync server's protocol rules, driven by scripted clients against the server process.

Every wait is bounded. That a client received nothing more is checked with a barrier (a second
authentication, whose answer must come next), never with a pause.
"""

import asyncio
import os
import re
import signal
import ssl
import subprocess
import sys
import tempfile
import unittest

import websockets

import sync_wire as wire
import test_authority
from sync_wire import GameRoomPlayerRequestChange as Change, GameRoomPlayerState as State
from sync_wire import IceStream, LobbyPlayer, Tag, Validator

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "sync_server.py")
VERSION = "test-version-7"
WAIT_SECONDS = 5.0
SPAWN_POINTS = 4


class ScriptedClient:
    def __init__(self, test, websocket, name):
        self.test = test
        self.websocket = websocket
        self.name = name
        self.id = None

    async def send(self, data):
        await self.websocket.send(data)

    async def receive(self):
        data = await asyncio.wait_for(self.websocket.recv(), WAIT_SECONDS)
        return wire.decode(data)

    async def expect(self, tag):
        message = await self.receive()
        self.test.assertEqual(wire.tag_name(tag), message.name, f"{self.name} got {message}")
        return message.body

    async def expect_state(self, state, player_id):
        body = await self.expect(Tag.RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED)
        self.test.assertEqual((wire.enum_name(State, state), player_id),
                              (wire.enum_name(State, body.state), body.player.player_id))
        return body.player

    async def expect_error(self, request_tag, validator):
        body = await self.expect(Tag.RESPONSE_ERROR)
        self.test.assertEqual((wire.tag_name(request_tag), wire.enum_name(Validator, validator)),
                              (wire.tag_name(body.request_type), wire.enum_name(Validator, body.validator)))

    async def expect_nothing_more(self):
        await self.send(wire.authenticate(self.name))
        self.test.assertEqual(self.id, (await self.expect(Tag.RESPONSE_AUTHENTICATE_PLAYER)).player_id)

    def record(self, **changes):
        player = LobbyPlayer(self.id, self.name, 1)
        for name, value in changes.items():
            setattr(player, name, value)
        return player


class ServerTestCase(unittest.IsolatedAsyncioTestCase):
    join_deadline = 10.0

    @classmethod
    def setUpClass(cls):
        cls.tls = tempfile.TemporaryDirectory()
        cls.paths = test_authority.make(cls.tls.name)

    @classmethod
    def tearDownClass(cls):
        cls.tls.cleanup()

    async def asyncSetUp(self):
        # The server's log goes to this process's stderr, which ctest shows when a test fails.
        self.server = subprocess.Popen(
            [sys.executable, SERVER, "--tls-dir", self.tls.name, "--version", VERSION, "--join-deadline",
             str(self.join_deadline)], stdout=subprocess.PIPE, text=True)
        # Whatever fails below, no server outlives its test.
        self.addCleanup(self.server.kill)
        line = await asyncio.wait_for(asyncio.to_thread(self.server.stdout.readline), WAIT_SECONDS)
        match = re.fullmatch(r"sync server listening on 127\.0\.0\.1:(\d+)\n", line)
        self.assertIsNotNone(match, line)
        self.port = int(match.group(1))
        # The client's way: the authority through the default verify paths, the name checked.
        self.tls_context = ssl.create_default_context(cafile=self.paths[test_authority.AUTHORITY])
        self.clients = []

    async def asyncTearDown(self):
        for client in self.clients:
            await client.websocket.close()
        self.server.send_signal(signal.SIGTERM)
        exit_status = await asyncio.to_thread(self.server.wait, WAIT_SECONDS)
        self.server.stdout.close()
        self.assertEqual(0, exit_status)

    async def connect(self, name):
        websocket = await asyncio.wait_for(
            websockets.connect(f"wss://localhost:{self.port}/", ssl=self.tls_context), WAIT_SECONDS)
        client = ScriptedClient(self, websocket, name)
        self.clients.append(client)
        return client

    async def authenticated(self, name):
        client = await self.connect(name)
        self.assertEqual(VERSION, (await client.expect(Tag.RESPONSE_WELCOME_MESSAGE)).version)
        await client.send(wire.authenticate(name))
        client.id = (await client.expect(Tag.RESPONSE_AUTHENTICATE_PLAYER)).player_id
        return client

    async def in_new_room(self, name):
        client = await self.authenticated(name)
        await client.send(wire.join_room(True))
        room = await client.expect(Tag.RESPONSE_GAME_ROOM_SNAPSHOT)
        self.assertTrue(room.joined_room)
        return client, room.game_room_key

    async def join_with_links(self, joiner, members, key=None):
        """Brokers one join the way clients do, checking each step's order; returns the joiner's
        final snapshot. `key` None: the join is already under way (play again)."""
        if key is not None:
            await joiner.send(wire.join_room(False, key))
        first = await joiner.expect(Tag.RESPONSE_GAME_ROOM_SNAPSHOT)
        self.assertTrue(first.joined_room)
        self.assertEqual(sorted(m.id for m in members + [joiner]), sorted(p.player_id for p in first.players))
        streams = await joiner.expect(Tag.RESPONSE_CREATE_ICE_STREAMS)
        self.assertEqual(sorted(m.id for m in members), sorted(streams.player_ids))
        ice_request_id = streams.ice_request_id
        for member in members:
            about = await member.expect(Tag.RESPONSE_PLAYER_IS_ABOUT_TO_JOIN)
            self.assertEqual((joiner.id, ice_request_id), (about.player.player_id, about.ice_request_id))
            await member.send(wire.ice_sdp(True, joiner.id, f"sdp {member.id} for {joiner.id}", ice_request_id))
            await joiner.send(wire.ice_sdp(True, member.id, f"sdp {joiner.id} for {member.id}", ice_request_id))
        # Each description reaches its peer labelled with the sender's id.
        for member in members:
            relayed = await member.expect(Tag.RESPONSE_CONNECT_ICE_PLAYERS)
            self.assertEqual([IceStream(joiner.id, f"sdp {joiner.id} for {member.id}")], relayed.streams)
        relayed = await joiner.expect(Tag.RESPONSE_CONNECT_ICE_PLAYERS)
        self.assertEqual(sorted((m.id, f"sdp {m.id} for {joiner.id}") for m in members),
                         sorted((s.player_id, s.sdp) for s in relayed.streams))
        for member in members:
            await member.send(wire.ice_status(joiner.id, True, ice_request_id))
            await joiner.send(wire.ice_status(member.id, True, ice_request_id))
        for client in members + [joiner]:
            await client.expect_state(State.PlayerJoined, joiner.id)
        final = await joiner.expect(Tag.RESPONSE_GAME_ROOM_SNAPSHOT)
        self.assertFalse(final.joined_room)
        return final

    async def room_of(self, count):
        owner, key = await self.in_new_room("owner")
        members = [owner]
        for index in range(1, count):
            joiner = await self.authenticated(f"player{index}")
            await joiner.send(wire.join_room(True))
            await joiner.expect(Tag.RESPONSE_GAME_ROOM_SNAPSHOT)
            await self.join_with_links(joiner, members, key)
            members.append(joiner)
        return members, key


class Session(ServerTestCase):
    async def test_welcome_then_authentication_gives_each_connection_its_own_id(self):
        first = await self.authenticated("ann")
        second = await self.authenticated("bob")
        self.assertNotEqual(first.id, second.id)
        # A lobby entered again on the open connection authenticates again and keeps its id.
        await first.expect_nothing_more()

    async def test_requests_before_authentication_are_refused(self):
        client = await self.connect("ann")
        await client.expect(Tag.RESPONSE_WELCOME_MESSAGE)
        await client.send(wire.join_room(True))
        await client.expect_error(Tag.REQUEST_JOIN_ROOM, Validator.PLAYER_AUTHENTICATED)

    async def test_unreadable_message_is_dropped_and_the_connection_stays(self):
        client = await self.authenticated("ann")
        await client.send(b"\xff" * 40)
        await client.expect_nothing_more()


class Joining(ServerTestCase):
    join_deadline = 2.0

    async def test_join_with_two_members_is_brokered_in_order(self):
        # The order of every step is checked by join_with_links, for one member and then two.
        members, _ = await self.room_of(3)
        for member in members:
            await member.expect_nothing_more()

    async def test_joiner_sees_the_members_and_is_not_owner(self):
        owner, key = await self.in_new_room("owner")
        joiner = await self.authenticated("joiner")
        final = await self.join_with_links(joiner, [owner], key)
        self.assertEqual((key, False, 2, 2), (final.game_room_key, final.is_lobby_owner, final.player_count,
                                               len(final.players)))
        self.assertEqual({owner.id: True, joiner.id: False}, {p.player_id: p.is_lobby_owner for p in final.players})

    async def test_stale_reports_are_ignored(self):
        owner, key = await self.in_new_room("owner")
        joiner = await self.authenticated("joiner")
        await joiner.send(wire.join_room(False, key))
        await joiner.expect(Tag.RESPONSE_GAME_ROOM_SNAPSHOT)
        ice_request_id = (await joiner.expect(Tag.RESPONSE_CREATE_ICE_STREAMS)).ice_request_id
        await owner.expect(Tag.RESPONSE_PLAYER_IS_ABOUT_TO_JOIN)
        # From an older set-up, and about a player outside this join.
        await joiner.send(wire.ice_status(owner.id, False, ice_request_id + 100))
        await owner.send(wire.ice_status(owner.id + 1000, False, ice_request_id))
        await owner.send(wire.ice_sdp(True, joiner.id, "sdp of owner", ice_request_id))
        await joiner.send(wire.ice_sdp(True, owner.id, "sdp of joiner", ice_request_id))
        await owner.expect(Tag.RESPONSE_CONNECT_ICE_PLAYERS)
        await joiner.expect(Tag.RESPONSE_CONNECT_ICE_PLAYERS)
        await owner.send(wire.ice_status(joiner.id, True, ice_request_id))
        await joiner.send(wire.ice_status(owner.id, True, ice_request_id))
        await owner.expect_state(State.PlayerJoined, joiner.id)

    async def test_failed_set_up_ends_in_fail_join_and_a_room_of_its_own(self):
        # (name, steps after both got their set-up messages: a client and what it sends, or the
        # tag it must receive next)
        relayed = Tag.RESPONSE_CONNECT_ICE_PLAYERS
        cases = [
            ("gathering failed", lambda owner, joiner, ice: [
                (joiner, wire.ice_sdp(False, owner.id, "", 0))]),
            ("link failed, request id unknown", lambda owner, joiner, ice: [
                (owner, wire.ice_sdp(True, joiner.id, "a", ice)), (joiner, wire.ice_sdp(True, owner.id, "b", ice)),
                (owner, relayed), (joiner, relayed), (owner, wire.ice_status(joiner.id, False, 0))]),
            ("deadline", lambda owner, joiner, ice: [
                (owner, wire.ice_sdp(True, joiner.id, "a", ice))]),
        ]
        owner, key = await self.in_new_room("owner")
        for name, reports in cases:
            with self.subTest(name):
                joiner = await self.authenticated(f"joiner {name}")
                await joiner.send(wire.join_room(False, key))
                await joiner.expect(Tag.RESPONSE_GAME_ROOM_SNAPSHOT)
                ice_request_id = (await joiner.expect(Tag.RESPONSE_CREATE_ICE_STREAMS)).ice_request_id
                await owner.expect(Tag.RESPONSE_PLAYER_IS_ABOUT_TO_JOIN)
                for client, step in reports(owner, joiner, ice_request_id):
                    if isinstance(step, bytes):
                        await client.send(step)
                    else:
                        await client.expect(step)
                failure = await owner.expect(Tag.RESPONSE_ICE_FAIL_JOIN_GAME_ROOM)
                self.assertEqual((joiner.id, owner.id, key), (failure.joining_player.player_id,
                                                             failure.failed_because_of.player_id,
                                                             failure.game_room_key))
                fresh = await joiner.expect(Tag.RESPONSE_GAME_ROOM_SNAPSHOT)
                self.assertTrue(fresh.joined_room and fresh.is_lobby_owner)
                self.assertNotEqual(key, fresh.game_room_key)
                self.assertEqual([joiner.id], [p.player_id for p in fresh.players])
                await joiner.expect(Tag.RESPONSE_ICE_FAIL_JOIN_GAME_ROOM)
                await owner.expect_nothing_more()
                await joiner.expect_nothing_more()

    async def test_refused_joins_come_after_a_snapshot_of_the_own_room(self):
        members, key = await self.room_of(SPAWN_POINTS)
        outsider, own_key = await self.in_new_room("outsider")
        cases = [
            ("unknown code", outsider, "NOSUCHROOM", Validator.GAME_ROOM_EXISTS),
            ("own room", outsider, own_key, Validator.JOINING_UNIQUE_GAME_ROOM),
            ("full room", outsider, key, Validator.GAME_ROOM_IS_NOT_FULL),
        ]
        for name, client, code, validator in cases:
            with self.subTest(name):
                await client.send(wire.join_room(False, code))
                room = await client.expect(Tag.RESPONSE_GAME_ROOM_SNAPSHOT)
                self.assertEqual((own_key, False), (room.game_room_key, room.joined_room))
                await client.expect_error(Tag.REQUEST_JOIN_ROOM, validator)


class RoomMessages(ServerTestCase):
    async def test_chat_and_difficulty_go_to_everyone_including_the_sender(self):
        (owner, other), _ = await self.room_of(2)
        await other.send(wire.chat_request("hello ✓"))
        await owner.send(wire.difficulty_request(2))
        for client in (owner, other):
            line = await client.expect(Tag.RESPONSE_CHAT_MESSAGE)
            self.assertEqual((other.id, "hello ✓"), (line.player_id, line.message))
            self.assertEqual(2, (await client.expect(Tag.RESPONSE_DIFFICULTY_CHANGED)).difficulty)

    async def test_refusals_name_their_validator(self):
        (owner, other), _ = await self.room_of(2)
        cases = [
            ("difficulty by a member", other, wire.difficulty_request(1), Tag.REQUEST_DIFFICULTY_CHANGED,
             Validator.PLAYER_IS_A_LOBBY_OWNER),
            ("start by a member", other, wire.start_game(), Tag.REQUEST_START_GAME,
             Validator.PLAYER_IS_A_LOBBY_OWNER),
            ("start before everyone is ready", owner, wire.start_game(), Tag.REQUEST_START_GAME,
             Validator.GAME_ROOM_EVERYONE_READY),
            ("empty chat line", owner, wire.chat_request(""), Tag.REQUEST_CHAT_MESSAGE,
             Validator.VALID_CHAT_MESSAGE),
            ("game over outside a game", owner, wire.game_over_request(5), Tag.REQUEST_GAME_OVER,
             Validator.PLAYER_IN_STATE),
        ]
        for name, client, request, tag, validator in cases:
            with self.subTest(name):
                await client.send(request)
                await client.expect_error(tag, validator)
        for client in (owner, other):
            await client.expect_nothing_more()

    async def test_leaving_tells_the_others_and_gives_a_fresh_room(self):
        (owner, other, third), key = await self.room_of(3)
        await owner.send(wire.leave_room())
        fresh = await owner.expect(Tag.RESPONSE_GAME_ROOM_SNAPSHOT)
        self.assertTrue(fresh.joined_room and fresh.is_lobby_owner and fresh.game_room_key != key)
        # The owner's room passes to the member who came first.
        for client in (other, third):
            await client.expect_state(State.PlayerLeave, owner.id)
            self.assertTrue((await client.expect_state(State.Owner, other.id)).is_lobby_owner)


class PlayerChanges(ServerTestCase):
    async def test_kick_reaches_everyone_then_the_kicked_gets_a_fresh_room(self):
        (owner, kicked, third), key = await self.room_of(3)
        await owner.send(wire.player_change(kicked.record(), Change.Kick))
        for client in (owner, kicked, third):
            await client.expect_state(State.Kick, kicked.id)
        for client in (owner, third):
            await client.expect_state(State.PlayerLeave, kicked.id)
        fresh = await kicked.expect(Tag.RESPONSE_GAME_ROOM_SNAPSHOT)
        self.assertTrue(fresh.joined_room and fresh.game_room_key != key)
        self.assertEqual([kicked.id], [p.player_id for p in fresh.players])

    async def test_changes_are_applied_for_everyone(self):
        (owner, other), _ = await self.room_of(2)
        cases = [
            ("ready", other, other.record(is_ready=True), Change.Ready, State.Ready,
             lambda p: p.is_ready),
            ("character", other, other.record(character_id=5), Change.Character, State.CharacterChanged,
             lambda p: p.character_id == 5),
            ("ownership", owner, other.record(), Change.Owner, State.Owner, lambda p: p.is_lobby_owner),
        ]
        for name, sender, target, change, state, applied in cases:
            with self.subTest(name):
                await sender.send(wire.player_change(target, change))
                for client in (owner, other):
                    self.assertTrue(applied(await client.expect_state(state, target.player_id)))

    async def test_refused_changes_answer_with_the_failed_state_and_the_servers_record(self):
        (owner, other), _ = await self.room_of(2)
        cases = [
            ("kick by a member", other, owner.record(), Change.Kick, State.KickFailed),
            ("kick oneself", owner, owner.record(), Change.Kick, State.KickFailed),
            ("ready for another", owner, other.record(is_ready=True), Change.Ready, State.ReadyFailed),
            ("ownership by a member", other, other.record(), Change.Owner, State.OwnerFailed),
            ("character out of range", other, other.record(character_id=9), Change.Character,
             State.CharacterChangedFailed),
            ("player not in the room", owner, LobbyPlayer(9999, "ghost"), Change.Kick, State.KickFailed),
        ]
        for name, sender, target, change, failed_state in cases:
            with self.subTest(name):
                await sender.send(wire.player_change(target, change))
                record = await sender.expect_state(failed_state, target.player_id)
                if target.player_id == other.id:
                    self.assertEqual((False, 0), (record.is_ready, record.character_id))
                await sender.expect_nothing_more()
        await owner.expect_nothing_more()


class Game(ServerTestCase):
    async def start_game(self, clients):
        for client in clients:
            await client.send(wire.player_change(client.record(is_ready=True), Change.Ready))
            for receiver in clients:
                await receiver.expect_state(State.Ready, client.id)
        await clients[0].send(wire.start_game())
        moves = [await client.expect(Tag.RESPONSE_MOVE_TO_GAME_SCREEN) for client in clients]
        return moves

    async def test_start_moves_everyone_with_unique_ids_one_owner_and_spawn_points_in_range(self):
        clients, _ = await self.room_of(3)
        await clients[0].send(wire.difficulty_request(1))
        for client in clients:
            await client.expect(Tag.RESPONSE_DIFFICULTY_CHANGED)
        moves = await self.start_game(clients)
        for move in moves:
            self.assertEqual(moves[0], move)
            self.assertEqual(1, move.difficulty)
            self.assertEqual(sorted(c.id for c in clients), sorted(p.player_id for p in move.players))
            self.assertEqual([clients[0].id], [p.player_id for p in move.players if p.is_lobby_owner])
            spawn_indexes = [p.spawn_index for p in move.players]
            self.assertEqual(len(spawn_indexes), len(set(spawn_indexes)))
            self.assertTrue(all(0 <= index < SPAWN_POINTS for index in spawn_indexes), spawn_indexes)

    async def test_game_over_relay_drop_and_play_again_with_fresh_links(self):
        (owner, second, third), key = await self.room_of(3)
        await self.start_game([owner, second, third])
        await owner.send(wire.game_over_request(1234))
        for client in (second, third):
            self.assertEqual(1234, (await client.expect(Tag.RESPONSE_GAME_OVER)).score)
        # A player who drops during the game leaves the others' game.
        await third.websocket.close()
        for client in (owner, second):
            await client.expect_state(State.PlayerLeave, third.id)
        # Back in the lobby: the first alone, the next linked afresh with those already back.
        await second.send(wire.play_again())
        alone = await second.expect(Tag.RESPONSE_GAME_ROOM_SNAPSHOT)
        self.assertEqual((key, True, [second.id]), (alone.game_room_key, alone.joined_room,
                                                    [p.player_id for p in alone.players]))
        await owner.send(wire.play_again())
        final = await self.join_with_links(owner, [second])
        self.assertTrue(final.is_lobby_owner)
        self.assertEqual({owner.id, second.id}, {p.player_id for p in final.players})


if __name__ == "__main__":
    unittest.main()
