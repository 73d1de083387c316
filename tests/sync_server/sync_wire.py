"""Sync messages to and from bytes, over the flatc-generated Python code of the schema.

Every message is one finished buffer whose root is a SyncMessage: no file identifier, no size
prefix. Decoded messages are plain values (Message, LobbyPlayer, GamePlayer, IceStream), so
the server and its tests never touch a buffer. The generated package (flatsync) and
union_members.py come from the build folder, which must be on the module path.
"""

import importlib
from dataclasses import dataclass, field
from types import SimpleNamespace

import flatbuffers
from flatsync.GameRoomPlayerRequestChange import GameRoomPlayerRequestChange
from flatsync.GameRoomPlayerState import GameRoomPlayerState
from flatsync.SYNC_MESSAGE_TYPE import SYNC_MESSAGE_TYPE as Tag
from flatsync.SyncMessage import SyncMessage
from flatsync.Validator import Validator
from union_members import STRUCT_TYPES, UNION_MEMBERS

__all__ = [
    "Tag", "Validator", "GameRoomPlayerState", "GameRoomPlayerRequestChange", "LobbyPlayer",
    "GamePlayer", "IceStream", "Message", "MalformedMessage", "decode", "tag_name", "enum_name",
]

TAG_NAMES = {value: name for name, value in vars(Tag).items() if not name.startswith("_")}


def enum_name(enum, value):
    for name, member in vars(enum).items():
        if not name.startswith("_") and member == value:
            return name
    return str(value)


def tag_name(tag):
    return TAG_NAMES.get(tag, f"TAG_{tag}")


@dataclass
class LobbyPlayer:
    player_id: int = 0
    username: str = ""
    level: int = 0
    is_lobby_owner: bool = False
    character_id: int = 0
    is_ready: bool = False


@dataclass
class GamePlayer:
    player_id: int = 0
    username: str = ""
    level: int = 0
    is_lobby_owner: bool = False
    character_id: int = 0
    spawn_index: int = 0


@dataclass
class IceStream:
    player_id: int = 0
    sdp: str = ""


@dataclass
class Message:
    tag: int
    # The body's fields by their schema names; empty when the message has no body.
    body: SimpleNamespace = field(default_factory=SimpleNamespace)

    @property
    def name(self):
        return tag_name(self.tag)


class MalformedMessage(ValueError):
    pass


# Reading -------------------------------------------------------------------------------------


def _text(value):
    return value.decode("utf-8", "replace") if value is not None else None


def _lobby_player(table):
    if table is None:
        return None
    return LobbyPlayer(table.PlayerId(), _text(table.Username()), table.Level(), table.IsLobbyOwner(),
                       table.CharacterId(), table.IsReady())


def _game_player(table):
    return GamePlayer(table.PlayerId(), _text(table.Username()), table.Level(), table.IsLobbyOwner(),
                      table.CharacterId(), table.SpawnIndex())


def _ice_stream(table):
    return None if table is None else IceStream(table.PlayerId(), _text(table.Sdp()))


def _items(table, name, read):
    if getattr(table, f"{name}IsNone")():
        return None
    return [read(getattr(table, name)(index)) for index in range(getattr(table, f"{name}Length")())]


