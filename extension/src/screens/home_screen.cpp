/*
 * Runs the main menu. On entering the tree outside the editor, it requests the loading screen and
 * its next scenes in the background, closes the sync connection, clears and stops ICE work, and
 * stops the voice devices; on leaving, it collects those requests again. _ready finds the three
 * buttons, wires their pressed signals to the bound handlers and writes the build label. Play and
 * settings hand the scene change to LoadingScreen::switch_scene, and quit disables every button
 * before asking the tree to quit.
 */
#include "screens/home_screen.h"

#include "autoload/network_traversal_manager.h"
#include "autoload/sync_manager.h"
#include "screens/loading_screen.h"
#include "util/function_name_resolver.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"
#include "voice_chat/voice_chat.h"

#include <fmt/format.h>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/core/class_db.hpp>

using namespace godot;

namespace {

// Resolves the name under which Method is bound, so the bind in _bind_methods and the Callable
// built in _ready use the same string.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<HomeScreen, Method>();
}

// Connects the button's pressed signal to the named method on screen with no connect flags; the
// method must already be bound, or the Callable finds nothing to call.
void on_pressed(Button *button, HomeScreen *screen, const char *method) {
    GDUtil::connect(button, "pressed", Callable(screen, method), 0);
}

} // namespace

// Binding is what lets a Callable that names these handlers reach them from the pressed signals.
void HomeScreen::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&HomeScreen::on_play_clicked>()), &HomeScreen::on_play_clicked);
    ClassDB::bind_method(D_METHOD(bound_name<&HomeScreen::on_settings_clicked>()), &HomeScreen::on_settings_clicked);
    ClassDB::bind_method(D_METHOD(bound_name<&HomeScreen::on_quit_clicked>()), &HomeScreen::on_quit_clicked);
}

void HomeScreen::_enter_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    // Pairs with the unload in _exit_tree, so every visit to the home screen issues its own
    // requests and collects them again.
    LoadingScreen::preload(NEXT_SCENES);
    // A missing autoload yields null, and that step is then skipped.
    sync_manager = get_node<SyncManager>(SyncManager::NODE_PATH);
    if (sync_manager != nullptr) {
        sync_manager->close();
    }
    network_traversal_manager = get_node<NetworkTraversalManager>(NetworkTraversalManager::NODE_PATH);
    if (network_traversal_manager != nullptr) {
        network_traversal_manager->clear_callbacks()->stop_ice_manager();
    }
    auto *found_voice_chat = get_node<VoiceChat>(VoiceChat::NODE_PATH);
    if (found_voice_chat != nullptr) {
        // Keeps whatever stop_all_devices returns, and only when the voice chat node was found.
        voice_chat = found_voice_chat->stop_all_devices();
    }
}

void HomeScreen::_exit_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    LoadingScreen::unload(NEXT_SCENES);
}

void HomeScreen::_ready() {
    play_button = get_node<Button>(PLAY_BUTTON_NAME);
    settings_button = get_node<Button>(SETTINGS_BUTTON_NAME);
    quit_button = get_node<Button>(QUIT_BUTTON_NAME);
    on_pressed(play_button, this, bound_name<&HomeScreen::on_play_clicked>());
    on_pressed(settings_button, this, bound_name<&HomeScreen::on_settings_clicked>());
    on_pressed(quit_button, this, bound_name<&HomeScreen::on_quit_clicked>());
    if (!GDUtil::is_editor_mode()) {
        // Outside the editor the label reads "0.0.0_" followed by the build number, e.g. 0.0.0_42
        // for a build number of 42.
        get_node<Label>(VERSION_LABEL_NAME)->set_text(GDStringUtil::to_string(fmt::format("0.0.0_{}", BUILD_NUMBER)));
    }
    // The menu only reacts to signals, so it needs no per-frame processing.
    set_process(false);
}

void HomeScreen::on_play_clicked() {
    LoadingScreen::switch_scene(screen_scenes::LOBBY, get_tree());
}

void HomeScreen::on_settings_clicked() {
    // Nobody requested the settings scene in advance: the loading screen's own request covers it.
    LoadingScreen::switch_scene(screen_scenes::SETTINGS, get_tree());
}

void HomeScreen::on_quit_clicked() {
    // Disables all three buttons first, so no click can start a scene switch while the tree is
    // shutting down with exit code 0.
    play_button->set_disabled(true);
    settings_button->set_disabled(true);
    quit_button->set_disabled(true);
    quit_button->set_text(QUITTING_TEXT);
    get_tree()->quit(0);
}
