// A game peer: one player of an online game in its own process, driven through its standard
// input and reporting on its standard output, one line each (its log goes to standard error).
//
//   game_peer --local ID --remote ID [--remote ID ...] --request ID --project DIR [--owner ID]
//             [--enemy-period S] [--spear-period S] [--heartbeat-period S]
//
// The session holds the local and the remote players (spawn points in the order of the ids);
// the lobby owner is --owner, else the lowest id. Once every link is up the game level is wired
// as the game screen does it (one soldier per player); the periods override the level's timers.
//
// Out: "SDP <remote> <hex>" once the description of the stream to that player is ready;
// "CONNECTED" once every link is up and the game is wired; "FAILED" when a link failed before;
// "DISCONNECTED <player>" for each "signal_player_disconnected"; "REMOVED <player>" when a
// departure removed that player's soldier; "HOST GONE" when that player owned the lobby;
// "KILLED <enemy> <true|false>" (whether this call killed it); "COLLECTING <jewel>";
// "SPEAR <count>" (spears under this peer's container after a launch); "PRESSED <action>",
// "RELEASED <action>"; "ECHOED <stamper>"; "PING <label text>" whenever the latency label
// changes; the state: "OWNER <lobby owner> <true|false: this peer owns it>" as the message bus
// answers, "SOLDIER <player> <x> <y> <z> <local|remote>" per soldier,
// "ENEMY <id> <x> <y> <z> <alive|dead>" per enemy, "JEWEL <id> <x> <y> <z>" per jewel,
// "SPEARS <count>", "SCORE <score> <label text>", "LATENCY <label text>", then "STATE END";
// "BYE" at the end.
// In: "REMOTE <remote> <hex>" (that player's description), "PRESS <action>" and
// "RELEASE <action>" (the input actions that steer the local soldier), "KILL <enemy>" (a hit on
// this peer: the enemy dies and the death is announced), "COLLECT <jewel>" (a soldier of this
// peer touched the jewel), "SPEAR" (this peer launches a spear now), "ECHO <stamper> <ms ago>"
// (sends every peer a heartbeat echo of that stamper, stamped that long ago), "STATE", "QUIT".
// End of input quits as well.
#include "class_registration.hpp"
#include "game_wiring.hpp"
#include "peer_console.hpp"
#include "peer_side.hpp"

#include "assets/characters/roman_soldier.h"
#include "assets/combat/falling_spear.h"
#include "assets/combat/orbiter.h"
#include "assets/consumables/gold.h"
#include "assets/enemies/enemy.h"
#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "multiplayer/events/heartbeat_event.h"
#include "network_event_monitors/enemy_manager.h"
#include "network_event_monitors/falling_spears_manager.h"
#include "network_event_monitors/functional_game_message_bus.h"
#include "network_event_monitors/gold_manager.h"
#include "network_event_monitors/heartbeat_manager.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <chrono>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr const char *ENEMY_PERIOD = "--enemy-period";
constexpr const char *SPEAR_PERIOD = "--spear-period";
constexpr const char *HEARTBEAT_PERIOD = "--heartbeat-period";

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

void set_period(Node *parent, const char *timer_name, const PeerArguments &arguments, const char *option) {
    const auto found = arguments.options.find(option);
    if (found == arguments.options.end() || parent == nullptr) {
        return;
    }
    if (auto *timer = parent->get_node<Timer>(timer_name)) {
        timer->set_wait_time(std::stod(found->second));
    }
}

class GamePeer {
public:
    explicit GamePeer(const PeerArguments &peer_arguments)
        : arguments(peer_arguments), side(ids_of(peer_arguments), peer_arguments.project_dir), links(side) {
        // The gameplay classes in the library's order, when the library does not register them.
        test_support::register_classes<RomanSoldier, Gold, FallingSpear, Orbiter, Enemy, EnemyManager, GoldManager,
                                       FallingSpearsManager, HeartbeatManager, GameWiring>();
        // The probe stays out of the coordinator: the game's monitors observe the messages.
        side.probe()->set_line_sink(&say);
    }

    int run() {
        run_peer_loop(
            input, side, [this](const std::string &line) { handle(line); },
            [this] {
                if (links.report_progress()) {
                    start_game();
                }
                report_latency();
            },
            quitting);
        return 0;
    }

private:
    void start_game() {
        wiring = GameWiring::with_game_scene();
        if (wiring == nullptr) {
            say("ERROR no game scene");
            return;
        }
        Node *level = wiring->get_game_scene();
        set_period(level->get_node<Node>(GameWiring::ENEMY_MANAGER_NAME), EnemyManager::ENEMY_SPAWN_TIMER_NAME,
                   arguments, ENEMY_PERIOD);
        set_period(level->get_node<Node>(GameWiring::FALLING_SPEARS_MANAGER_NAME),
                   FallingSpearsManager::SPEAR_SPAWN_TIMER_NAME, arguments, SPEAR_PERIOD);
        set_period(level->get_node<Node>(GameWiring::HEARTBEAT_MANAGER_NAME), HeartbeatManager::HEARTBEAT_TIMER_NAME,
                   arguments, HEARTBEAT_PERIOD);
        wiring->set_on_soldier_removed([this](std::int64_t player_id) {
            say("REMOVED " + std::to_string(player_id));
            if (player_id == side.ids().owner()) {
                say("HOST GONE");
            }
        });
        side.probe()->get_tree()->get_root()->add_child(wiring);
        say("CONNECTED");
    }

