// A game peer: one player of an online game in its own process, driven through its standard
// input and reporting on its standard output, one line each (its log goes to standard error).
//
//   game_peer --local ID --remote ID [--remote ID ...] --request ID --project DIR [--owner ID]
//             [--enemy-period S] [--spear-period S] [--heartbeat-period S] [--no-rings]
//
// The session holds the local and the remote players (spawn points in the order of the ids);
// the lobby owner is --owner, else the lowest id. The peer keeps a connection to a sync server of
// its own open. Once every link and that connection are up, the game screen starts as a switch
// starts it (one soldier per player); the periods override the level's timers. With --no-rings
// the soldiers' orbiting weapons are taken off as the game starts, so only what a case does kills.
//
// Out: "SDP <remote> <hex>" once the description of the stream to that player is ready;
// "CONNECTED" once every link is up and the game screen is in; "FAILED" when a link failed before;
// "DISCONNECTED <player>" for each "signal_player_disconnected"; "REMOVED <player>" when a
// departure removed that player's soldier; "HOST GONE" when that player owned the lobby, followed
// by "SOLDIERS <player> ..." (the soldiers left then); "GAME OVER <reason shown>" once the
// game-over screen is up;
// "KILLED <enemy> <true|false>" (whether this call killed it); "COLLECTING <jewel>";
// "SPEAR <count>" (spears under this peer's container after a launch); "PRESSED <action>",
// "RELEASED <action>"; "ECHOED <stamper>"; "PING <label text>" whenever the latency label
// changes; the state: "OWNER <lobby owner> <true|false: this peer owns it>" as the message bus
// answers, "SOLDIER <player> <x> <y> <z> <local|remote>" per soldier,
// "ENEMY <id> <x> <y> <z> <alive|dead>" per enemy, "JEWEL <id> <x> <y> <z>" per jewel,
// "SPEARS <count>", "SCORE <score> <label text>", "LATENCY <label text>", "FRAMES <physics
// frames run>", then "STATE END" (once the game is over only "STATE END"); "RING <player>
// <distance> ..." (each orbiting weapon's distance from that player's soldier on the ground
// plane);
// "DEATH <enemy> <x> <y> <z>" when an enemy's death has run its course, where it died;
// "BYE" at the end.
// In: "REMOTE <remote> <hex>" (that player's description), "PRESS <action>" and
// "RELEASE <action>" (the input actions that steer the local soldier), "KILL <enemy>" (a hit on
// this peer: the enemy dies and the death is announced), "COLLECT <jewel>" (a soldier of this
// peer touched the jewel), "SPEAR" (this peer launches a spear now), "ECHO <stamper> <ms ago>"
// (sends every peer a heartbeat echo of that stamper, stamped that long ago), "RING <player>",
// "STATE", "QUIT".
// End of input quits as well.
//
// Hostile verbs: crafted game messages sent straight through this peer's coordinator, every one
// queued at once so the broadcast thread sends them as fast as the link takes them.
// "FLOOD <kind> <count> [pad bytes]" (kinds in hostile_messages.hpp: jewel, pickup, score, mixed,
// snapshot, spawn; each message followed by that many zero bytes) answers "FLOODING <kind>
// <count>", then "FLOODED <kind> <count>" once all of it went out; "PLACE <x> <y> <z>" puts the
// jewels and enemies of later floods there ("PLACED"); "STATES <count> <px> <py> <pz>
// <vx> <vy> <vz> <rotation>" floods soldier states with those values in the same way (kind
// "state"); "SEND-SCORE <score>" sends one score ("SENT SCORE <score>"); "SNAPSHOT-WITHOUT <enemy>"
// sends this peer's enemy snapshot without that enemy, as an older one would be ("SENT SNAPSHOT
// <records>"); "DIED <enemy>" announces that enemy's death without killing it here ("SENT DIED
// <enemy>"); "SILENCE" stops sending the local soldier's own state, so only crafted states
// speak for it ("SILENCED").
// Reports: "MEMORY" answers "MEMORY <bytes> <messages> <resident kB>": what waits in the inboxes
// of the monitors and the soldiers, and the process's resident memory; "LIMITS" answers "LIMITS
// <jewel cap> <inbox messages> <inbox bytes> <largest coordinate a peer may send> <enemies snapshots
// may create per second> <and at once>".
#include "class_registration.hpp"
#include "hostile_messages.hpp"
#include "peer_console.hpp"
#include "peer_side.hpp"
#include "soldier_rings.hpp"
#include "support/loopback_sync_server.hpp"

