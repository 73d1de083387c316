// A lobby client: the whole game (the library in the stand-in engine on the project, every global
// node) in its own process, driven through its standard input like a user and reporting on its
// standard output, one line each (its log goes to standard error).
//
//   quillmoor_lobby_client --project DIR [--start home|lobby] [--relay-only]
//
// It starts on the project's main scene (the home screen) or straight on the lobby. The server,
// the ICE servers and the game version come from the debug property file the environment names.
// --relay-only makes every ICE agent gather relayed candidates only, so its links need the TURN
// server and the password the property file gives.
//
// In (each a user's steps through the engine's input): "PLAY" (the home screen's Play button),
// "JOIN <code>" (typed into the room code box, then Join), "LEAVE", "CHAT <text>" (typed into the
// chat line, then Enter), "READY <id>" (that row's ready button), "CHARACTER <id>" (a tap on that
// row's avatar), "KICK <id>", "OWNER <id>" (make-owner), "DIFFICULTY <index>" (picked from the
// selector), "START", "EXIT" (the lobby's exit button), "AGAIN" and "HOME" (the game-over
// screen's buttons); "END" lets the countdown of a running game reach its end at the next tick;
// "STATE" repeats every report below, then "STATE END"; "QUIT" (or the end of input) ends.
//
// Out, each when it changes: "SCREEN <home|lobby|game|game_over|loading|none|path>";
// "STATUS <connection label>"; "ROOM <code>"; "ROWS <id>:<flags>:<character> ..." (the lobby's
// rows in list order; flags L local, O owner, R ready, '-' for each one unset);
// "START <enabled|disabled>"; "LEAVE <enabled|disabled>"; "DIFFICULTY <index> <enabled|disabled>";
// "CHAT <white|red> <text>" per new chat line; "LINK <player> <up|failed|closed>" as the lobby and
// the ICE transport report the peer links; "SESSION <id>:<O|-> ..." once a game starts (its
// players by id, the owner marked); "GAME_OVER <reason>" on the game-over screen;
// "ERROR <what>" for a command that cannot be acted on; "BYE" at the end.
#include "peer_console.hpp"

#include "autoload/game_session_data.h"
#include "screen_ui/lobby_screen/lobby_chat_interface.h"
#include "screen_ui/lobby_screen/lobby_player.h"
#include "screen_ui/lobby_screen/lobby_players_list.h"
#include "screen_ui/lobby_screen/lobby_room_connector.h"
#include "screens/game_over_screen.h"
#include "screens/game_screen.h"
#include "screens/home_screen.h"
#include "screens/loading_screen.h"
#include "screens/lobby_screen.h"
#include "screens/screen_scenes.h"
#include "util/gd_colours.h"
#include "util/gd_string_util.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/line_edit.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_standin/engine_host.hpp>
#include <godot_standin/extension_loader.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <juice/juice.h>
#include <juice/juice_testing.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern "C" GDExtensionBool quillmoor_init_extension(GDExtensionInterfaceGetProcAddress, GDExtensionClassLibraryPtr,
                                                    GDExtensionInitialization *);

namespace {

bool relay_only = false;

} // namespace

// Defined in the program, this takes the place of the ICE library's function for the library's
// calls: every agent the library creates passes here before it gathers.
extern "C" int juice_gather_candidates(juice_agent_t *agent) {
    if (relay_only) {
        juice_testing_force_relay(agent);
    }
    using GatherCandidates = int (*)(juice_agent_t *);
    static const auto ice_library_gather =
        reinterpret_cast<GatherCandidates>(dlsym(RTLD_NEXT, "juice_gather_candidates"));
    return ice_library_gather(agent);
}

using namespace godot;
using godot::standin::testing::UserInput;

