#pragma once

#include <cstddef>

// What one of the sync server's rooms can hold. The server's word on a room is trusted no
// further than this: a client reads at most this many players of a room and keeps at most one
// peer link (an ICE agent, a thread and a few descriptors each) per other player.
namespace game_room {

// Above any room a server forms: the game's rooms are small (the level has four spawn points, and
// players past them start on the first), so the bound only stops a server's list from growing
// without end, never a room the server formed.
constexpr std::size_t MAX_PLAYERS = 16;
// The bound on the ICE agents a client holds: one per other player of its room.
constexpr std::size_t MAX_PEER_LINKS = MAX_PLAYERS - 1;

} // namespace game_room
