"""The sync server's rules: players, rooms by code, brokered joins and the game's start and end.

Everything here runs on the event loop's one thread and never waits: a handler reads one request
and queues its responses on the connections (Connection.send). Timers come from `schedule`
(delay in seconds, callback) -> a handle with cancel().

What the client's handlers need of the server, kept throughout:
- a joiner gets its room snapshot (joined_room true) before the link set-up, as that snapshot
  stops every link on the client; later snapshots carry joined_room false;
- every join ends with the player-joined change or with fail-join, never neither;
- a refused join is preceded by a snapshot, as the join request put the lobby in its loading
  state; a player-joined change of the joiner itself is followed by a snapshot;
- player changes are refused with their "failed" states, never with an error response, which
  would leave the client's buttons locked.
"""

import collections
import itertools
import logging
import random
import string

import sync_wire as wire
from sync_wire import GamePlayer, GameRoomPlayerRequestChange as Change, GameRoomPlayerState as State
from sync_wire import IceStream, LobbyPlayer, Tag, Validator

log = logging.getLogger("sync_server")

# The game scene has four spawn points.
MAX_PLAYERS = 4
CHARACTER_COUNT = 6
DIFFICULTY_COUNT = 3
MAX_CHAT_BYTES = 512
ROOM_KEY_LENGTH = 5

IN_LOBBY = "lobby"
JOINING = "joining"
IN_GAME = "game"
# Back from a game, waiting for the join in progress to end before its own.
WAITING = "waiting"


class Refused(Exception):
    def __init__(self, validator, reason):
        super().__init__(reason)
        self.validator = validator


class Player:
    def __init__(self, player_id, connection):
        self.id = player_id
        self.connection = connection
        self.authenticated = False
        self.username = ""
        self.level = 0
        self.character_id = 0
        self.is_ready = False
        self.room = None
        self.place = None
        self.online = True

    def __repr__(self):
        return f"player {self.id} ({self.username!r})"


class PendingJoin:
    """One joiner's link set-up with the members that were in the room when it began."""

    def __init__(self, ice_request_id, joiner, member_ids):
        self.ice_request_id = ice_request_id
        self.joiner = joiner
        self.member_ids = list(member_ids)
        # (reporter id, peer id) -> the reporter's description for that peer.
        self.descriptions = {}
        self.connected = set()
        self.descriptions_relayed = False
        self.timer = None

    def pairs(self):
        for member_id in self.member_ids:
            yield member_id, self.joiner.id
            yield self.joiner.id, member_id

    def takes_part(self, reporter_id, peer_id):
        return (reporter_id, peer_id) in set(self.pairs())

    def first_unfinished_member(self):
        for member_id in self.member_ids:
            pair = {(member_id, self.joiner.id), (self.joiner.id, member_id)}
            if not pair <= self.connected:
                return member_id
        return self.member_ids[0]


class Room:
    def __init__(self, key, owner_id):
        self.key = key
        self.owner_id = owner_id
        self.difficulty = 0
        # Ordered by arrival: the first member takes over a departing owner's room.
        self.members = {}
        self.in_game = {}
        self.join = None
        self.waiting = collections.deque()
        # Records of the players of the join under way that are no longer in the room.
        self.departed = {}

    def everyone(self):
        return list(self.members.values()) + list(self.in_game.values())

    def record(self, player):
        return LobbyPlayer(player.id, player.username, player.level, player.id == self.owner_id, player.character_id,
                           player.is_ready)


