/*
 * Shows the final score and the reason the game ended, then sends the player to the lobby or home.
 * Outside the editor, entering the tree fetches the session data, sync coordinator and sync
 * manager. It then reports the score to the sync server when this peer owns the lobby and preloads
 * the follow-up scenes, which _exit_tree unloads. _ready relies on game_session_data having been
 * set in _enter_tree, which Godot runs first.
 */
#include "screens/game_over_screen.h"

#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/sync_manager.h"
#include "screens/loading_screen.h"
#include "sync/events/game_over_request.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/core/class_db.hpp>

using namespace godot;

namespace {

template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<GameOverScreen, Method>();
}

} // namespace

void GameOverScreen::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&GameOverScreen::on_play_again_button_clicked>()),
                         &GameOverScreen::on_play_again_button_clicked);
    ClassDB::bind_method(D_METHOD(bound_name<&GameOverScreen::on_quit_button_clicked>()),
                         &GameOverScreen::on_quit_button_clicked);
}

void GameOverScreen::_enter_tree() {
    if (!GDUtil::is_editor_mode()) {
        game_session_data = get_node<GameSessionData>(GameSessionData::NODE_PATH);
        auto *coordinator = get_node<GameSyncCoordinator>(GameSyncCoordinator::NODE_PATH);
        if (coordinator != nullptr) {
            // Keeps the pointer returned by reclaim_ice_callbacks, not the looked-up node itself.
            game_sync_coordinator = coordinator->reclaim_ice_callbacks();
        }
        sync_manager = get_node<SyncManager>(SyncManager::NODE_PATH);
        send_game_score_to_sync_server();
        LoadingScreen::preload(NEXT_SCENES);
    }
    // Turned off in the editor too; the screen reacts only to button signals.
    set_process(false);
    set_process_input(false);
    set_physics_process(false);
}

void GameOverScreen::send_game_score_to_sync_server() {
    if (game_session_data == nullptr || sync_manager == nullptr) {
        return;
    }
    // Only the lobby owner reports, so the server gets one score per game; without a live
    // connection the report is dropped, not queued.
    if (game_session_data->is_lobby_owner() && sync_manager->is_connected()) {
        sync_manager->send(sync_events::GameOverRequest(game_session_data->get_game_score()));
    }
}

void GameOverScreen::_ready() {
    game_over_reason_label = get_node<Label>(GAME_OVER_REASON_LABEL_NAME);
    score_label = get_node<Label>(SCORE_LABEL_NAME);
    // In the editor, or without session data, the score shows 0 and the reason label keeps its
    // scene default.
    if (GDUtil::is_editor_mode() || game_session_data == nullptr) {
        score_label->set_text("0");
    } else {
        score_label->set_text(String::num_int64(game_session_data->get_game_score()));
        game_over_reason_label->set_visible(true);
        // The texts are static and NUL-terminated.
        game_over_reason_label->set_text(game_session_data->get_reason_for_game_finishing_str().data());
    }
    play_again_button = get_node<Button>(PLAY_AGAIN_BUTTON_NAME);
    GDUtil::connect(play_again_button, "pressed",
                    Callable(this, bound_name<&GameOverScreen::on_play_again_button_clicked>()), 0);
    quit_button = get_node<Button>(QUIT_BUTTON_NAME);
    GDUtil::connect(quit_button, "pressed", Callable(this, bound_name<&GameOverScreen::on_quit_button_clicked>()), 0);
}

void GameOverScreen::_exit_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    LoadingScreen::unload(NEXT_SCENES);
}

void GameOverScreen::on_play_again_button_clicked() {
    // The play-again flag is set before the switch, so the lobby scene can read it when it loads.
    game_session_data->set_play_again(true);
    LoadingScreen::switch_scene(screen_scenes::LOBBY, get_tree());
}

void GameOverScreen::on_quit_button_clicked() {
    game_session_data->set_play_again(false);
    LoadingScreen::switch_scene(screen_scenes::HOME, get_tree());
}
