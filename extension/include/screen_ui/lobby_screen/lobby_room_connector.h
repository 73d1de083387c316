#pragma once

#include <string>

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {
class Button;
}
class FocusLineEdit;

// The room-code box of the lobby's top bar: a field for the room code with Join, Leave and Reset.
// It reports the user's join and leave requests and remembers the current room's key; the lobby
// screen decides what they mean and when the buttons are usable.
class LobbyRoomConnector : public godot::Control {
    GDCLASS(LobbyRoomConnector, godot::Control)

public:
    static constexpr const char *LOBBY_CODE_TEXT_EDIT_NAME = "LobbyCodeTextEdit";
    static constexpr const char *JOIN_LOBBY_BUTTON_NAME = "JoinLobbyButton";
    static constexpr const char *LEAVE_LOBBY_BUTTON_NAME = "LeaveLobbyButton";
    static constexpr const char *RESET_BUTTON_NAME = "ResetButton";
    // Emitted with (gameRoomKey: String), the field's text as it stands.
    static constexpr const char *SIGNAL_JOIN_BUTTON_CLICKED = "join_button_clicked";
    static constexpr const char *SIGNAL_LEAVE_BUTTON_CLICKED = "leave_button_clicked";
    // Emitted with (is_focused: bool), passed on from the field.
    static constexpr const char *SIGNAL_IS_FOCUS_TYPING = "signal_is_focus_typing";
    static constexpr const char *LOADING_TEXT = "LOADING...";
    static constexpr const char *OFFLINE_TEXT = "OFFLINE";

    void _ready() override;

    void on_join_lobby_button_clicked();
    void on_leave_lobby_button_clicked();
    void on_reset_lobby_button_clicked();
    void lobby_code_text_input_focus_changed(bool is_focused);

    LobbyRoomConnector *set_loading();
    LobbyRoomConnector *set_offline();
    LobbyRoomConnector *set_online();
    LobbyRoomConnector *lock_ui(bool locked);
    LobbyRoomConnector *set_game_room_key(const godot::String &key);
    [[nodiscard]] const std::string &get_game_room_key() const { return game_room_key; }
    LobbyRoomConnector *display_current_game_room_key();
    LobbyRoomConnector *enable_join_button(bool enabled);
    LobbyRoomConnector *enable_leave_button(bool enabled);

protected:
    static void _bind_methods();

private:
    // A locked box shows `text` in a field the user cannot edit.
    void show_locked(const char *text);
    void set_buttons_disabled(bool disabled);

    FocusLineEdit *lobby_code_text_edit = nullptr;
    godot::Button *join_lobby_button = nullptr;
    godot::Button *leave_lobby_button = nullptr;
    godot::Button *reset_button = nullptr;
    std::string game_room_key;
};