#include "assets/characters/roman_soldier.h"
#include "assets/combat/falling_spear.h"
#include "assets/combat/orbiter.h"
#include "assets/consumables/gold.h"
#include "assets/enemies/enemy.h"
#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "autoload/sync_manager.h"
#include "multiplayer/events/enemy_died.h"
#include "multiplayer/events/enemy_location.h"
#include "multiplayer/events/enemy_locations_event.h"
#include "multiplayer/events/game_score_updated.h"
#include "multiplayer/events/heartbeat_event.h"
#include "multiplayer/events/network_receivable_node.h"
#include "multiplayer/events/peer_value_bounds.h"
#include "network_event_monitors/enemy_manager.h"
#include "network_event_monitors/falling_spears_manager.h"
#include "network_event_monitors/functional_game_message_bus.h"
#include "network_event_monitors/gold_manager.h"
#include "network_event_monitors/heartbeat_manager.h"
#include "screens/game_over_screen.h"
#include "screens/game_screen.h"
#include "screens/loading_screen.h"
#include "screens/mic_toggle.h"
#include "util/function_name_resolver.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/engine_host.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr const char *ENEMY_PERIOD = "--enemy-period";
constexpr const char *SPEAR_PERIOD = "--spear-period";
constexpr const char *HEARTBEAT_PERIOD = "--heartbeat-period";
constexpr const char *NO_RINGS = "--no-rings";

PeerSide::Ids ids_of(const PeerArguments &arguments) {
    return {arguments.local_player, arguments.remote_players, arguments.ice_request, arguments.lobby_owner};
}

std::string text_of(const Vector3 &position) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << position.x << " " << position.y << " " << position.z;
    return text.str();
}

std::string label_text(const Node *parent, const char *name) {
    const auto *label = parent != nullptr ? parent->get_node<Label>(name) : nullptr;
    return label != nullptr ? GDStringUtil::to_string(label->get_text()) : "<none>";
}

// The resident set of this process, in kB, as the kernel counts it.
std::int64_t resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoll(line.substr(std::string("VmRSS:").size()));
        }
    }
    return -1;
}

void set_period(Node *parent, const char *timer_name, const PeerArguments &arguments, const char *option) {
    const auto found = arguments.options.find(option);
    if (found == arguments.options.end() || parent == nullptr) {
        return;
    }
    if (auto *timer = parent->get_node<Timer>(timer_name)) {
        timer->set_wait_time(std::stod(found->second));
    }
}

// Listens to departures after the game screen has handled them (it connects later), and reports
// what the screen did: the soldiers it removed, and the lobby owner's departure ending the game.
class DepartureReporter : public Node {
    GDCLASS(DepartureReporter, Node)

public:
    void watch(GameScreen *game, std::int64_t lobby_owner) {
        screen = ObjectID(game->get_instance_id());
        owner = lobby_owner;
        const auto *session = get_node<GameSessionData>(GameSessionData::NODE_PATH);
        for (const auto &[player_id, player] : session->get_players()) {
            if (game->get_soldiers().get_player_from_id(player_id)) {
                with_soldier.insert(player_id);
            }
        }
        auto *carrier = get_node<GlobalSignalCarrier>(GlobalSignalCarrier::NODE_PATH);
        GDUtil::connect(
            carrier, GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED,
            Callable(this,
                     FunctionNameResolver::resolve<DepartureReporter, &DepartureReporter::on_player_disconnected>()),
            0);
    }

    // The screen, queued for freeing by the end of its game, is still there within the frame.
    void on_player_disconnected(std::int64_t player_id) {
        auto *game = Object::cast_to<GameScreen>(ObjectDB::get_instance(screen));
        if (game == nullptr) {
            return;
        }
        if (with_soldier.contains(player_id) && !game->get_soldiers().get_player_from_id(player_id)) {
            with_soldier.erase(player_id);
            say("REMOVED " + std::to_string(player_id));
            if (player_id == owner && game->is_game_ending()) {
                say("HOST GONE");
                std::string left = "SOLDIERS";
                for (const std::int64_t remaining : with_soldier) {
                    left += " " + std::to_string(remaining);
                }
                say(left);
            }
        }
    }

protected:
    static void _bind_methods() {
        ClassDB::bind_method(
            D_METHOD(FunctionNameResolver::resolve<DepartureReporter, &DepartureReporter::on_player_disconnected>(),
                     "player_id"),
            &DepartureReporter::on_player_disconnected);
    }

private:
    ObjectID screen;
    std::int64_t owner = 0;
    std::set<std::int64_t> with_soldier;
};