namespace {

std::string text_of(const String &text) {
    return GDStringUtil::to_string(text);
}

std::string enabled_text(const BaseButton *button) {
    return button != nullptr && !button->is_disabled() ? "enabled" : "disabled";
}

// The peer links as the log tells them: the lobby's report of each link's state, and the ICE
// transport destroying a player's agent. Lines arrive on any thread; the main loop takes them.
class LinkLogWatch : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> take() {
        const std::lock_guard lock(base_sink<std::mutex>::mutex_);
        std::vector<std::string> taken(reports.begin(), reports.end());
        reports.clear();
        return taken;
    }

protected:
    void sink_it_(const spdlog::details::log_msg &message) override {
        const std::string text(message.payload.data(), message.payload.size());
        static const std::regex state{R"(ICE connection state changed to (CONNECTED|FAILED) for player (-?\d+))"};
        static const std::regex destroyed{
            R"((?:Destroying communication to player|Destroying Juice agent that handles player id) (-?\d+))"};
        std::smatch match;
        if (std::regex_search(text, match, state)) {
            reports.push_back("LINK " + match[2].str() + (match[1] == "CONNECTED" ? " up" : " failed"));
        } else if (std::regex_search(text, match, destroyed)) {
            reports.push_back("LINK " + match[1].str() + " closed");
        }
    }
    void flush_() override {}

private:
    std::deque<std::string> reports;
};

struct ClientArguments {
    std::string project_dir;
    bool start_on_lobby = false;
};

std::optional<ClientArguments> parse_arguments(int argc, char **argv) {
    ClientArguments arguments;
    for (int index = 1; index < argc; ++index) {
        const std::string name = argv[index];
        if (name == "--relay-only") {
            relay_only = true;
            continue;
        }
        if (++index == argc) {
            return std::nullopt;
        }
        const std::string value = argv[index];
        if (name == "--project") {
            arguments.project_dir = value;
        } else if (name == "--start" && (value == "home" || value == "lobby")) {
            arguments.start_on_lobby = value == "lobby";
        } else {
            return std::nullopt;
        }
    }
    if (arguments.project_dir.empty()) {
        return std::nullopt;
    }
    return arguments;
}

class LobbyClient {
public:
    explicit LobbyClient(const ClientArguments &arguments) : links(std::make_shared<LinkLogWatch>()) {
        // Before any thread of the game logs; the logger keeps the sink to the end.
        spdlog::default_logger()->sinks().push_back(links);
        standin::ProjectFolder::set_current(arguments.project_dir);
        std::string error;
        const std::optional<standin::ProjectConfig> config =
            standin::ProjectConfig::load(arguments.project_dir, &error);
        if (!config) {
            throw std::runtime_error("cannot read the project: " + error);
        }
        standin::EngineHost &host = standin::EngineHost::get();
        host.start();
        library = standin::ExtensionLibrary::from_entry(quillmoor_init_extension);
        if (!library->load()) {
            throw std::runtime_error("the library refused to load");
        }
        library->initialize_up_to(GDEXTENSION_INITIALIZATION_EDITOR);

        std::vector<Node *> autoloads;
        for (const standin::AutoloadEntry &autoload : config->autoloads) {
            Node *node = instance(autoload.path);
            node->set_name(String(autoload.name.c_str()));
            autoloads.push_back(node);
        }
        host.boot(autoloads, instance(arguments.start_on_lobby ? screen_scenes::LOBBY : config->main_scene));
    }

    ~LobbyClient() {
        standin::EngineHost::get().shutdown();
        library->deinitialize_all();
    }

    LobbyClient(const LobbyClient &) = delete;
    LobbyClient &operator=(const LobbyClient &) = delete;

    int run() {
        run_console_loop(
            input, [this](const std::string &line) { handle(line); },
            [this] {
                // One user step per frame, so each lands on the screen the previous one left.
                if (!steps.empty()) {
                    const std::function<void()> step = std::move(steps.front());
                    steps.pop_front();
                    step();
                }
                standin::EngineHost::get().iteration();
                report(false);
            },
            {}, quitting);
        return 0;
    }

private:
    static SceneTree *tree() { return standin::EngineHost::get().get_tree(); }

    static Node *instance(const std::string &path) {
        const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load(String(path.c_str()), "PackedScene");
        Node *node = scene.is_valid() ? scene->instantiate() : nullptr;
        if (node == nullptr) {
            throw std::runtime_error("cannot instantiate " + path);
        }
        return node;
    }

    [[nodiscard]] static Node *current() { return tree()->get_current_scene(); }

    template <typename T> [[nodiscard]] static T *current_as() { return Object::cast_to<T>(current()); }

