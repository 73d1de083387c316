#pragma once

#include "screens/screen_scenes.h"

#include <godot_cpp/classes/control.hpp>

#include <array>

namespace godot {
class Button;
} // namespace godot

class NetworkTraversalManager;
class SyncManager;
class VoiceChat;

// The first screen, and the one every road back ends on: Play (to the lobby), Settings and Quit,
// with the build's version. Entering it ends every network activity of the previous screens:
// the server connection, the peer links and their callbacks, the audio devices.
class HomeScreen : public godot::Control {
    GDCLASS(HomeScreen, godot::Control)

public:
    // Requested on entering the tree, released on leaving it.
    static constexpr std::array<const char *, 1> NEXT_SCENES{screen_scenes::LOBBY};

    static constexpr const char *PLAY_BUTTON_NAME = "PlayButton";
    static constexpr const char *SETTINGS_BUTTON_NAME = "SettingsButton";
    static constexpr const char *QUIT_BUTTON_NAME = "QuitButton";
    static constexpr const char *VERSION_LABEL_NAME = "VersionLabel";

    static constexpr const char *BUILD_NUMBER = "586";
    static constexpr const char *QUITTING_TEXT = "Quitting...";

    void _enter_tree() override;
    void _exit_tree() override;
    void _ready() override;

    void on_play_clicked();
    void on_settings_clicked();
    void on_quit_clicked();

protected:
    static void _bind_methods();

private:
    godot::Button *play_button = nullptr;
    godot::Button *settings_button = nullptr;
    godot::Button *quit_button = nullptr;
    // The global nodes; null until the screen enters the tree.
    SyncManager *sync_manager = nullptr;
    NetworkTraversalManager *network_traversal_manager = nullptr;
    VoiceChat *voice_chat = nullptr;
};
