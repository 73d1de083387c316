/*
 * Drives the lobby chat panel, made of a scrollable ItemList of messages and a FocusLineEdit for
 * typing. Submitted text and input focus changes are re-emitted as this node's own signals for the
 * owning screen to handle. The screen pushes messages in through add_message and switches the
 * panel between loading, offline and online. Node pointers are found in _ready, and every method
 * tolerates any of them being missing.
 */
#include "screen_ui/lobby_screen/lobby_chat_interface.h"

#include "control/focus_line_edit.h"
#include "util/function_name_resolver.h"
#include "util/gd_colours.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/classes/scroll_container.hpp>
#include <godot_cpp/classes/v_scroll_bar.hpp>
#include <godot_cpp/core/class_db.hpp>

using namespace godot;

namespace {
// Gives the name a member function is bound under, so _bind_methods and the Callables in _ready
// use the same name for each handler.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<LobbyChatInterface, Method>();
}

// Node path of the message list below the scroll container, built by joining the two name
// constants with a slash.
const std::string CHAT_MESSAGES_LIST_PATH =
    std::string(LobbyChatInterface::SCROLL_CONTAINER_NAME) + "/" + LobbyChatInterface::CHAT_MESSAGES_LIST_NAME;
} // namespace

void LobbyChatInterface::_bind_methods() {
    ADD_SIGNAL(MethodInfo(SIGNAL_IS_FOCUS_TYPING, PropertyInfo(Variant::BOOL, "is_focused")));
    ADD_SIGNAL(MethodInfo(SIGNAL_NEW_MESSAGE_RECEIVED, PropertyInfo(Variant::STRING, "message")));
    // The handlers must be bound so the engine can call them by name from the connected signals.
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyChatInterface::on_new_message_received>()),
                         &LobbyChatInterface::on_new_message_received);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyChatInterface::on_scrollbar_size_changed>()),
                         &LobbyChatInterface::on_scrollbar_size_changed);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyChatInterface::chat_text_input_focus_changed>(), "is_focused"),
                         &LobbyChatInterface::chat_text_input_focus_changed);
}

void LobbyChatInterface::_ready() {
    scroll_container = GDUtil::find_node<ScrollContainer>(this, SCROLL_CONTAINER_NAME);
    if (scroll_container != nullptr) {
        scroll_bar = scroll_container->get_v_scroll_bar();
        if (scroll_bar != nullptr) {
            // The scroll bar emits "changed" when its range changes, for example when a new line
            // makes the list taller, and the handler then jumps to the bottom.
            GDUtil::connect(scroll_bar, "changed",
                            Callable(this, bound_name<&LobbyChatInterface::on_scrollbar_size_changed>()), 0);
        }
    }
    chat_messages_list = GDUtil::find_node<ItemList>(this, CHAT_MESSAGES_LIST_PATH.c_str());
    chat_messages_line_edit = GDUtil::find_node<FocusLineEdit>(this, CHAT_MESSAGES_LINE_EDIT_NAME);
    if (chat_messages_line_edit != nullptr) {
        GDUtil::connect(chat_messages_line_edit, FocusLineEdit::SIGNAL_IS_FOCUS_TYPING,
                        Callable(this, bound_name<&LobbyChatInterface::chat_text_input_focus_changed>()), 0);
        GDUtil::connect(chat_messages_line_edit, "text_submitted",
                        Callable(this, bound_name<&LobbyChatInterface::on_new_message_received>()), 0);
    }
}

// An empty submission emits nothing. The typed text is not cleared here; reset_text_input does
// that.
void LobbyChatInterface::on_new_message_received(const String &text) {
    if (text.is_empty()) {
        return;
    }
    GDUtil::emit_signal(this, SIGNAL_NEW_MESSAGE_RECEIVED, text);
}

void LobbyChatInterface::on_scrollbar_size_changed() {
    if (scroll_container != nullptr && scroll_bar != nullptr) {
        // Scrolling to the bar's maximum shows the newest line, and the container clamps the value
        // to what can actually scroll.
        scroll_container->set_v_scroll(static_cast<int32_t>(scroll_bar->get_max()));
    }
}

void LobbyChatInterface::chat_text_input_focus_changed(bool is_focused) {
    GDUtil::emit_signal(this, SIGNAL_IS_FOCUS_TYPING, is_focused);
}

LobbyChatInterface *LobbyChatInterface::set_loading() {
    show_locked(LOADING_TEXT);
    return this;
}

LobbyChatInterface *LobbyChatInterface::set_offline() {
    show_locked(OFFLINE_TEXT);
    return this;
}

// After set_loading or set_offline the field holds status text and is read-only, so enabling it
// clears that text first.
LobbyChatInterface *LobbyChatInterface::set_online() {
    // A repeated call keeps the line being typed.
    if (chat_messages_line_edit != nullptr && !chat_messages_line_edit->is_editable()) {
        chat_messages_line_edit->set_text(String());
        chat_messages_line_edit->set_editable(true);
    }
    return this;
}

LobbyChatInterface *LobbyChatInterface::reset_text_input() {
    if (chat_messages_line_edit != nullptr) {
        chat_messages_line_edit->set_text(String());
    }
    return this;
}

LobbyChatInterface *LobbyChatInterface::add_message(const char *text, bool is_error) {
    // The narrow overloads all lead to the String overload: const char* and std::string pass
    // through string_view, which GDStringUtil turns into a String.
    return add_message(std::string_view(text), is_error);
}

LobbyChatInterface *LobbyChatInterface::add_message(std::string_view text, bool is_error) {
    return add_message(GDStringUtil::to_string(text), is_error);
}

LobbyChatInterface *LobbyChatInterface::add_message(const std::string &text, bool is_error) {
    return add_message(std::string_view(text), is_error);
}

LobbyChatInterface *LobbyChatInterface::add_message(const String &text, bool is_error) {
    if (chat_messages_list == nullptr) {
        return this;
    }
    // Oldest lines go first, so after the add the list holds at most MAX_CHAT_LINES. With a limit
    // of 50 and 50 lines present, one line is removed and the new one becomes the 50th.
    while (static_cast<std::size_t>(chat_messages_list->get_item_count()) >= MAX_CHAT_LINES) {
        chat_messages_list->remove_item(0);
    }
    const int32_t index = chat_messages_list->add_item(text, Ref<Texture2D>(), false);
    // Error lines are red and all others white.
    chat_messages_list->set_item_custom_fg_color(index, is_error ? GDColours::RED : GDColours::WHITE);
    return this;
}

LobbyChatInterface *LobbyChatInterface::clear() {
    if (chat_messages_list != nullptr) {
        chat_messages_list->clear();
    }
    return this;
}

// The chat is cleared and the input locked, so one status text shows in place of the chat until
// set_online.
void LobbyChatInterface::show_locked(const char *text) {
    clear();
    if (chat_messages_line_edit != nullptr) {
        chat_messages_line_edit->set_text(text);
        chat_messages_line_edit->set_editable(false);
    }
}