    template <typename T> [[nodiscard]] static T *under(const Node *parent, const std::string &path) {
        return parent != nullptr ? Object::cast_to<T>(parent->get_node_or_null(NodePath(path.c_str()))) : nullptr;
    }

    [[nodiscard]] static std::string screen_name() {
        const Node *scene = current();
        if (scene == nullptr) {
            return "none";
        }
        static const std::map<std::string, std::string> names{
            {screen_scenes::HOME, "home"},          {screen_scenes::LOBBY, "lobby"},
            {screen_scenes::GAME, "game"},          {screen_scenes::GAME_OVER, "game_over"},
            {LoadingScreen::SCENE_PATH, "loading"},
        };
        const std::string path = text_of(scene->get_scene_file_path());
        const auto found = names.find(path);
        return found != names.end() ? found->second : path;
    }

    [[nodiscard]] static LobbyPlayersList *rows_list(const LobbyScreen *lobby) {
        return under<LobbyPlayersList>(lobby, std::string(LobbyScreen::PLAYERS_SCROLL_CONTAINER_NAME) + "/" +
                                                  LobbyScreen::LOBBY_PLAYERS_LIST_NAME);
    }
    [[nodiscard]] static LobbyRoomConnector *connector(const LobbyScreen *lobby) {
        return under<LobbyRoomConnector>(lobby, std::string(LobbyScreen::TOP_BAR_NAME) + "/" +
                                                    LobbyScreen::LOBBY_ROOM_CONNECTOR_NAME);
    }
    template <typename T> [[nodiscard]] static T *bottom(const LobbyScreen *lobby, const char *name) {
        return under<T>(lobby, std::string(LobbyScreen::BOTTOM_BAR_NAME) + "/" + name);
    }
    [[nodiscard]] static ItemList *chat_list(const LobbyScreen *lobby) {
        return under<ItemList>(lobby, std::string(LobbyScreen::LOBBY_CHAT_INTERFACE_NAME) + "/" +
                                          LobbyChatInterface::SCROLL_CONTAINER_NAME + "/" +
                                          LobbyChatInterface::CHAT_MESSAGES_LIST_NAME);
    }
    [[nodiscard]] static LineEdit *chat_input(const LobbyScreen *lobby) {
        return under<LineEdit>(lobby, std::string(LobbyScreen::LOBBY_CHAT_INTERFACE_NAME) + "/" +
                                          LobbyChatInterface::CHAT_MESSAGES_LINE_EDIT_NAME);
    }

    [[nodiscard]] static std::string rows_text(const LobbyScreen *lobby) {
        LobbyPlayersList *list = rows_list(lobby);
        if (list == nullptr) {
            return "";
        }
        std::string text;
        list->for_each_player([&text](LobbyPlayer *row) {
            text += (text.empty() ? "" : " ") + std::to_string(row->get_player_id()) + ":" +
                    (row->is_local_authority() ? "L" : "-") + (row->is_lobby_owner() ? "O" : "-") +
                    (row->is_ready() ? "R" : "-") + ":" + std::to_string(row->get_character_id());
        });
        return text;
    }

    // Every report whose value changed since it was last said (or all of them).
    void report(bool again) {
        for (std::string &line : links->take()) {
            say(line);
        }
        tell("SCREEN", screen_name(), again);
        if (const auto *lobby = current_as<LobbyScreen>()) {
            report_lobby(lobby, again);
        } else {
            chat_said.clear();
        }
        if (const auto *game = current_as<GameScreen>()) {
            report_game(game, again);
        }
        if (const auto *game_over = current_as<GameOverScreen>()) {
            const auto *reason = under<Label>(game_over, GameOverScreen::GAME_OVER_REASON_LABEL_NAME);
            tell("GAME_OVER", reason != nullptr ? text_of(reason->get_text()) : "<none>", again);
        }
    }

