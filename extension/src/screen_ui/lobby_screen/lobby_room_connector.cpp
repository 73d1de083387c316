/*
 * Connects a lobby panel's join, leave and reset buttons and its room-code field to handlers that
 * re-emit them as the panel's own signals. It also offers chainable setters that put the panel
 * into loading, offline, online or locked states. Child nodes are found by name in _ready, and
 * every later method allows any of them to be missing. The room key is kept in game_room_key so
 * that reset can restore it after the player edits the field.
 */
#include "screen_ui/lobby_screen/lobby_room_connector.h"

#include "control/focus_line_edit.h"
#include "util/function_name_resolver.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/core/class_db.hpp>

using namespace godot;

namespace {
// Derives the registered name from a member pointer, so _bind_methods and the Callables built in
// _ready always use the same string; if they differed, a connection would point at no bound
// method.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<LobbyRoomConnector, Method>();
}

// Missing buttons are skipped, so a scene lacking one still loads and the other buttons keep
// working.
void connect_pressed(Button *button, LobbyRoomConnector *target, const char *method) {
    if (button != nullptr) {
        GDUtil::connect(button, "pressed", Callable(target, method), 0);
    }
}

void set_disabled(Button *button, bool disabled) {
    if (button != nullptr) {
        button->set_disabled(disabled);
    }
}
} // namespace

void LobbyRoomConnector::_bind_methods() {
    // Join carries the code as typed and leave carries nothing; the focus signal relays the
    // field's typing state to listeners.
    ADD_SIGNAL(MethodInfo(SIGNAL_JOIN_BUTTON_CLICKED, PropertyInfo(Variant::STRING, "gameRoomKey")));
    ADD_SIGNAL(MethodInfo(SIGNAL_LEAVE_BUTTON_CLICKED));
    ADD_SIGNAL(MethodInfo(SIGNAL_IS_FOCUS_TYPING, PropertyInfo(Variant::BOOL, "is_focused")));
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyRoomConnector::on_join_lobby_button_clicked>()),
                         &LobbyRoomConnector::on_join_lobby_button_clicked);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyRoomConnector::on_leave_lobby_button_clicked>()),
                         &LobbyRoomConnector::on_leave_lobby_button_clicked);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyRoomConnector::on_reset_lobby_button_clicked>()),
                         &LobbyRoomConnector::on_reset_lobby_button_clicked);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyRoomConnector::lobby_code_text_input_focus_changed>(), "is_focused"),
                         &LobbyRoomConnector::lobby_code_text_input_focus_changed);
}

// Children are looked up here because they exist only once the node is in the tree; any of the
// four may come back null.
void LobbyRoomConnector::_ready() {
    join_lobby_button = GDUtil::find_node<Button>(this, JOIN_LOBBY_BUTTON_NAME);
    leave_lobby_button = GDUtil::find_node<Button>(this, LEAVE_LOBBY_BUTTON_NAME);
    reset_button = GDUtil::find_node<Button>(this, RESET_BUTTON_NAME);
    lobby_code_text_edit = GDUtil::find_node<FocusLineEdit>(this, LOBBY_CODE_TEXT_EDIT_NAME);

    if (lobby_code_text_edit != nullptr) {
        GDUtil::connect(lobby_code_text_edit, FocusLineEdit::SIGNAL_IS_FOCUS_TYPING,
                        Callable(this, bound_name<&LobbyRoomConnector::lobby_code_text_input_focus_changed>()), 0);
    }
    connect_pressed(join_lobby_button, this, bound_name<&LobbyRoomConnector::on_join_lobby_button_clicked>());
    connect_pressed(leave_lobby_button, this, bound_name<&LobbyRoomConnector::on_leave_lobby_button_clicked>());
    connect_pressed(reset_button, this, bound_name<&LobbyRoomConnector::on_reset_lobby_button_clicked>());
}

void LobbyRoomConnector::on_join_lobby_button_clicked() {
    // Without a field the join signal still fires, with an empty key.
    const String key = lobby_code_text_edit != nullptr ? lobby_code_text_edit->get_text() : String();
    GDUtil::emit_signal(this, SIGNAL_JOIN_BUTTON_CLICKED, key);
}

void LobbyRoomConnector::on_leave_lobby_button_clicked() {
    GDUtil::emit_signal(this, SIGNAL_LEAVE_BUTTON_CLICKED);
}

// Reset notifies no one; it only writes the stored key back into the field, undoing local edits.
void LobbyRoomConnector::on_reset_lobby_button_clicked() {
    display_current_game_room_key();
}

void LobbyRoomConnector::lobby_code_text_input_focus_changed(bool is_focused) {
    GDUtil::emit_signal(this, SIGNAL_IS_FOCUS_TYPING, is_focused);
}

// Each setter returns this so calls chain, e.g. set_online()->set_game_room_key(key).
LobbyRoomConnector *LobbyRoomConnector::set_loading() {
    show_locked(LOADING_TEXT);
    return this;
}

LobbyRoomConnector *LobbyRoomConnector::set_offline() {
    show_locked(OFFLINE_TEXT);
    return this;
}

// Unlike lock_ui(false), going online also clears the field, removing the status text that
// show_locked wrote there.
LobbyRoomConnector *LobbyRoomConnector::set_online() {
    if (lobby_code_text_edit != nullptr) {
        lobby_code_text_edit->set_text(String());
        lobby_code_text_edit->set_editable(true);
    }
    set_buttons_disabled(false);
    return this;
}

LobbyRoomConnector *LobbyRoomConnector::lock_ui(bool locked) {
    if (lobby_code_text_edit != nullptr) {
        lobby_code_text_edit->set_editable(!locked);
    }
    set_buttons_disabled(locked);
    return this;
}

// The key is both stored and shown, so a later reset brings back this value rather than what the
// player typed.
LobbyRoomConnector *LobbyRoomConnector::set_game_room_key(const String &key) {
    game_room_key = GDStringUtil::to_string(key);
    if (lobby_code_text_edit != nullptr) {
        lobby_code_text_edit->set_text(key);
    }
    return this;
}

LobbyRoomConnector *LobbyRoomConnector::display_current_game_room_key() {
    if (lobby_code_text_edit != nullptr) {
        lobby_code_text_edit->set_text(GDStringUtil::to_string(game_room_key));
    }
    return this;
}

LobbyRoomConnector *LobbyRoomConnector::enable_join_button(bool enabled) {
    set_disabled(join_lobby_button, !enabled);
    return this;
}

LobbyRoomConnector *LobbyRoomConnector::enable_leave_button(bool enabled) {
    set_disabled(leave_lobby_button, !enabled);
    return this;
}

// The status text goes into the same field as the room code, replacing any code until it is set or
// displayed again.
void LobbyRoomConnector::show_locked(const char *text) {
    if (lobby_code_text_edit != nullptr) {
        lobby_code_text_edit->set_text(text);
        lobby_code_text_edit->set_editable(false);
    }
    set_buttons_disabled(true);
}

void LobbyRoomConnector::set_buttons_disabled(bool disabled) {
    set_disabled(join_lobby_button, disabled);
    set_disabled(leave_lobby_button, disabled);
    set_disabled(reset_button, disabled);
}