class SyncRooms:
    def __init__(self, version, join_deadline, schedule, rng=None):
        self.version = version
        self.join_deadline = join_deadline
        self.schedule = schedule
        self.rng = rng or random.Random()
        self.rooms = {}
        self.player_ids = itertools.count(1)
        self.ice_request_ids = itertools.count(1)
        self.handlers = {
            Tag.REQUEST_AUTHENTICATE_PLAYER: self.on_authenticate,
            Tag.REQUEST_JOIN_ROOM: self.on_join_room,
            Tag.REQUEST_ICE_SDP_STRING: self.on_ice_description,
            Tag.REQUEST_ICE_CONNECTION_STATUS: self.on_ice_status,
            Tag.REQUEST_LEAVE_ROOM: self.on_leave_room,
            Tag.REQUEST_GAME_ROOM_PLAYER_CHANGE: self.on_player_change,
            Tag.REQUEST_CHAT_MESSAGE: self.on_chat,
            Tag.REQUEST_DIFFICULTY_CHANGED: self.on_difficulty,
            Tag.REQUEST_START_GAME: self.on_start_game,
            Tag.REQUEST_GAME_OVER: self.on_game_over,
            Tag.REQUEST_PLAY_AGAIN: self.on_play_again,
        }

    # Connections -----------------------------------------------------------------------------

    def connected(self, connection):
        player = Player(next(self.player_ids), connection)
        log.info("%r connected", player)
        self.send(player, wire.welcome(self.version))
        return player

    def received(self, player, data):
        try:
            message = wire.decode(data)
        except wire.MalformedMessage as error:
            log.warning("recv from %r: dropped, %s", player, error)
            return
        log.info("recv from %r: %s %s", player, message.name, _describe(message.body))
        handler = self.handlers.get(message.tag)
        if handler is None:
            log.warning("recv from %r: %s is not a request, ignored", player, message.name)
            return
        if message.tag != Tag.REQUEST_AUTHENTICATE_PLAYER and not player.authenticated:
            self.refuse(player, message.tag, Validator.PLAYER_AUTHENTICATED, "not authenticated")
            return
        try:
            handler(player, message.body)
        except Refused as refusal:
            self.refuse(player, message.tag, refusal.validator, str(refusal))

    def dropped(self, player):
        log.info("%r disconnected", player)
        player.online = False
        self.leave(player)

    def send(self, player, data):
        if not player.online:
            return
        message = wire.decode(data)
        log.info("send to %r: %s %s", player, message.name, _describe(message.body))
        player.connection.send(data)

    def refuse(self, player, tag, validator, reason):
        log.warning("refused %s of %r: %s", wire.tag_name(tag), player, reason)
        self.send(player, wire.error(tag, validator))

    def stop(self):
        for room in self.rooms.values():
            if room.join is not None and room.join.timer is not None:
                room.join.timer.cancel()

    # Requests --------------------------------------------------------------------------------

    def on_authenticate(self, player, body):
        # A lobby entered again on an open connection authenticates again: same id.
        player.authenticated = True
        player.username = body.username or ""
        player.level = body.level
        self.send(player, wire.authenticated(player.id))

    def on_join_room(self, player, body):
        if body.create_new_room:
            if player.place in (JOINING, IN_GAME, WAITING):
                self.refuse_join(player, Validator.PLAYER_IN_STATE, f"cannot make a room while {player.place}")
                return
            self.leave(player)
            self.enter_fresh_room(player)
            return
        key = (body.game_room_key or "").strip().upper()
        room = self.rooms.get(key)
        if player.place in (JOINING, IN_GAME, WAITING):
            self.refuse_join(player, Validator.PLAYER_IN_STATE, f"cannot join while {player.place}")
        elif room is None:
            self.refuse_join(player, Validator.GAME_ROOM_EXISTS, f"no room {key!r}")
        elif room is player.room:
            self.refuse_join(player, Validator.JOINING_UNIQUE_GAME_ROOM, f"already in room {key}")
        elif room.join is not None or room.in_game or room.waiting:
            self.refuse_join(player, Validator.GAME_ROOM_IN_STATE, f"room {key} is busy")
        elif len(room.members) >= MAX_PLAYERS:
            self.refuse_join(player, Validator.GAME_ROOM_IS_NOT_FULL, f"room {key} is full")
        else:
            self.leave(player)
            self.start_join(room, player)

    def refuse_join(self, player, validator, reason):
        if player.room is None:
            self.enter_fresh_room(player)
        else:
            self.send_snapshot(player.room, player, joined_room=False)
        self.refuse(player, Tag.REQUEST_JOIN_ROOM, validator, reason)

    def on_ice_description(self, player, body):
        stream = body.stream or IceStream(0, None)
        join = self.join_reported(player, stream.player_id, body.ice_request_id, "description")
        if join is None:
            return
        room = player.room
        if not body.success or not stream.sdp:
            log.warning("%r has no description for player %d", player, stream.player_id)
            self.fail_join(room, self.member_of_pair(join, player.id, stream.player_id))
            return
        join.descriptions[(player.id, stream.player_id)] = stream.sdp
        if not join.descriptions_relayed and len(join.descriptions) == 2 * len(join.member_ids):
            join.descriptions_relayed = True
            self.relay_descriptions(room, join)

    def on_ice_status(self, player, body):
        join = self.join_reported(player, body.player_id, body.ice_request_id, "link status")
        if join is None:
            return
        room = player.room
        if not body.connected:
            self.fail_join(room, self.member_of_pair(join, player.id, body.player_id))
            return
        join.connected.add((player.id, body.player_id))
        if join.connected >= set(join.pairs()):
            self.admit(room, join)

    def on_leave_room(self, player, body):
        if player.place != IN_LOBBY:
            raise Refused(Validator.PLAYER_IN_STATE, f"cannot leave while {player.place}")
        self.leave(player)
        self.enter_fresh_room(player)

    def on_player_change(self, player, body):
        wanted = body.player or LobbyPlayer()
        failed_states = {Change.Kick: State.KickFailed, Change.Ready: State.ReadyFailed,
                         Change.Owner: State.OwnerFailed, Change.Character: State.CharacterChangedFailed}
        failed_state = failed_states.get(body.change)
        if failed_state is None:
            raise Refused(Validator.UNKNOWN, f"unknown change {body.change}")
        room = player.room if player.place == IN_LOBBY else None
        target = room.members.get(wanted.player_id) if room is not None else None
        try:
            if room is None:
                raise Refused(Validator.PLAYER_IN_STATE, f"not in a lobby but {player.place}")
            if target is None:
                raise Refused(Validator.PLAYER_IN_STATE, f"player {wanted.player_id} is not in room {room.key}")
            if body.change == Change.Kick:
                self.kick(room, player, target)
            elif body.change == Change.Ready:
                self.change_ready(room, player, target, wanted.is_ready)
            elif body.change == Change.Owner:
                self.hand_over(room, player, target)
            else:
                self.change_character(room, player, target, wanted.character_id)
        except Refused as refusal:
            log.warning("refused %s of %r for player %d: %s (%s)", wire.enum_name(Change, body.change), player,
                        wanted.player_id, refusal, wire.enum_name(Validator, refusal.validator))
            record = room.record(target) if target is not None else wanted
            self.send(player, wire.player_state_changed(record, failed_state))

    def on_chat(self, player, body):
        room = self.lobby_of(player)
        text = body.message or ""
        if not text.strip() or len(text.encode("utf-8")) > MAX_CHAT_BYTES:
            raise Refused(Validator.VALID_CHAT_MESSAGE, "empty or too long")
        self.broadcast(room.members.values(), wire.chat(player.id, text))

    def on_difficulty(self, player, body):
        room = self.lobby_of(player)
        self.require_owner(room, player)
        if body.difficulty not in range(DIFFICULTY_COUNT):
            raise Refused(Validator.UNKNOWN, f"no difficulty {body.difficulty}")
        room.difficulty = body.difficulty
        self.broadcast(room.members.values(), wire.difficulty_changed(room.difficulty))

    def on_start_game(self, player, body):
        room = self.lobby_of(player)
        self.require_owner(room, player)
        if room.join is not None or room.in_game or room.waiting:
            raise Refused(Validator.GAME_ROOM_IN_STATE, "a join is under way or players are still in a game")
        if not all(member.is_ready for member in room.members.values()):
            raise Refused(Validator.GAME_ROOM_EVERYONE_READY, "not everyone is ready")
        players = [GamePlayer(member.id, member.username, member.level, member.id == room.owner_id,
                              member.character_id, spawn_index)
                   for spawn_index, member in enumerate(room.members.values())]
        self.broadcast(room.members.values(), wire.move_to_game(players, room.difficulty))
        for member in room.members.values():
            member.place = IN_GAME
            member.is_ready = False
        room.in_game, room.members = room.members, {}

    def on_game_over(self, player, body):
        if player.place != IN_GAME:
            raise Refused(Validator.PLAYER_IN_STATE, f"not in a game but {player.place}")
        room = player.room
        self.require_owner(room, player)
        self.broadcast([other for other in room.in_game.values() if other is not player], wire.game_over(body.score))

    def on_play_again(self, player, body):
        room = player.room
        if player.place != IN_GAME:
            log.info("%r plays again without a game to come back from", player)
            if player.place in (JOINING, WAITING):
                raise Refused(Validator.PLAYER_IN_STATE, f"cannot play again while {player.place}")
            self.leave(player)
            self.enter_fresh_room(player)
            return
        del room.in_game[player.id]
        player.is_ready = False
        if room.join is not None:
            player.place = WAITING
            room.waiting.append(player)
        else:
            self.start_join(room, player)

    # Rooms -----------------------------------------------------------------------------------

    def lobby_of(self, player):
        if player.place != IN_LOBBY:
            raise Refused(Validator.PLAYER_IN_STATE, f"not in a lobby but {player.place}")
        return player.room

    @staticmethod
    def require_owner(room, player):
        if room.owner_id != player.id:
            raise Refused(Validator.PLAYER_IS_A_LOBBY_OWNER, "not the owner")

    def new_room_key(self):
        while True:
            key = "".join(self.rng.choice(string.ascii_uppercase) for _ in range(ROOM_KEY_LENGTH))
            if key not in self.rooms:
                return key

    def enter_fresh_room(self, player):
        room = Room(self.new_room_key(), player.id)
        self.rooms[room.key] = room
        log.info("%r made room %s", player, room.key)
        self.place_in_lobby(room, player)
        self.send_snapshot(room, player, joined_room=True)

    @staticmethod
    def place_in_lobby(room, player):
        player.room = room
        player.place = IN_LOBBY
        player.is_ready = False
        room.members[player.id] = player

    def send_snapshot(self, room, receiver, joined_room):
        players = list(room.members.values())
        if receiver.id not in room.members:
            players.append(receiver)
        self.send(receiver, wire.snapshot(room.key, room.difficulty, room.owner_id == receiver.id,
                                          [room.record(player) for player in players], joined_room))

    def broadcast(self, players, data):
        for player in list(players):
            self.send(player, data)

    def leave(self, player):
        """Takes the player out of its room, telling the others; the room ends with its last player."""
        room = player.room
        if room is None:
            return
        if player.place == JOINING:
            self.fail_join(room, room.join.member_ids[0] if room.join.member_ids else player.id,
                           joiner_stays=False)
        elif player.place == WAITING:
            room.waiting.remove(player)
        else:
            record = room.record(player)
            room.members.pop(player.id, None)
            room.in_game.pop(player.id, None)
            if room.join is not None and player.id in room.join.member_ids:
                room.departed[player.id] = record
                self.fail_join(room, player.id, start_next=False)
            others = room.everyone()
            self.broadcast(others, wire.player_state_changed(record, State.PlayerLeave))
            if room.owner_id == player.id and others:
                room.owner_id = others[0].id
                self.broadcast(others, wire.player_state_changed(room.record(others[0]), State.Owner))
            self.start_next_waiting(room)
        player.room = None
        player.place = None
        self.close_if_empty(room)

    def close_if_empty(self, room):
        if not room.everyone() and room.join is None and not room.waiting:
            log.info("room %s closed", room.key)
            self.rooms.pop(room.key, None)

    def kick(self, room, player, target):
        self.require_owner(room, player)
        if target is player:
            raise Refused(Validator.PLAYER_IS_NOT_SAME, "cannot kick oneself")
        self.broadcast(room.members.values(), wire.player_state_changed(room.record(target), State.Kick))
        self.leave(target)
        self.enter_fresh_room(target)

    def change_ready(self, room, player, target, is_ready):
        if target is not player:
            raise Refused(Validator.PLAYER_IS_SAME, "only one's own ready flag")
        player.is_ready = is_ready
        self.broadcast(room.members.values(), wire.player_state_changed(room.record(player), State.Ready))

    def hand_over(self, room, player, target):
        self.require_owner(room, player)
        if target is player:
            raise Refused(Validator.PLAYER_IS_NOT_SAME, "already the owner")
        room.owner_id = target.id
        self.broadcast(room.members.values(), wire.player_state_changed(room.record(target), State.Owner))

    def change_character(self, room, player, target, character_id):
        if target is not player:
            raise Refused(Validator.PLAYER_IS_SAME, "only one's own character")
        if character_id not in range(CHARACTER_COUNT):
            raise Refused(Validator.UNKNOWN, f"no character {character_id}")
        player.character_id = character_id
        self.broadcast(room.members.values(), wire.player_state_changed(room.record(player), State.CharacterChanged))

    # Joins -----------------------------------------------------------------------------------

    def start_join(self, room, joiner):
        joiner.is_ready = False
        if not room.members:
            # Nobody to link with (the first player back from a game).
            self.place_in_lobby(room, joiner)
            self.send_snapshot(room, joiner, joined_room=True)
            self.start_next_waiting(room)
            return
        join = PendingJoin(next(self.ice_request_ids), joiner, room.members)
        room.join = join
        joiner.room = room
        joiner.place = JOINING
        log.info("%r joins room %s, ICE request id %d", joiner, room.key, join.ice_request_id)
        # First, as it stops every link on the joiner's side.
        self.send_snapshot(room, joiner, joined_room=True)
        self.broadcast(room.members.values(), wire.about_to_join(room.record(joiner), join.ice_request_id))
        self.send(joiner, wire.create_streams(join.member_ids, join.ice_request_id))
        join.timer = self.schedule(self.join_deadline, lambda: self.join_timed_out(room, join))

    def join_reported(self, player, peer_id, ice_request_id, what):
        """The join under way that this report belongs to, or None (logged) for a stale one."""
        room = player.room
        join = room.join if room is not None else None
        # The client reports request id 0 when its stream had none.
        if (join is None or not join.takes_part(player.id, peer_id)
                or ice_request_id not in (0, join.ice_request_id)):
            log.info("%r: %s for player %d, ICE request id %d, belongs to no join under way; ignored", player, what,
                     peer_id, ice_request_id)
            return None
        return join

    @staticmethod
    def member_of_pair(join, reporter_id, peer_id):
        return peer_id if reporter_id == join.joiner.id else reporter_id

    def relay_descriptions(self, room, join):
        # Each description goes to its peer, labelled with the id of the player it came from.
        joiner_id = join.joiner.id
        for member_id in join.member_ids:
            self.send(room.members[member_id], wire.connect_players(
                [IceStream(joiner_id, join.descriptions[(joiner_id, member_id)])], join.ice_request_id))
        self.send(join.joiner, wire.connect_players(
            [IceStream(member_id, join.descriptions[(member_id, joiner_id)]) for member_id in join.member_ids],
            join.ice_request_id))

    def end_join(self, room, join):
        if join.timer is not None:
            join.timer.cancel()
        room.join = None

    def admit(self, room, join):
        self.end_join(room, join)
        joiner = join.joiner
        self.place_in_lobby(room, joiner)
        log.info("%r admitted to room %s", joiner, room.key)
        self.broadcast(room.members.values(), wire.player_state_changed(room.record(joiner), State.PlayerJoined))
        self.send_snapshot(room, joiner, joined_room=False)
        room.departed.clear()
        self.start_next_waiting(room)

    def fail_join(self, room, because_of_id, joiner_stays=True, start_next=True):
        join = room.join
        self.end_join(room, join)
        joiner = join.joiner
        because_of = room.members.get(because_of_id)
        because_of_record = room.record(because_of) if because_of else room.departed.get(because_of_id)
        because_of_record = because_of_record or room.record(joiner)
        log.info("%r failed to join room %s because of player %d", joiner, room.key, because_of_id)
        failure = wire.failed_to_join(room.record(joiner), because_of_record, room.key)
        joiner.room = None
        joiner.place = None
        self.broadcast(room.members.values(), failure)
        room.departed.clear()
        if joiner_stays and joiner.online:
            # A room of its own first: its snapshot stops the joiner's links and clears its chat,
            # which then shows the failure.
            self.enter_fresh_room(joiner)
            self.send(joiner, failure)
        if start_next:
            self.start_next_waiting(room)
        self.close_if_empty(room)

    def join_timed_out(self, room, join):
        if room.join is not join:
            return
        log.warning("the join of %r to room %s ran out of time", join.joiner, room.key)
        join.timer = None
        self.fail_join(room, join.first_unfinished_member())

    def start_next_waiting(self, room):
        if room.join is None and room.waiting:
            self.start_join(room, room.waiting.popleft())


def _describe(body):
    fields = []
    for name, value in vars(body).items():
        text = repr(value)
        if len(text) > 120:
            text = text[:117] + "..."
        fields.append(f"{name}={text}")
    return "{" + ", ".join(fields) + "}"