    void report_lobby(const LobbyScreen *lobby, bool again) {
        if (const auto *status = bottom<Label>(lobby, LobbyScreen::CONNECTION_STATUS_LABEL_NAME)) {
            tell("STATUS", text_of(status->get_text()), again);
        }
        if (const LobbyRoomConnector *box = connector(lobby)) {
            tell("ROOM", box->get_game_room_key(), again);
            tell("LEAVE", enabled_text(under<Button>(box, LobbyRoomConnector::LEAVE_LOBBY_BUTTON_NAME)), again);
        }
        tell("ROWS", rows_text(lobby), again);
        tell("START", enabled_text(bottom<Button>(lobby, LobbyScreen::START_BUTTON_NAME)), again);
        if (const auto *selector = bottom<OptionButton>(lobby, LobbyScreen::DIFFICULTY_SELECTOR_NAME)) {
            tell("DIFFICULTY", std::to_string(selector->get_selected()) + " " + enabled_text(selector), again);
        }
        // The lines as they stand; all said again when the list is no longer what was said plus more
        // (emptied and refilled between two looks, or asked for again).
        const ItemList *chat = chat_list(lobby);
        std::vector<std::string> lines;
        for (int index = 0; chat != nullptr && index < chat->get_item_count(); ++index) {
            const bool red = chat->get_item_custom_fg_color(index) == GDColours::RED;
            lines.push_back(std::string(red ? "red " : "white ") + text_of(chat->get_item_text(index)));
        }
        const bool extended =
            !again && lines.size() >= chat_said.size() && std::equal(chat_said.begin(), chat_said.end(), lines.begin());
        for (std::size_t index = extended ? chat_said.size() : 0; index < lines.size(); ++index) {
            say("CHAT " + lines[index]);
        }
        chat_said = std::move(lines);
    }

    void report_game(const GameScreen *game, bool again) {
        const auto *session = game->get_node<GameSessionData>(GameSessionData::NODE_PATH);
        std::map<std::int64_t, bool> owners; // by id
        for (const auto &[player_id, player] : session->get_players()) {
            owners[player_id] = player_id == session->get_lobby_owner_id();
        }
        std::string players;
        for (const auto &[player_id, owner] : owners) {
            players += (players.empty() ? "" : " ") + std::to_string(player_id) + (owner ? ":O" : ":-");
        }
        tell("SESSION", players, again);
    }

    void tell(const std::string &what, const std::string &value, bool again) {
        auto [said, inserted] = last_said.try_emplace(what, value);
        if (inserted || again || said->second != value) {
            said->second = value;
            say(what + " " + value);
        }
    }

    // The row of a player in the lobby shown now; "ERROR" said when there is none.
    static LobbyPlayer *row_of(std::int64_t player_id) {
        const auto *lobby = current_as<LobbyScreen>();
        LobbyPlayersList *list = lobby != nullptr ? rows_list(lobby) : nullptr;
        LobbyPlayer *row = list != nullptr ? list->get_lobby_player(player_id).value_or(nullptr) : nullptr;
        if (row == nullptr) {
            say("ERROR no row " + std::to_string(player_id));
        }
        return row;
    }

    // A step on a control of the screen shown when the step runs.
    template <typename T> void click(const std::function<T *()> &find, const std::string &what) {
        steps.emplace_back([this, find, what] {
            if (T *control = find()) {
                user.click_on(control);
            } else {
                say("ERROR no " + what);
            }
        });
    }

    void click_in_lobby(const char *bottom_name) {
        click<Button>(
            [bottom_name] {
                const auto *lobby = current_as<LobbyScreen>();
                return lobby != nullptr ? bottom<Button>(lobby, bottom_name) : nullptr;
            },
            bottom_name);
    }

    void click_on_row(std::int64_t player_id, const char *button_name) {
        click<Button>(
            [player_id, button_name] {
                LobbyPlayer *row = row_of(player_id);
                return row != nullptr ? under<Button>(row, button_name) : nullptr;
            },
            button_name);
    }

    void click_in_connector(const char *name) {
        click<Control>(
            [name] {
                const auto *lobby = current_as<LobbyScreen>();
                return lobby != nullptr ? under<Control>(connector(lobby), name) : nullptr;
            },
            name);
    }

    void type(const std::string &text) {
        steps.emplace_back([this, text] { user.type_text(String::utf8(text.c_str())); });
    }