_READERS = {
    "WelcomeResponse": lambda t: dict(version=_text(t.Version())),
    "AuthenticatePlayerRequest": lambda t: dict(username=_text(t.Username()), level=t.Level()),
    "AuthenticatePlayerResponse": lambda t: dict(player_id=t.PlayerId()),
    "JoinGameRoomRequest": lambda t: dict(create_new_room=t.CreateNewRoom(), game_room_key=_text(t.GameRoomKey())),
    "PlayerIsAboutToJoinResponse": lambda t: dict(player=_lobby_player(t.Player()), ice_request_id=t.IceRequestId()),
    "IcePlayerFailedToJoinGameRoomResponse": lambda t: dict(
        joining_player=_lobby_player(t.JoiningPlayer()), failed_because_of=_lobby_player(t.FailedBecauseOf()),
        game_room_key=_text(t.GameRoomKey()), flag=t.Flag()),
    "GameRoomSnapshotResponse": lambda t: dict(
        game_room_key=_text(t.GameRoomKey()), difficulty=t.Difficulty(), is_lobby_owner=t.IsLobbyOwner(),
        player_count=t.PlayerCount(), players=_items(t, "Players", _lobby_player), joined_room=t.JoinedRoom()),
    "CreateICEStreamsResponse": lambda t: dict(
        player_ids=None if t.PlayerIdsIsNone() else [t.PlayerIds(i) for i in range(t.PlayerIdsLength())],
        ice_request_id=t.IceRequestId()),
    "IceSdpRequest": lambda t: dict(success=t.Success(), stream=_ice_stream(t.Stream()),
                                    ice_request_id=t.IceRequestId()),
    "IceConnectPlayersResponse": lambda t: dict(streams=_items(t, "Streams", _ice_stream),
                                                ice_request_id=t.IceRequestId()),
    "IceConnectionStatusRequest": lambda t: dict(player_id=t.PlayerId(), connected=t.Connected(),
                                                 ice_request_id=t.IceRequestId()),
    "LeaveGameRoomRequest": lambda t: {},
    "GameRoomPlayerStateChangeRequest": lambda t: dict(player=_lobby_player(t.Player()), change=t.Change()),
    "GameRoomPlayerStateChangedResponse": lambda t: dict(player=_lobby_player(t.Player()), state=t.State()),
    "ChatMessageRequest": lambda t: dict(message=_text(t.Message())),
    "ChatMessageResponse": lambda t: dict(player_id=t.PlayerId(), message=_text(t.Message())),
    "DifficultyChangedRequest": lambda t: dict(difficulty=t.Difficulty()),
    "DifficultyChangedResponse": lambda t: dict(difficulty=t.Difficulty()),
    "StartGameRequest": lambda t: {},
    "MoveToGameScreenResponse": lambda t: dict(players=_items(t, "Players", _game_player), difficulty=t.Difficulty()),
    "GameOverRequest": lambda t: dict(score=t.Score()),
    "GameOverResponse": lambda t: dict(score=t.Score()),
    "PlayAgainRequest": lambda t: {},
    "ResponseError": lambda t: dict(request_type=t.RequestType(), validator=t.Validator()),
}


def _generated_class(type_name):
    return getattr(importlib.import_module(f"flatsync.{type_name}"), type_name)


def decode(data):
    """The message in `data`; raises MalformedMessage when it cannot be read.

    Python's FlatBuffers has no verifier: a hostile buffer shows up as a failed read (an offset
    outside the buffer), which is caught here.
    """
    try:
        if len(data) < 12:
            raise MalformedMessage(f"{len(data)} bytes is too short for a message")
        root = SyncMessage.GetRootAs(data, 0)
        tag = root.MessageType()
        type_name = UNION_MEMBERS.get(tag_name(tag))
        value = root.Message()
        if type_name is None or value is None:
            if type_name in STRUCT_TYPES:
                raise MalformedMessage(f"{tag_name(tag)} without its value")
            return Message(tag)
        body = _generated_class(type_name)()
        body.Init(value.Bytes, value.Pos)
        return Message(tag, SimpleNamespace(**_READERS[type_name](body)))
    except MalformedMessage:
        raise
    except Exception as error:  # any read outside the buffer
        raise MalformedMessage(f"unreadable message: {error!r}") from error


# Writing -------------------------------------------------------------------------------------


def _module(type_name):
    return importlib.import_module(f"flatsync.{type_name}")


def _table(builder, type_name, **fields):
    """One table; `fields` by their generated names (offsets already made), None left out."""
    module = _module(type_name)
    getattr(module, f"{type_name}Start")(builder)
    for name, value in fields.items():
        if value is not None:
            getattr(module, f"{type_name}Add{name}")(builder, value)
    return getattr(module, f"{type_name}End")(builder)


