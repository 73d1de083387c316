#pragma once

#include "screens/screen_scenes.h"

#include <godot_cpp/classes/control.hpp>

#include <array>

namespace godot {
class Button;
class Label;
} // namespace godot

class GameSessionData;
class GameSyncCoordinator;
class SyncManager;

// Follows every game: the final score and why the game ended, the score reported to the sync
// server by the lobby owner, the peer-link callbacks handed back to the coordinator, and Play
// again (to the lobby, keeping the players together) or Quit (to the home screen).
class GameOverScreen : public godot::Control {
    GDCLASS(GameOverScreen, godot::Control)

public:
    // Requested on entering the tree, released on leaving it.
    static constexpr std::array<const char *, 2> NEXT_SCENES{screen_scenes::LOBBY, screen_scenes::HOME};

    static constexpr const char *SCORE_LABEL_NAME = "ScoreLabel";
    static constexpr const char *GAME_OVER_REASON_LABEL_NAME = "GameOverReasonLabel";
    static constexpr const char *PLAY_AGAIN_BUTTON_NAME = "PlayAgainButton";
    static constexpr const char *QUIT_BUTTON_NAME = "QuitButton";

    void _enter_tree() override;
    void _ready() override;
    void _exit_tree() override;

    // Only the lobby owner with the server connection open reports the score.
    void send_game_score_to_sync_server();

    void on_play_again_button_clicked();
    void on_quit_button_clicked();

protected:
    static void _bind_methods();

private:
    SyncManager *sync_manager = nullptr;
    GameSessionData *game_session_data = nullptr;
    GameSyncCoordinator *game_sync_coordinator = nullptr;
    godot::Label *score_label = nullptr;
    godot::Label *game_over_reason_label = nullptr;
    godot::Button *play_again_button = nullptr;
    godot::Button *quit_button = nullptr;
};