    void handle(const std::string &line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string rest;
        std::getline(words >> std::ws, rest);
        std::int64_t id = 0;
        std::istringstream(rest) >> id;
        if (command == "PLAY") {
            click<Button>([] { return under<Button>(current_as<HomeScreen>(), HomeScreen::PLAY_BUTTON_NAME); },
                          "play button");
        } else if (command == "JOIN") {
            click_in_connector(LobbyRoomConnector::LOBBY_CODE_TEXT_EDIT_NAME);
            // The box shows the current room's code: erased first, as a user would.
            steps.emplace_back([this] {
                const auto *lobby = current_as<LobbyScreen>();
                const auto *box = lobby != nullptr
                                      ? under<LineEdit>(connector(lobby), LobbyRoomConnector::LOBBY_CODE_TEXT_EDIT_NAME)
                                      : nullptr;
                user.key_tap(KEY_END);
                for (std::int64_t left = box != nullptr ? box->get_text().length() : 0; left > 0; --left) {
                    user.key_tap(KEY_BACKSPACE);
                }
            });
            type(rest);
            click_in_connector(LobbyRoomConnector::JOIN_LOBBY_BUTTON_NAME);
        } else if (command == "LEAVE") {
            click_in_connector(LobbyRoomConnector::LEAVE_LOBBY_BUTTON_NAME);
        } else if (command == "CHAT") {
            click<LineEdit>([] { return chat_input(current_as<LobbyScreen>()); }, "chat input");
            type(rest);
            steps.emplace_back([this] { user.press_enter(); });
        } else if (command == "READY") {
            click_on_row(id, LobbyPlayer::READY_BUTTON_NAME);
        } else if (command == "KICK") {
            click_on_row(id, LobbyPlayer::KICK_BUTTON_NAME);
        } else if (command == "OWNER") {
            click_on_row(id, LobbyPlayer::OWNER_BUTTON_NAME);
        } else if (command == "CHARACTER") {
            steps.emplace_back([this, id] {
                LobbyPlayer *row = row_of(id);
                if (auto *avatar = row != nullptr ? under<TextureRect>(row, LobbyPlayer::AVATAR_IMAGE_NAME) : nullptr) {
                    user.tap_on(avatar);
                }
            });
        } else if (command == "DIFFICULTY") {
            steps.emplace_back([this, id] {
                const auto *lobby = current_as<LobbyScreen>();
                const auto *selector =
                    lobby != nullptr ? bottom<OptionButton>(lobby, LobbyScreen::DIFFICULTY_SELECTOR_NAME) : nullptr;
                if (selector != nullptr) {
                    user.pick_option(selector, static_cast<std::int32_t>(id));
                } else {
                    say("ERROR no difficulty selector");
                }
            });
        } else if (command == "START") {
            click_in_lobby(LobbyScreen::START_BUTTON_NAME);
        } else if (command == "EXIT") {
            click_in_lobby(LobbyScreen::EXIT_BUTTON_NAME);
        } else if (command == "AGAIN" || command == "HOME") {
            const char *name =
                command == "AGAIN" ? GameOverScreen::PLAY_AGAIN_BUTTON_NAME : GameOverScreen::QUIT_BUTTON_NAME;
            click<Button>([name] { return under<Button>(current_as<GameOverScreen>(), name); }, name);
        } else if (command == "END") {
            auto *remaining = under<Label>(current_as<GameScreen>(), GameScreen::TIME_REMAINING_LABEL_NAME);
            if (remaining != nullptr) {
                remaining->set_text("1");
            } else {
                say("ERROR not in a game");
            }
        } else if (command == "STATE") {
            report(true);
            say("STATE END");
        } else if (command == "QUIT") {
            quitting = true;
        } else {
            say("ERROR unknown command " + command);
        }
    }

    std::shared_ptr<LinkLogWatch> links;
    std::unique_ptr<standin::ExtensionLibrary> library;
    InputLines input;
    UserInput user;
    std::deque<std::function<void()>> steps;
    std::map<std::string, std::string> last_said;
    std::vector<std::string> chat_said;
    bool quitting = false;
};

} // namespace

int main(int argc, char **argv) {
    const std::optional<ClientArguments> arguments = parse_arguments(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "usage: %s --project DIR [--start home|lobby] [--relay-only]\n", argv[0]);
        return 2;
    }
    return run_peer_program([&arguments] {
        LobbyClient client(*arguments);
        return client.run();
    });
}
