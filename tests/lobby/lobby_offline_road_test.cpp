// The whole offline road in one process, every step a user's click through the engine's input and
// every screen change a real switch: the home screen, the lobby falling back to its one-player
// state with no server to reach, ready, a difficulty, start, the one-player game counting down to
// its end, the game-over screen, and home again.
#include "support/lobby_screen_fixture.hpp"

#include "support/game_classes.hpp"

#include "autoload/game_session_data.h"
#include "screens/game_over_screen.h"
#include "screens/game_screen.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace godot;
using godot::standin::testing::UserInput;
using lobby_test::LobbyScreenTest;

std::string text_of(const String &text) {
    return GDStringUtil::to_string(text);
}

class OfflineRoadTest : public LobbyScreenTest {
protected:
    void SetUp() override {
        LobbyScreenTest::SetUp();
        lobby_test::register_game_classes();
    }

    // The project's global nodes and its main scene, the sync manager aimed at a server that is
    // gone.
    bool boot_home() {
        const std::optional<standin::ProjectConfig> config = standin::ProjectConfig::load(QUILLMOOR_GAME_PROJECT_DIR);
        if (!config) {
            return false;
        }
        std::vector<Node *> autoloads;
        for (const standin::AutoloadEntry &entry : config->autoloads) {
            Node *node = instance(entry.path.c_str());
            if (node == nullptr) {
                return false;
            }
            node->set_name(String(entry.name.c_str()));
            if (auto *manager = Object::cast_to<SyncManager>(node)) {
                gone.point(manager);
            }
            autoloads.push_back(node);
        }
        gone.stop();
        Node *home = instance(config->main_scene.c_str());
        engine.boot(autoloads, home);
        return home != nullptr;
    }

    template <typename Screen> Screen *shown() const { return Object::cast_to<Screen>(current_scene()); }

    template <typename Screen> Screen *wait_for_screen() {
        iterate_until([this] { return shown<Screen>() != nullptr; });
        return shown<Screen>();
    }

    // A click, then one frame for the GUI to deliver it.
    void click(const Control *control) {
        ASSERT_NE(control, nullptr);
        user.click_on(control);
        engine.iterations(1);
    }

    template <typename T> static T *under(const Node *parent, const std::string &path) {
        return parent->get_node<T>(NodePath(path.c_str()));
    }

    test_support::LoopbackSyncServer gone;
    UserInput user;
};

TEST_F(OfflineRoadTest, HomeLobbyOfflineOnePlayerGameGameOverAndHomeAgain) {
    ASSERT_TRUE(boot_home());
    auto *home = shown<HomeScreen>();
    ASSERT_NE(home, nullptr);
    click(under<Button>(home, HomeScreen::PLAY_BUTTON_NAME));

    // The lobby cannot reach the server: its one-player state.
    LobbyScreen *lobby = wait_for_screen<LobbyScreen>();
    ASSERT_NE(lobby, nullptr);
    const std::string bottom = std::string(LobbyScreen::BOTTOM_BAR_NAME) + "/";
    auto *status = under<Label>(lobby, bottom + LobbyScreen::CONNECTION_STATUS_LABEL_NAME);
    ASSERT_TRUE(wait_for_offline_lobby(lobby));
    EXPECT_EQ(status->get_text(), String(LobbyScreen::DISCONNECTED_TEXT));
    auto *list = under<LobbyPlayersList>(lobby, std::string(LobbyScreen::PLAYERS_SCROLL_CONTAINER_NAME) + "/" +
                                                    LobbyScreen::LOBBY_PLAYERS_LIST_NAME);
    ASSERT_EQ(list->get_player_count(), 1);
    LobbyPlayer *own = list->get_first_lobby_player();
    EXPECT_EQ(own->get_player_id(), 0);
    EXPECT_TRUE(own->is_lobby_owner());
    EXPECT_TRUE(own->is_local_authority());
    auto *chat = under<ItemList>(lobby, std::string(LobbyScreen::LOBBY_CHAT_INTERFACE_NAME) + "/" +
                                            LobbyChatInterface::SCROLL_CONTAINER_NAME + "/" +
                                            LobbyChatInterface::CHAT_MESSAGES_LIST_NAME);
    ASSERT_EQ(chat->get_item_count(), 1);
    EXPECT_EQ(text_of(chat->get_item_text(0)), LobbyScreen::OFFLINE_CHAT_LINE);
    auto *start = under<Button>(lobby, bottom + LobbyScreen::START_BUTTON_NAME);
    EXPECT_TRUE(start->is_disabled()) << "not ready yet";

    // Ready, and the hardest difficulty, both without a server.
    click(under<Button>(own, LobbyPlayer::READY_BUTTON_NAME));
    EXPECT_TRUE(own->is_ready());
    EXPECT_FALSE(start->is_disabled());
    user.pick_option(under<OptionButton>(lobby, bottom + LobbyScreen::DIFFICULTY_SELECTOR_NAME), 2);
    engine.iterations(1);
    click(start);

    // A one-player game: the local player, id 0, owns it.
    GameScreen *game = wait_for_screen<GameScreen>();
    ASSERT_NE(game, nullptr);
    const auto *session = game->get_node<GameSessionData>(GameSessionData::NODE_PATH);
    ASSERT_EQ(session->get_players().size(), 1U);
    EXPECT_TRUE(session->get_players().contains(0));
    EXPECT_EQ(session->get_local_player_id(), 0);
    EXPECT_TRUE(session->is_lobby_owner());
    EXPECT_EQ(session->get_difficulty(), 2);
    EXPECT_TRUE(game->get_soldiers().get_player_from_id(0).has_value());

    // The countdown, one tick a frame, down to its end. The timer restarts first: it started with
    // the screen, within the last frame or earlier, and a frame of exactly its period right after
    // its start does not tick it (the engine ticks a timer once its time left is below zero).
    auto *remaining = under<Label>(game, GameScreen::TIME_REMAINING_LABEL_NAME);
    auto *countdown = under<Timer>(game, GameScreen::GAME_OVER_TIMER_NAME);
    remaining->set_text("2");
    countdown->start();
    const double tick = countdown->get_wait_time() + 0.25;
    engine.process_frames(1, tick);
    EXPECT_EQ(remaining->get_text(), "1");
    engine.process_frames(1, tick);

    auto *game_over = wait_for_screen<GameOverScreen>();
    ASSERT_NE(game_over, nullptr);
    EXPECT_EQ(under<Label>(game_over, GameOverScreen::GAME_OVER_REASON_LABEL_NAME)->get_text(), String("Time over"));
    click(under<Button>(game_over, GameOverScreen::QUIT_BUTTON_NAME));
    EXPECT_NE(wait_for_screen<HomeScreen>(), nullptr);
}

} // namespace