def _struct(builder, type_name, *values):
    return getattr(_module(type_name), f"Create{type_name}")(builder, *values)


def _offsets(builder, offsets):
    builder.StartVector(4, len(offsets), 4)
    for offset in reversed(offsets):
        builder.PrependUOffsetTRelative(offset)
    return builder.EndVector()


def _longs(builder, values):
    builder.StartVector(8, len(values), 8)
    for value in reversed(values):
        builder.PrependInt64(value)
    return builder.EndVector()


def _write_lobby_player(builder, player):
    name = builder.CreateString(player.username)
    return _table(builder, "LobbyPlayer", PlayerId=player.player_id, Username=name, Level=player.level,
                  IsLobbyOwner=player.is_lobby_owner, CharacterId=player.character_id, IsReady=player.is_ready)


def _write_game_player(builder, player):
    name = builder.CreateString(player.username)
    return _table(builder, "GamePlayer", PlayerId=player.player_id, Username=name, Level=player.level,
                  IsLobbyOwner=player.is_lobby_owner, CharacterId=player.character_id,
                  SpawnIndex=player.spawn_index)


def _write_ice_stream(builder, stream):
    sdp = builder.CreateString(stream.sdp)
    return _table(builder, "IceStream", PlayerId=stream.player_id, Sdp=sdp)


def _finish(builder, tag, value):
    import flatsync.SyncMessage as root

    root.SyncMessageStart(builder)
    root.SyncMessageAddMessageType(builder, tag)
    if value is not None:
        root.SyncMessageAddMessage(builder, value)
    builder.Finish(root.SyncMessageEnd(builder))
    return bytes(builder.Output())


def _message(tag, write):
    builder = flatbuffers.Builder(256)
    return _finish(builder, tag, write(builder))


# Responses, server to client.


def welcome(version):
    return _message(Tag.RESPONSE_WELCOME_MESSAGE,
                    lambda b: _table(b, "WelcomeResponse", Version=b.CreateString(version)))


def authenticated(player_id):
    return _message(Tag.RESPONSE_AUTHENTICATE_PLAYER, lambda b: _struct(b, "AuthenticatePlayerResponse", player_id))


def about_to_join(player, ice_request_id):
    return _message(Tag.RESPONSE_PLAYER_IS_ABOUT_TO_JOIN, lambda b: _table(
        b, "PlayerIsAboutToJoinResponse", Player=_write_lobby_player(b, player), IceRequestId=ice_request_id))


def failed_to_join(joining_player, failed_because_of, game_room_key):
    def write(b):
        joining = _write_lobby_player(b, joining_player)
        because_of = _write_lobby_player(b, failed_because_of)
        key = b.CreateString(game_room_key)
        return _table(b, "IcePlayerFailedToJoinGameRoomResponse", JoiningPlayer=joining, FailedBecauseOf=because_of,
                      GameRoomKey=key)

    return _message(Tag.RESPONSE_ICE_FAIL_JOIN_GAME_ROOM, write)


def snapshot(game_room_key, difficulty, is_lobby_owner, players, joined_room):
    def write(b):
        key = b.CreateString(game_room_key)
        entries = _offsets(b, [_write_lobby_player(b, player) for player in players])
        return _table(b, "GameRoomSnapshotResponse", GameRoomKey=key, Difficulty=difficulty,
                      IsLobbyOwner=is_lobby_owner, PlayerCount=len(players), Players=entries, JoinedRoom=joined_room)

    return _message(Tag.RESPONSE_GAME_ROOM_SNAPSHOT, write)


def create_streams(player_ids, ice_request_id):
    return _message(Tag.RESPONSE_CREATE_ICE_STREAMS, lambda b: _table(
        b, "CreateICEStreamsResponse", PlayerIds=_longs(b, player_ids), IceRequestId=ice_request_id))