// Reports each enemy's death where it happened, as the game's monitors hear of it.
class DeathReporter : public Node {
    GDCLASS(DeathReporter, Node)

public:
    void watch() {
        GDUtil::connect(get_node<GlobalSignalCarrier>(GlobalSignalCarrier::NODE_PATH),
                        GlobalSignalCarrier::SIGNAL_ENEMY_DIED,
                        Callable(this, FunctionNameResolver::resolve<DeathReporter, &DeathReporter::on_enemy_died>()),
                        0);
    }

    void on_enemy_died(std::int64_t enemy_id, const Vector3 &position) {
        say("DEATH " + std::to_string(enemy_id) + " " + text_of(position));
    }

protected:
    static void _bind_methods() {
        ClassDB::bind_method(
            D_METHOD(FunctionNameResolver::resolve<DeathReporter, &DeathReporter::on_enemy_died>(), "enemy_id",
                     "position"),
            &DeathReporter::on_enemy_died);
    }
};

class GamePeer {
public:
    explicit GamePeer(const PeerArguments &peer_arguments)
        : arguments(peer_arguments), side(ids_of(peer_arguments), peer_arguments.project_dir), links(side) {
        // The gameplay classes in the library's order, when the library does not register them.
        test_support::register_classes<RomanSoldier, Gold, FallingSpear, Orbiter, Enemy, EnemyManager, GoldManager,
                                       FallingSpearsManager, HeartbeatManager, MicToggle, LoadingScreen, GameOverScreen,
                                       GameScreen, DepartureReporter, DeathReporter>();
        // The probe stays out of the coordinator: the game's monitors observe the messages.
        side.probe()->set_line_sink(&say);
        // The sync manager of the project's autoloads, connected as the lobby leaves it.
        Window *root = tree()->get_root();
        sync = memnew(SyncManager);
        sync->set_name("SyncManager");
        sync->set_scene_file_path("res://autoload/sync_manager.tscn");
        root->add_child(sync);
        sync_server.connect(sync);
    }

    int run() {
        run_peer_loop(
            input, side, [this](const std::string &line) { handle(line); },
            [this] {
                links_up = links.report_progress() || links_up;
                if (links_up && !started && sync->is_connected()) {
                    started = true;
                    start_game();
                }
                report_latency();
                report_game_over();
                for (const std::string &report : floods.finished()) {
                    say(report);
                }
            },
            quitting);
        return 0;
    }

private:
    static SceneTree *tree() { return standin::EngineHost::get().get_tree(); }

    // Null once the game has ended and a switch freed the screen.
    [[nodiscard]] GameScreen *game() const { return Object::cast_to<GameScreen>(ObjectDB::get_instance(screen_id)); }

    // As a switch does it: the game scene instanced, added to the root window and made current.
    void start_game() {
        const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load(GameScreen::SCENE_PATH);
        auto *screen = scene.is_valid() ? Object::cast_to<GameScreen>(scene->instantiate()) : nullptr;
        if (screen == nullptr) {
            say("ERROR no game scene");
            return;
        }
        set_period(screen->get_node<Node>(GameScreen::ENEMY_MANAGER_NAME), EnemyManager::ENEMY_SPAWN_TIMER_NAME,
                   arguments, ENEMY_PERIOD);
        set_period(screen->get_node<Node>(GameScreen::FALLING_SPEARS_MANAGER_NAME),
                   FallingSpearsManager::SPEAR_SPAWN_TIMER_NAME, arguments, SPEAR_PERIOD);
        set_period(screen->get_node<Node>(GameScreen::HEARTBEAT_MANAGER_NAME), HeartbeatManager::HEARTBEAT_TIMER_NAME,
                   arguments, HEARTBEAT_PERIOD);
        Window *root = tree()->get_root();
        root->add_child(screen);
        tree()->set_current_scene(screen);
        screen_id = ObjectID(screen->get_instance_id());
        if (arguments.has_flag(NO_RINGS)) {
            take_off_rings(screen);
        }
        auto *reporter = memnew(DepartureReporter);
        reporter->set_name("DepartureReporter");
        root->add_child(reporter);
        reporter->watch(screen, side.ids().owner());
        auto *deaths = memnew(DeathReporter);
        deaths->set_name("DeathReporter");
        root->add_child(deaths);
        deaths->watch();
        say("CONNECTED");
    }