    void report_latency() {
        if (wiring == nullptr) {
            return;
        }
        const std::string text = label_text(wiring->get_heartbeat_manager(), HeartbeatManager::LATENCY_LABEL_NAME);
        if (text != latency_text) {
            latency_text = text;
            say("PING " + text);
        }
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
        } else if (wiring == nullptr) {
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
            const std::optional<Enemy *> enemy = wiring->get_enemy_manager()->find_enemy(enemy_id);
            const bool killed = enemy && (*enemy)->die(true);
            say("KILLED " + std::to_string(enemy_id) + (killed ? " true" : " false"));
        } else if (command == "COLLECT") {
            std::int64_t jewel_id = 0;
            words >> jewel_id;
            auto *carrier = side.probe()->get_node<GlobalSignalCarrier>(GlobalSignalCarrier::NODE_PATH);
            GDUtil::emit_signal(carrier, GlobalSignalCarrier::SIGNAL_GOLD_COLLECTED, jewel_id);
            say("COLLECTING " + std::to_string(jewel_id));
        } else if (command == "SPEAR") {
            wiring->get_falling_spears_manager()->spawn_local_spear();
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
        } else if (command == "STATE") {
            report_state();
        } else {
            say("ERROR unknown command " + command);
        }
    }

    [[nodiscard]] Node *spears() const {
        return wiring->get_falling_spears_manager()->get_node<Node>(FallingSpearsManager::SPEARS_CONTAINER_NAME);
    }

    void report_state() {
        const auto *session = side.probe()->get_node<GameSessionData>(GameSessionData::NODE_PATH);
        const FunctionalGameMessageBus &bus = wiring->get_message_bus();
        say("OWNER " + std::to_string(bus.get_lobby_owner_id()) + (bus.is_lobby_owner() ? " true" : " false"));
        for (const auto &[player_id, player] : session->get_players()) {
            const std::optional<Node3D *> soldier = wiring->get_soldiers().get_player_from_id(player_id);
            if (soldier) {
                const bool local = *soldier == wiring->get_soldiers().get_local_player();
                say("SOLDIER " + std::to_string(player_id) + " " + text_of((*soldier)->get_global_position()) +
                    (local ? " local" : " remote"));
            }
        }
        const Node *enemies = wiring->get_enemy_manager()->get_node<Node>(EnemyManager::ENEMY_CONTAINER_NAME);
        for (int index = 0; enemies != nullptr && index < enemies->get_child_count(); ++index) {
            if (const auto *enemy = Object::cast_to<Enemy>(enemies->get_child(index))) {
                say("ENEMY " + std::to_string(enemy->get_id()) + " " + text_of(enemy->get_global_position()) +
                    (enemy->is_alive() ? " alive" : " dead"));
            }
        }
        const Node *jewels = wiring->get_gold_manager()->get_node<Node>(GoldManager::GOLD_CONTAINER_NAME);
        for (int index = 0; jewels != nullptr && index < jewels->get_child_count(); ++index) {
            if (const auto *jewel = Object::cast_to<Gold>(jewels->get_child(index))) {
                if (!jewel->is_queued_for_deletion()) {
                    say("JEWEL " + std::to_string(jewel->get_id()) + " " + text_of(jewel->get_global_position()));
                }
            }
        }
        say("SPEARS " + std::to_string(spears()->get_child_count()));
        say("SCORE " + std::to_string(session->get_game_score()) + " " +
            label_text(wiring->get_gold_manager(), GoldManager::GOLD_LABEL_NAME));
        say("LATENCY " + label_text(wiring->get_heartbeat_manager(), HeartbeatManager::LATENCY_LABEL_NAME));
        say("STATE END");
    }

    PeerArguments arguments;
    PeerSide side;
    LinkReports links;
    InputLines input;
    GameWiring *wiring = nullptr;
    std::string latency_text;
    bool quitting = false;
};

} // namespace

int main(int argc, char **argv) {
    const std::optional<PeerArguments> arguments =
        parse_peer_arguments(argc, argv, {}, {ENEMY_PERIOD, SPEAR_PERIOD, HEARTBEAT_PERIOD});
    if (!arguments) {
        std::fprintf(stderr,
                     "usage: %s --local ID --remote ID [--remote ID ...] --request ID --project DIR [--owner ID] "
                     "[--enemy-period S] [--spear-period S] [--heartbeat-period S]\n",
                     argv[0]);
        return 2;
    }
    return run_peer_program([&arguments] {
        GamePeer peer(*arguments);
        return peer.run();
    });
}