def connect_players(streams, ice_request_id):
    def write(b):
        entries = _offsets(b, [_write_ice_stream(b, stream) for stream in streams])
        return _table(b, "IceConnectPlayersResponse", Streams=entries, IceRequestId=ice_request_id)

    return _message(Tag.RESPONSE_CONNECT_ICE_PLAYERS, write)


def player_state_changed(player, state):
    return _message(Tag.RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED, lambda b: _table(
        b, "GameRoomPlayerStateChangedResponse", Player=_write_lobby_player(b, player), State=state))


def chat(player_id, text):
    return _message(Tag.RESPONSE_CHAT_MESSAGE, lambda b: _table(
        b, "ChatMessageResponse", PlayerId=player_id, Message=b.CreateString(text)))


def difficulty_changed(difficulty):
    return _message(Tag.RESPONSE_DIFFICULTY_CHANGED, lambda b: _struct(b, "DifficultyChangedResponse", difficulty))


def move_to_game(players, difficulty):
    def write(b):
        entries = _offsets(b, [_write_game_player(b, player) for player in players])
        return _table(b, "MoveToGameScreenResponse", Players=entries, Difficulty=difficulty)

    return _message(Tag.RESPONSE_MOVE_TO_GAME_SCREEN, write)


def game_over(score):
    return _message(Tag.RESPONSE_GAME_OVER, lambda b: _struct(b, "GameOverResponse", score))


def error(request_type, validator):
    return _message(Tag.RESPONSE_ERROR, lambda b: _table(
        b, "ResponseError", RequestType=request_type, Validator=validator))


# Requests, client to server (for scripted clients).


def authenticate(username, level=1):
    return _message(Tag.REQUEST_AUTHENTICATE_PLAYER, lambda b: _table(
        b, "AuthenticatePlayerRequest", Username=b.CreateString(username), Level=level))


def join_room(create_new_room, game_room_key=""):
    return _message(Tag.REQUEST_JOIN_ROOM, lambda b: _table(
        b, "JoinGameRoomRequest", CreateNewRoom=create_new_room,
        GameRoomKey=b.CreateString("" if create_new_room else game_room_key)))


def ice_sdp(success, player_id, sdp, ice_request_id):
    def write(b):
        stream = _write_ice_stream(b, IceStream(player_id, sdp))
        return _table(b, "IceSdpRequest", Success=success, Stream=stream, IceRequestId=ice_request_id)

    return _message(Tag.REQUEST_ICE_SDP_STRING, write)


def ice_status(player_id, connected, ice_request_id):
    return _message(Tag.REQUEST_ICE_CONNECTION_STATUS, lambda b: _struct(
        b, "IceConnectionStatusRequest", player_id, connected, ice_request_id))


def player_change(player, change):
    return _message(Tag.REQUEST_GAME_ROOM_PLAYER_CHANGE, lambda b: _table(
        b, "GameRoomPlayerStateChangeRequest", Player=_write_lobby_player(b, player), Change=change))


def chat_request(text):
    return _message(Tag.REQUEST_CHAT_MESSAGE, lambda b: _table(b, "ChatMessageRequest", Message=b.CreateString(text)))


def difficulty_request(difficulty):
    return _message(Tag.REQUEST_DIFFICULTY_CHANGED, lambda b: _struct(b, "DifficultyChangedRequest", difficulty))


def game_over_request(score):
    return _message(Tag.REQUEST_GAME_OVER, lambda b: _struct(b, "GameOverRequest", score))


def _empty_request(tag, type_name):
    return _message(tag, lambda b: _table(b, type_name))


def leave_room():
    return _empty_request(Tag.REQUEST_LEAVE_ROOM, "LeaveGameRoomRequest")


def start_game():
    return _empty_request(Tag.REQUEST_START_GAME, "StartGameRequest")


def play_again():
    return _empty_request(Tag.REQUEST_PLAY_AGAIN, "PlayAgainRequest")
