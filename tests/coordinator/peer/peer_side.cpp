/*
 * Builds one in-process game client for the coordinator tests and exposes the steps a lobby would
 * take with it. The constructor starts the engine host, loads the library through its entry
 * function, boots the needed autoload scenes with a fresh probe as main scene, fills the session
 * with every player and opens one ICE stream per remote player, with lobby callbacks recording
 * which links gathered and connected. The caller then trades descriptions through
 * local_description and apply_remote_description, calls iterate until is_link_connected or
 * has_link_failed, and ends with start_game, which hands the ICE callbacks to the coordinator.
 * to_hex and from_hex carry descriptions as text.
 */
#include "peer_side.hpp"

#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/network_traversal_manager.h"
#include "register_types.h"
#include "sync/events/game_player.h"
#include "voice_chat/voice_chat.h"

#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/engine_host.hpp>
#include <godot_standin/extension_loader.hpp>
#include <godot_standin/project.hpp>

#include <schemas/sync_message_generated.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

// Declared here so the constructor can hand the library's entry point to
// ExtensionLibrary::from_entry.
extern "C" GDExtensionBool quillmoor_init_extension(GDExtensionInterfaceGetProcAddress, GDExtensionClassLibraryPtr,
                                                    GDExtensionInitialization *);

using namespace godot;

namespace {

// The global nodes peer play needs, by their autoload names.
constexpr std::array PEER_PLAY_AUTOLOADS = {"GameSessionData", "SignalCarrier", "GlobalNetworkTraversalManager",
                                            "GlobalGameSyncCoordinator"};
constexpr const char *VOICE_AUTOLOAD = "GlobalVoiceChat";

// Builds a GamePlayer named "peer <id>" with the given owner flag and spawn index from a one-off
// flatbuffer.
GamePlayer player(std::int64_t player_id, bool owner, std::int32_t spawn_index) {
    flatbuffers::FlatBufferBuilder builder;
    const auto name = builder.CreateString("peer " + std::to_string(player_id));
    builder.Finish(flatsync::CreateGamePlayer(builder, player_id, name, 1, owner, 0, spawn_index));
    return GamePlayer::from(flatbuffers::GetRoot<flatsync::GamePlayer>(builder.GetBufferPointer()));
}

// Picks the wanted autoloads from the project configuration by name, instantiates each one's scene
// and names the node after its autoload; any failure throws before the engine boots.
std::vector<Node *> load_autoloads(const std::filesystem::path &project_dir, bool with_voice) {
    std::vector<std::string> needed(PEER_PLAY_AUTOLOADS.begin(), PEER_PLAY_AUTOLOADS.end());
    if (with_voice) {
        needed.emplace_back(VOICE_AUTOLOAD);
    }
    std::string error;
    const std::optional<standin::ProjectConfig> config = standin::ProjectConfig::load(project_dir, &error);
    if (!config) {
        throw std::runtime_error("cannot read the project: " + error);
    }
    std::vector<Node *> nodes;
    for (const standin::AutoloadEntry &autoload : config->autoloads) {
        if (std::find(needed.begin(), needed.end(), autoload.name) == needed.end()) {
            continue;
        }
        const Ref<PackedScene> scene =
            ResourceLoader::get_singleton()->load(String(autoload.path.c_str()), "PackedScene");
        Node *node = scene.is_valid() ? scene->instantiate() : nullptr;
        if (node == nullptr) {
            throw std::runtime_error("cannot instantiate " + autoload.path);
        }
        node->set_name(String(autoload.name.c_str()));
        nodes.push_back(node);
    }
    // A count that differs from the number of wanted names means the project lacks one of them,
    // and set-up stops.
    if (nodes.size() != needed.size()) {
        throw std::runtime_error("the project lacks a global node of peer play");
    }
    return nodes;
}

} // namespace

