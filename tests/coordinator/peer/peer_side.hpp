#pragma once

#include "peer_probe.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace godot::standin {
class ExtensionLibrary;
}

class GameSessionData;
class GameSyncCoordinator;
class NetworkTraversalManager;
class VoiceChat;

// One client of a game in this process: the stand-in engine with the library's classes, the
// project's global nodes that peer play needs (session data, signal carrier, traversal manager,
// coordinator, loaded from their autoload scenes) and the probe as the main scene. It opens one
// ICE stream per remote player and, like the lobby, listens to gathering and link states itself
// until the links are up; then it hands the callbacks to the coordinator, as the game screen
// does. With voice, the global voice node joins them, on the default sound server.
class PeerSide {
public:
    struct Ids {
        std::int64_t local_player = 0;
        std::vector<std::int64_t> remote_players;
        std::int64_t ice_request = 0;
        // 0: the lowest player id owns the lobby.
        std::int64_t lobby_owner = 0;

        [[nodiscard]] std::int64_t owner() const;
    };

    PeerSide(Ids ids, const std::filesystem::path &project_dir, bool with_voice = false);
    // Shuts the engine down (every global node freed), then unloads the library's classes.
    ~PeerSide();

    PeerSide(const PeerSide &) = delete;
    PeerSide &operator=(const PeerSide &) = delete;

    // One engine iteration: physics ticks due, one process frame, deferred calls.
    void iterate();

    // The local description of the stream to that player, once its gathering succeeded.
    [[nodiscard]] std::optional<std::string> local_description(std::int64_t remote_player) const;
    bool apply_remote_description(std::int64_t remote_player, const std::string &sdp);
    // Every link up; any link failed (before the game took the callbacks over).
    [[nodiscard]] bool is_link_connected() const;
    [[nodiscard]] bool has_link_failed() const;
    // The coordinator takes the ICE callbacks over and the probe joins it.
    void start_game();

    [[nodiscard]] GameSyncCoordinator *coordinator() const { return sync_coordinator; }
    [[nodiscard]] CoordinatorPeerProbe *probe() const { return scene; }
    // Null without voice.
    [[nodiscard]] VoiceChat *voice_chat() const { return voice; }
    [[nodiscard]] const Ids &ids() const { return player_ids; }

private:
    Ids player_ids;
    std::unique_ptr<godot::standin::ExtensionLibrary> library;
    // Written on the ICE agents' threads, read on the main thread.
    mutable std::mutex links_mutex;
    std::set<std::int64_t> gathered;
    std::set<std::int64_t> connected;
    std::atomic<bool> link_failed{false};
    NetworkTraversalManager *traversal = nullptr;
    GameSyncCoordinator *sync_coordinator = nullptr;
    VoiceChat *voice = nullptr;
    CoordinatorPeerProbe *scene = nullptr;
};

// Descriptions travel as one line of hexadecimal text.
std::string to_hex(const std::string &bytes);
std::optional<std::string> from_hex(const std::string &hex);
