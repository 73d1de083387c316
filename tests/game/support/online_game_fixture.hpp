#pragma once

#include "peers_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Online games between game peers (tests/game/peer), each a process of its own with the library
// in the stand-in engine and the wired game level, linked over real ICE on loopback; the test
// plays the sync server and the players, and reads each peer's view of the game.
namespace online_game {

using test_support::deadline_in;
using test_support::PeerProcess;

constexpr std::int64_t ALICE = 11;
constexpr std::int64_t BOB = 22;
constexpr std::int64_t CAROL = 33;
constexpr std::chrono::seconds GAME_LIMIT{30};
constexpr std::chrono::milliseconds POLL_PERIOD{100};

struct Position {
    float x = 0;
    float y = 0;
    float z = 0;

    [[nodiscard]] float distance_to(const Position &other) const {
        return std::hypot(x - other.x, y - other.y, z - other.z);
    }

    [[nodiscard]] bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

inline std::ostream &operator<<(std::ostream &out, const Position &position) {
    return out << "(" << position.x << ", " << position.y << ", " << position.z << ")";
}

// One peer's view of the game, as its "STATE" answer gives it.
struct GameView {
    std::int64_t owner = 0;
    bool owns_lobby = false;
    std::map<std::int64_t, Position> soldiers;
    std::int64_t local_soldier = 0;
    std::map<std::int64_t, Position> live_enemies;
    std::map<std::int64_t, Position> dead_enemies;
    std::multimap<std::int64_t, Position> jewels;
    int spears = 0;
    int score = 0;
    std::string score_label;
    std::string latency_label;
    std::uint64_t physics_frames = 0;

    [[nodiscard]] bool has_enemy(std::int64_t id) const {
        return live_enemies.contains(id) || dead_enemies.contains(id);
    }
};

// Words such as "inf" and "nan" too, which a stream's number reading refuses.
inline float read_float(std::istream &words) {
    std::string word;
    words >> word;
    return std::strtof(word.c_str(), nullptr);
}

inline Position read_position(std::istream &words) {
    Position position;
    position.x = read_float(words);
    position.y = read_float(words);
    position.z = read_float(words);
    return position;
}

inline std::optional<GameView> view_of(PeerProcess &peer) {
    const std::size_t from = peer.line_count();
    peer.send("STATE");
    if (!peer.wait_for_prefix("STATE END", deadline_in(GAME_LIMIT), from)) {
        return std::nullopt;
    }
    GameView view;
    const std::vector<std::string> lines = peer.lines();
    for (std::size_t index = from; index < lines.size() && lines[index] != "STATE END"; ++index) {
        std::istringstream words(lines[index]);
        std::string kind;
        std::int64_t id = 0;
        words >> kind;
        if (kind == "OWNER") {
            std::string owns;
            words >> view.owner >> owns;
            view.owns_lobby = owns == "true";
        } else if (kind == "SOLDIER" && words >> id) {
            view.soldiers[id] = read_position(words);
            std::string authority;
            if (words >> authority && authority == "local") {
                view.local_soldier = id;
            }
        } else if (kind == "ENEMY" && words >> id) {
            const Position position = read_position(words);
            std::string state;
            words >> state;
            (state == "alive" ? view.live_enemies : view.dead_enemies)[id] = position;
        } else if (kind == "JEWEL" && words >> id) {
            view.jewels.emplace(id, read_position(words));
        } else if (kind == "SPEARS") {
            words >> view.spears;
        } else if (kind == "SCORE") {
            words >> view.score >> std::ws;
            std::getline(words, view.score_label);
        } else if (kind == "FRAMES") {
            words >> view.physics_frames;
        } else if (kind == "LATENCY") {
            std::getline(words >> std::ws, view.latency_label);
        }
    }
    return view;
}

inline std::size_t count_lines(const PeerProcess &peer, const std::string &text) {
    const std::vector<std::string> lines = peer.lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
}

inline std::size_t count_text(const std::string &log, const std::string &text) {
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

class OnlineGameTest : public test_support::PeersFixture {
protected:
    [[nodiscard]] std::filesystem::path peer_executable() const override { return QUILLMOOR_GAME_PEER_PATH; }

    [[nodiscard]] std::vector<std::string> peer_arguments() const final {
        std::vector<std::string> arguments = timer_arguments();
        if (!soldiers_carry_rings()) {
            arguments.emplace_back("--no-rings");
        }
        return arguments;
    }

    // Enemies every half second on the owner; spears only when a test asks; a heartbeat every
    // quarter of a second, so a silent peer is reported within about a second.
    [[nodiscard]] virtual std::vector<std::string> timer_arguments() const {
        return {"--enemy-period", "0.5", "--spear-period", "3600", "--heartbeat-period", "0.25"};
    }

    // Off unless a case watches the rings: an enemy that walks into one dies, so a case that
    // needs its enemies and jewels to stay as they are would depend on where they walk.
    [[nodiscard]] virtual bool soldiers_carry_rings() const { return false; }

    PeerProcess &peer(std::int64_t player_id) {
        for (std::size_t index = 0; index < team.size(); ++index) {
            if (team[index].player_id == player_id) {
                return *peers[index];
            }
        }
        throw std::out_of_range("no such peer");
    }

    // Asks for the peer's view until it satisfies the condition; the last view either way.
    GameView wait_for_view(PeerProcess &peer, const std::function<bool(const GameView &)> &done,
                           std::chrono::seconds limit = GAME_LIMIT) {
        const Clock::time_point deadline = deadline_in(limit);
        GameView view;
        while (true) {
            if (std::optional<GameView> latest = view_of(peer)) {
                view = std::move(*latest);
            }
            if (done(view) || Clock::now() >= deadline) {
                return view;
            }
            std::this_thread::sleep_for(POLL_PERIOD);
        }
    }

    // The answer line to a command, from the lines after it was sent.
    std::optional<std::string> command(PeerProcess &peer, const std::string &line, const std::string &answer,
                                       std::chrono::seconds limit = GAME_LIMIT) {
        const std::size_t from = peer.line_count();
        peer.send(line);
        return peer.wait_for_prefix(answer, deadline_in(limit), from);
    }
};

} // namespace online_game