PeerSide::PeerSide(Ids ids, const std::filesystem::path &project_dir, bool with_voice) : player_ids(ids) {
    standin::ProjectFolder::set_current(project_dir);
    standin::EngineHost &host = standin::EngineHost::get();
    host.start();
    library = standin::ExtensionLibrary::from_entry(quillmoor_init_extension);
    if (!library->load()) {
        throw std::runtime_error("the library refused to load");
    }
    // Initialises every level up to the editor one, so the library's classes exist before the
    // probe and the autoload scenes are created.
    library->initialize_up_to(GDEXTENSION_INITIALIZATION_EDITOR);
    // Registered only when ClassDB does not know the probe class yet, so a second PeerSide in the
    // same process skips this.
    if (!ClassDB::class_exists(CoordinatorPeerProbe::get_class_static())) {
        GDREGISTER_CLASS(CoordinatorPeerProbe);
    }

    scene = memnew(CoordinatorPeerProbe);
    scene->set_name("CoordinatorPeerProbe");
    // The autoloads and the probe boot into one tree; the probe's _ready looks the coordinator and
    // carrier up there.
    host.boot(load_autoloads(project_dir, with_voice), scene);

    Node *root = host.get_tree()->get_root();
    auto *session = root->get_node<GameSessionData>(GameSessionData::NODE_PATH);
    traversal = root->get_node<NetworkTraversalManager>(NetworkTraversalManager::NODE_PATH);
    sync_coordinator = root->get_node<GameSyncCoordinator>(GameSyncCoordinator::NODE_PATH);
    if (session == nullptr || traversal == nullptr || sync_coordinator == nullptr) {
        throw std::runtime_error("a global node is missing from the tree");
    }
    if (with_voice) {
        voice = root->get_node<VoiceChat>(VoiceChat::NODE_PATH);
        if (voice == nullptr || !voice->is_initialised()) {
            throw std::runtime_error("the voice node is missing or has no audio context");
        }
    }
    // Spawn points by the order of the ids, as the lobby hands them out.
    std::vector<std::int64_t> everybody = ids.remote_players;
    everybody.push_back(ids.local_player);
    // With local 7 and remotes 12 and 3, everybody sorts to 3, 7, 12 and these get spawn indexes
    // 0, 1, 2; with no lobby owner given, player 3 owns the lobby, so this session is not the
    // owner.
    std::sort(everybody.begin(), everybody.end());
    const std::int64_t owner = ids.owner();
    session->set_local_player_id(ids.local_player)->set_is_lobby_owner(ids.local_player == owner);
    for (std::size_t index = 0; index < everybody.size(); ++index) {
        session->add_player(player(everybody[index], everybody[index] == owner, static_cast<std::int32_t>(index)));
    }

    // The lobby's part: the links' set-up reports come here until the game starts.
    traversal
        ->set_on_candidate_gathering_complete([this](std::int64_t remote, std::int64_t, bool success) {
            // Runs on an ICE agent's thread: the sets are guarded by links_mutex, while
            // link_failed is atomic and needs no lock. A failure sticks, since a later success
            // cannot clear it.
            if (success) {
                const std::lock_guard lock(links_mutex);
                gathered.insert(remote);
            }
            link_failed = link_failed || !success;
        })
        ->set_on_candidate_state_changed([this](std::int64_t remote, std::int64_t, ICEConnectionState state) {
            // Only CONNECTED adds the remote and only FAILED marks a failure; any other state
            // changes nothing.
            if (state == ICEConnectionState::CONNECTED) {
                const std::lock_guard lock(links_mutex);
                connected.insert(remote);
            }
            link_failed = link_failed || state == ICEConnectionState::FAILED;
        });
    // Each remote player gets its own stream, all under the same request id.
    for (const std::int64_t remote : ids.remote_players) {
        ICEOptions options;
        options.request_id = ids.ice_request;
        options.player_id = remote;
        // Loopback only: no STUN server to ask.
        options.stun_server_port = 3478;
        // For two distinct ids, exactly one of the two ends sets this to true.
        options.local_id_is_lower = ids.local_player < remote;
        if (!traversal->create_stream(options)) {
            throw std::runtime_error("cannot open the ICE stream to " + std::to_string(remote));
        }
    }
}

// Shutdown comes first: the global nodes it frees are instances of the library's classes, which
// deinitialize_all then removes.
PeerSide::~PeerSide() {
    standin::EngineHost::get().shutdown();
    library->deinitialize_all();
}

void PeerSide::iterate() {
    standin::EngineHost::get().iteration();
}

std::int64_t PeerSide::Ids::owner() const {
    // An explicit lobby owner wins; otherwise the lowest id among all players, so local 7 with
    // remotes 12 and 3 gives 3.
    if (lobby_owner != 0) {
        return lobby_owner;
    }
    std::int64_t lowest = local_player;
    for (const std::int64_t remote : remote_players) {
        lowest = std::min(lowest, remote);
    }
    return lowest;
}

std::optional<std::string> PeerSide::local_description(std::int64_t remote_player) const {
    {
        // The lock covers only the gathered check; the description itself is read from the
        // traversal manager outside it.
        const std::lock_guard lock(links_mutex);
        if (!gathered.contains(remote_player)) {
            return std::nullopt;
        }
    }
    return traversal->get_ice_sdp_string(remote_player);
}

bool PeerSide::apply_remote_description(std::int64_t remote_player, const std::string &sdp) {
    return traversal->connect_ice_player(remote_player, sdp.c_str());
}

bool PeerSide::is_link_connected() const {
    const std::lock_guard lock(links_mutex);
    // With no remote players this is true at once, as all_of over an empty range is.
    return std::all_of(player_ids.remote_players.begin(), player_ids.remote_players.end(),
                       [this](std::int64_t remote) { return connected.contains(remote); });
}

bool PeerSide::has_link_failed() const {
    return link_failed.load();
}

void PeerSide::start_game() {
    // The coordinator reclaims the ICE callbacks before the probe joins, so the lobby lambdas stop
    // updating gathered, connected and link_failed from here on.
    sync_coordinator->reclaim_ice_callbacks();
    scene->join_coordinator();
}

// Each byte becomes two lowercase digits, high nibble first: the byte 200 gives "c8".
std::string to_hex(const std::string &bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        hex.push_back(DIGITS[value >> 4U]);
        hex.push_back(DIGITS[value & 0x0FU]);
    }
    return hex;
}

// Inverse of to_hex: only an even length of lowercase digits is accepted, so "C8" or an odd length
// gives nullopt, while "c8" gives the byte 200.
std::optional<std::string> from_hex(const std::string &hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::string bytes;
    for (std::size_t index = 0; index < hex.size(); index += 2) {
        const int high = digit(hex[index]);
        const int low = digit(hex[index + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}