    // Every soldier without its ring, before any physics step.
    static void take_off_rings(GameScreen *screen) {
        const auto *session = screen->get_node<GameSessionData>(GameSessionData::NODE_PATH);
        for (const auto &[player_id, player] : session->get_players()) {
            if (const std::optional<Node3D *> soldier = screen->get_soldiers().get_player_from_id(player_id)) {
                test_support::take_off_rings(*soldier);
            }
        }
    }

    void report_latency() {
        if (game() == nullptr) {
            return;
        }
        const std::string text = label_text(game()->get_heartbeat_manager(), HeartbeatManager::LATENCY_LABEL_NAME);
        if (text != latency_text) {
            latency_text = text;
            say("PING " + text);
        }
    }

    void report_game_over() {
        const Node *current = tree()->get_current_scene();
        if (game_over_reported || current == nullptr ||
            current->get_scene_file_path() != String(GameScreen::GAME_OVER_SCENE_PATH)) {
            return;
        }
        game_over_reported = true;
        say("GAME OVER " + label_text(current, "GameOverReasonLabel"));
    }

    void handle(const std::string &line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "REMOTE") {
            std::string rest;
            std::getline(words, rest);
            links.apply_remote(rest);
        } else if (command == "QUIT") {
            quitting = true;
        } else if (command == "STATE" && started && game() == nullptr) {
            say("STATE END");
        } else if (game() == nullptr) {
            say("ERROR not in a game: " + command);
        } else if (command == "PRESS" || command == "RELEASE") {
            std::string action;
            words >> action;
            if (command == "PRESS") {
                Input::get_singleton()->action_press(StringName(action.c_str()));
                say("PRESSED " + action);
            } else {
                Input::get_singleton()->action_release(StringName(action.c_str()));
                say("RELEASED " + action);
            }
        } else if (command == "KILL") {
            std::int64_t enemy_id = 0;
            words >> enemy_id;
            const std::optional<Enemy *> enemy = game()->get_enemy_manager()->find_enemy(enemy_id);
            const bool killed = enemy && (*enemy)->die(true);
            say("KILLED " + std::to_string(enemy_id) + (killed ? " true" : " false"));
        } else if (command == "COLLECT") {
            std::int64_t jewel_id = 0;
            words >> jewel_id;
            auto *carrier = tree()->get_root()->get_node<GlobalSignalCarrier>(GlobalSignalCarrier::NODE_PATH);
            GDUtil::emit_signal(carrier, GlobalSignalCarrier::SIGNAL_GOLD_COLLECTED, jewel_id);
            say("COLLECTING " + std::to_string(jewel_id));
        } else if (command == "SPEAR") {
            game()->get_falling_spears_manager()->spawn_local_spear();
            say("SPEAR " + std::to_string(spears()->get_child_count()));
        } else if (command == "ECHO") {
            std::int64_t stamper = 0;
            std::int64_t age_ms = 0;
            words >> stamper >> age_ms;
            const std::int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count();
            side.coordinator()->send_nat_message(
                std::make_unique<game_events::HeartbeatEvent>(stamper, now_ms - age_ms));
            say("ECHOED " + std::to_string(stamper));
        } else if (command == "RING") {
            std::int64_t player_id = 0;
            words >> player_id;
            report_ring(player_id);
        } else if (command == "STATE") {
            report_state();
        } else if (!handle_hostile(command, words)) {
            say("ERROR unknown command " + command);
        }
    }

    // The hostile verbs and their reports; false for any other command.
    bool handle_hostile(const std::string &command, std::istringstream &words) {
        if (command == "FLOOD" || command == "STATES") {
            std::string kind = "state";
            if (command == "FLOOD") {
                words >> kind;
            }
            std::uint64_t count = 0;
            words >> count;
            std::optional<FloodMessages> messages = FloodMessages::of_kind(kind);
            if (!messages) {
                say("ERROR unknown flood " + kind);
                return true;
            }
            std::size_t padding = 0;
            if (command == "STATES") {
                Vector3 position;
                Vector3 velocity;
                float rotation = 0.0F;
                words >> position.x >> position.y >> position.z >> velocity.x >> velocity.y >> velocity.z >> rotation;
                messages->set_state(position, velocity, rotation);
            } else {
                words >> padding;
            }
            if (place) {
                messages->set_place(*place);
            }
            say("FLOODING " + kind + " " + std::to_string(count));
            floods.start(kind, count, *messages, padding,
                         [this](std::unique_ptr<game_events::GameEvent> &&event) { send(std::move(event)); });
        } else if (command == "PLACE") {
            Vector3 position;
            words >> position.x >> position.y >> position.z;
            place = position;
            say("PLACED");
        } else if (command == "SEND-SCORE") {
            std::int32_t score = 0;
            words >> score;
            send(std::make_unique<game_events::GameScoreUpdated>(score));
            say("SENT SCORE " + std::to_string(score));
        } else if (command == "SNAPSHOT-WITHOUT") {
            std::int64_t left_out = 0;
            words >> left_out;
            std::vector<game_events::EnemyLocation> records = snapshot_without(left_out);
            const std::size_t count = records.size();
            send(std::make_unique<game_events::EnemyLocationsEvent>(std::move(records)));
            say("SENT SNAPSHOT " + std::to_string(count));
        } else if (command == "DIED") {
            std::int64_t enemy_id = 0;
            words >> enemy_id;
            send(std::make_unique<game_events::EnemyDied>(enemy_id));
            say("SENT DIED " + std::to_string(enemy_id));
        } else if (command == "SILENCE") {
            side.coordinator()->unregister_sync(game()->get_soldiers().get_local_player());
            say("SILENCED");
        } else if (command == "MEMORY") {
            report_memory();
        } else if (command == "LIMITS") {
            say("LIMITS " + std::to_string(GoldManager::MAX_JEWELS) + " " +
                std::to_string(NetworkReceivableNode::MAX_QUEUED_MESSAGES) + " " +
                std::to_string(NetworkReceivableNode::MAX_QUEUED_BYTES) + " " +
                std::to_string(static_cast<std::int64_t>(peer_value_bounds::MAX_COORDINATE)) + " " +
                std::to_string(EnemyManager::SNAPSHOT_ENEMIES_PER_SECOND) + " " +
                std::to_string(EnemyManager::SNAPSHOT_ENEMY_BURST));
        } else {
            return false;
        }
        return true;
    }

    void send(std::unique_ptr<game_events::GameEvent> &&event) {
        side.coordinator()->send_nat_message(std::move(event));
    }

    // This peer's enemies as its own snapshot lists them, less one.
    [[nodiscard]] std::vector<game_events::EnemyLocation> snapshot_without(std::int64_t left_out) const {
        std::vector<game_events::EnemyLocation> records;
        const Node *enemies = game()->get_enemy_manager()->get_node<Node>(EnemyManager::ENEMY_CONTAINER_NAME);
        for (int index = 0; enemies != nullptr && index < enemies->get_child_count(); ++index) {
            const auto *enemy = Object::cast_to<Enemy>(enemies->get_child(index));
            if (enemy == nullptr || enemy->get_id() == left_out) {
                continue;
            }
            game_events::EnemyLocation record(enemy->get_id());
            record.set_type(enemy->get_enemy_type())
                .set_is_alive(enemy->is_alive())
                .set_target_player_id(enemy->get_target_player_id())
                .set_position(enemy->get_global_position());
            records.push_back(record);
        }
        return records;
    }

    void report_memory() {
        GameScreen *screen = game();
        const std::vector<const NetworkReceivableNode *> inboxes = {
            screen->get_enemy_manager(), screen->get_gold_manager(), screen->get_falling_spears_manager()};
        std::size_t bytes = 0;
        std::size_t messages = 0;
        for (const NetworkReceivableNode *inbox : inboxes) {
            bytes += inbox->get_queued_bytes();
            messages += inbox->get_queued_message_count();
        }
        const auto *session = tree()->get_root()->get_node<GameSessionData>(GameSessionData::NODE_PATH);
        for (const auto &[player_id, player] : session->get_players()) {
            const std::optional<Node3D *> found = screen->get_soldiers().get_player_from_id(player_id);
            if (const auto *soldier = found ? Object::cast_to<RomanSoldier>(*found) : nullptr) {
                bytes += soldier->get_queued_bytes();
                messages += soldier->get_queued_message_count();
            }
        }
        say("MEMORY " + std::to_string(bytes) + " " + std::to_string(messages) + " " + std::to_string(resident_kb()));
    }

    [[nodiscard]] Node *spears() const {
        return game()->get_falling_spears_manager()->get_node<Node>(FallingSpearsManager::SPEARS_CONTAINER_NAME);
    }

    void report_ring(std::int64_t player_id) {
        std::string line = "RING " + std::to_string(player_id);
        const std::optional<Node3D *> soldier = game()->get_soldiers().get_player_from_id(player_id);
        for (int index = 0; soldier && index < (*soldier)->get_child_count(); ++index) {
            const auto *orbiter = Object::cast_to<Orbiter>((*soldier)->get_child(index));
            for (int weapon = 0; orbiter != nullptr && weapon < orbiter->get_child_count(); ++weapon) {
                if (const auto *body = Object::cast_to<Node3D>(orbiter->get_child(weapon))) {
                    Vector3 offset = body->get_global_position() - (*soldier)->get_global_position();
                    offset.y = 0.0F;
                    std::ostringstream distance;
                    distance << std::fixed << std::setprecision(3) << offset.length();
                    line += " " + distance.str();
                }
            }
        }
        say(line);
    }

    void report_state() {
        const auto *session = tree()->get_root()->get_node<GameSessionData>(GameSessionData::NODE_PATH);
        GameScreen *screen = game();
        const FunctionalGameMessageBus &bus = screen->get_message_bus();
        say("OWNER " + std::to_string(bus.get_lobby_owner_id()) + (bus.is_lobby_owner() ? " true" : " false"));
        for (const auto &[player_id, player] : session->get_players()) {
            const std::optional<Node3D *> soldier = screen->get_soldiers().get_player_from_id(player_id);
            if (soldier) {
                const bool local = *soldier == screen->get_soldiers().get_local_player();
                say("SOLDIER " + std::to_string(player_id) + " " + text_of((*soldier)->get_global_position()) +
                    (local ? " local" : " remote"));
            }
        }
        const Node *enemies = game()->get_enemy_manager()->get_node<Node>(EnemyManager::ENEMY_CONTAINER_NAME);
        for (int index = 0; enemies != nullptr && index < enemies->get_child_count(); ++index) {
            if (const auto *enemy = Object::cast_to<Enemy>(enemies->get_child(index))) {
                say("ENEMY " + std::to_string(enemy->get_id()) + " " + text_of(enemy->get_global_position()) +
                    (enemy->is_alive() ? " alive" : " dead"));
            }
        }
        const Node *jewels = game()->get_gold_manager()->get_node<Node>(GoldManager::GOLD_CONTAINER_NAME);
        for (int index = 0; jewels != nullptr && index < jewels->get_child_count(); ++index) {
            if (const auto *jewel = Object::cast_to<Gold>(jewels->get_child(index))) {
                if (!jewel->is_queued_for_deletion()) {
                    say("JEWEL " + std::to_string(jewel->get_id()) + " " + text_of(jewel->get_global_position()));
                }
            }
        }
        say("SPEARS " + std::to_string(spears()->get_child_count()));
        say("SCORE " + std::to_string(session->get_game_score()) + " " +
            label_text(game()->get_gold_manager(), GoldManager::GOLD_LABEL_NAME));
        say("LATENCY " + label_text(game()->get_heartbeat_manager(), HeartbeatManager::LATENCY_LABEL_NAME));
        say("FRAMES " + std::to_string(Engine::get_singleton()->get_physics_frames()));
        say("STATE END");
    }

    PeerArguments arguments;
    // Outlives the engine, so the connection ends with the engine's shut-down.
    test_support::LoopbackSyncServer sync_server;
    PeerSide side;
    LinkReports links;
    InputLines input;
    Floods floods;
    // Where floods put their jewels and enemies; their own ring when empty.
    std::optional<Vector3> place;
    SyncManager *sync = nullptr;
    ObjectID screen_id;
    std::string latency_text;
    bool links_up = false;
    bool started = false;
    bool game_over_reported = false;
    bool quitting = false;
};

} // namespace

int main(int argc, char **argv) {
    const std::optional<PeerArguments> arguments =
        parse_peer_arguments(argc, argv, {NO_RINGS}, {ENEMY_PERIOD, SPEAR_PERIOD, HEARTBEAT_PERIOD});
    if (!arguments) {
        std::fprintf(stderr,
                     "usage: %s --local ID --remote ID [--remote ID ...] --request ID --project DIR [--owner ID] "
                     "[--enemy-period S] [--spear-period S] [--heartbeat-period S] [--no-rings]\n",
                     argv[0]);
        return 2;
    }
    // Before any thread starts: the certificate of the peer's own sync server is trusted.
    test_support::LoopbackSyncServer::trust();
    return run_peer_program([&arguments] {
        GamePeer peer(*arguments);
        return peer.run();
    });
}
