#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {
class ItemList;
class ScrollContainer;
class VScrollBar;
} // namespace godot
class FocusLineEdit;

// The lobby chat: a list of coloured lines (white, red for errors) kept scrolled to the newest,
// and an input whose submitted text it reports. It never talks to the server itself.
//
// The list holds at most MAX_CHAT_LINES lines; a new line beyond them drops the oldest, so a
// long session does not grow the list without end.
class LobbyChatInterface : public godot::Control {
    GDCLASS(LobbyChatInterface, godot::Control)

public:
    static constexpr std::size_t MAX_CHAT_LINES = 200;
    static constexpr const char *SCROLL_CONTAINER_NAME = "ScrollContainer";
    // Under the scroll container.
    static constexpr const char *CHAT_MESSAGES_LIST_NAME = "ChatMessagesList";
    static constexpr const char *CHAT_MESSAGES_LINE_EDIT_NAME = "ChatMessagesLineEdit";
    // Emitted with (is_focused: bool), passed on from the input.
    static constexpr const char *SIGNAL_IS_FOCUS_TYPING = "signal_is_focus_typing";
    // Emitted with (message: String), the submitted text unchanged.
    static constexpr const char *SIGNAL_NEW_MESSAGE_RECEIVED = "signal_new_message_received";
    static constexpr const char *LOADING_TEXT = "LOADING...";
    static constexpr const char *OFFLINE_TEXT = "OFFLINE";

    void _ready() override;

    void on_new_message_received(const godot::String &text);
    void on_scrollbar_size_changed();
    void chat_text_input_focus_changed(bool is_focused);

    LobbyChatInterface *set_loading();
    LobbyChatInterface *set_offline();
    LobbyChatInterface *set_online();
    LobbyChatInterface *reset_text_input();
    LobbyChatInterface *add_message(const char *text, bool is_error);
    LobbyChatInterface *add_message(std::string_view text, bool is_error);
    LobbyChatInterface *add_message(const std::string &text, bool is_error);
    LobbyChatInterface *add_message(const godot::String &text, bool is_error);
    LobbyChatInterface *clear();

protected:
    static void _bind_methods();

private:
    // Empties the list and shows `text` in an input the user cannot edit.
    void show_locked(const char *text);

    godot::ScrollContainer *scroll_container = nullptr;
    godot::VScrollBar *scroll_bar = nullptr;
    godot::ItemList *chat_messages_list = nullptr;
    FocusLineEdit *chat_messages_line_edit = nullptr;
};
