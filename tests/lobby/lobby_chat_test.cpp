/*
 * Tests three lobby widgets, the typing-aware line edit, the room connector and the chat, by
 * building each in the test engine's tree, queuing user input and running one engine iteration to
 * deliver it. LobbyWidgetTest connects chosen signals to a journal of text lines, and each test
 * compares that journal or the widgets' own state with what it expects. Each fixture registers its
 * classes before creating anything, names the children with the widgets' own name constants, and
 * adds the finished tree to the root. Parameterised suites take their rows from small structs
 * whose name field becomes the test name and the printed value.
 */
#include "class_registration.hpp"

#include "control/focus_line_edit.h"
#include "screen_ui/lobby_screen/lobby_chat_interface.h"
#include "screen_ui/lobby_screen/lobby_room_connector.h"
#include "util/gd_colours.h"
#include "util/gd_string_util.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/classes/scroll_container.hpp>
#include <godot_cpp/classes/v_scroll_bar.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using standin::testing::UserInput;
using Journal = std::vector<std::string>;

// Gives each parameterised test the row's own name; googletest accepts only letters, digits and
// underscores, which every row name here keeps to.
template <typename Row> std::string row_name(const ::testing::TestParamInfo<Row> &row) {
    return row.param.name;
}

// Converts an engine String to a std::string so that results can be compared with the narrow
// literals the rows hold, accented ones included.
std::string text_of(const String &text) {
    return GDStringUtil::to_string(text);
}

// Allocates the control with memnew and sets its name, position and size; the caller must give it
// a parent or add it to the root. The name matters wherever a widget expects children under its
// own name constants.
template <typename T> T *make_control(const char *name, const Vector2 &position, const Vector2 &size) {
    T *control = memnew(T);
    control->set_name(name);
    control->set_position(position);
    control->set_size(size);
    return control;
}

// Where nothing of the widgets stands.
const Vector2 EMPTY_SPOT(700, 550);

// The user and a journal of the widgets' signals, each noted as "<label> <arguments>".
class LobbyWidgetTest : public standin::testing::EngineTest {
protected:
    // Journals every emission of the signal as the label followed by each argument's stringified
    // form, each argument after one space. A join with "ABC42" gives "join ABC42", a join with an
    // empty string gives "join " with its trailing space, and a signal without arguments gives the
    // label alone, as "leave".
    void note(Object *source, const char *signal, const std::string &label) {
        source->connect(signal, standin::make_function_callable(
                                    [this, label](const Variant **args, int count) {
                                        std::string line = label;
                                        for (int i = 0; i < count; ++i) {
                                            // A bool argument stringifies as "true" or "false",
                                            // which is what lobby_sees_typing looks for at the end
                                            // of a line.
                                            line += " " + text_of(args[i]->stringify());
                                        }
                                        journal.push_back(line);
                                        return Variant();
                                    },
                                    source));
    }

    // One engine iteration delivers the queued input.
    void deliver() { engine.iterations(1); }

    // Queues taps, clicks, touches and keys; nothing reaches the widgets until deliver() runs an
    // iteration.
    UserInput user;
    // Grows across the whole test unless a test clears it to look only at what follows.
    Journal journal;
};

// --- The typing-aware line edit -------------------------------------------------------------

// Two fields, as in the lobby: the room code at (100, 100) and the chat input at (100, 300).
// `code_first` decides their order in the tree, which is the order touches reach them in.
class FocusLineEditTest : public LobbyWidgetTest, public ::testing::WithParamInterface<bool> {
protected:
    // The fields are created before either is in the tree; the parameter then picks which one is
    // added first, so each test runs once for each tree order.
    void SetUp() override {
        test_support::register_classes<FocusLineEdit>();
        auto *code_field = make_control<FocusLineEdit>("Code", Vector2(100, 100), Vector2(200, 30));
        auto *chat_field = make_control<FocusLineEdit>("Chat", Vector2(100, 300), Vector2(200, 30));
        for (FocusLineEdit *field :
             GetParam() ? std::vector{code_field, chat_field} : std::vector{chat_field, code_field}) {
            engine.add_to_root(field);
        }
        code = code_field;
        chat = chat_field;
        note(code, FocusLineEdit::SIGNAL_IS_FOCUS_TYPING, "code");
        note(chat, FocusLineEdit::SIGNAL_IS_FOCUS_TYPING, "chat");
    }

    // What the lobby concludes: the last report from either field.
    [[nodiscard]] std::optional<bool> lobby_sees_typing() const {
        // No report at all is told apart from a report of false; a test that expects false thereby
        // also requires at least one line.
        if (journal.empty()) {
            return std::nullopt;
        }
        // For example, a journal ending in "chat true" gives true, and one ending in "code false"
        // gives false.
        return journal.back().ends_with("true");
    }

    FocusLineEdit *code = nullptr;
    FocusLineEdit *chat = nullptr;
};

// Tapping the chat field must focus it and report typing; any journal line from the code field
// fails the loop.
TEST_P(FocusLineEditTest, TouchInsideReportsTypingAndTakesTheFocus) {
    user.tap_on(chat);
    deliver();

    EXPECT_TRUE(chat->has_focus());
    EXPECT_EQ(lobby_sees_typing(), true);
    for (const std::string &line : journal) {
        EXPECT_TRUE(line.starts_with("chat ")) << "the unfocused code field stays silent: " << line;
    }
}

// The journal is cleared after the first tap so that only the reports caused by tapping the empty
// spot are checked.
TEST_P(FocusLineEditTest, TouchElsewhereEndsTypingAndDropsTheFocus) {
    user.tap_on(chat);
    deliver();
    journal.clear();

    user.tap(EMPTY_SPOT);
    deliver();

    EXPECT_FALSE(chat->has_focus());
    EXPECT_FALSE(code->has_focus());
    EXPECT_EQ(lobby_sees_typing(), false);
    for (const std::string &line : journal) {
        EXPECT_EQ(line, "chat false") << "only the field that held the focus reports";
    }
}

// Both taps stay in the journal, so the code field's "code false" must appear somewhere, while the
// last report, whichever tree order applies, must be the chat's true.
TEST_P(FocusLineEditTest, MovingFromOneFieldToTheOtherEndsOnTyping) {
    user.tap_on(code);
    deliver();
    user.tap_on(chat);
    deliver();

    EXPECT_TRUE(chat->has_focus());
    EXPECT_EQ(lobby_sees_typing(), true) << "whatever order the fields see the touch in";
    EXPECT_NE(std::find(journal.begin(), journal.end(), "code false"), journal.end());
}

// A mouse click reports exactly once. The press at the empty spot reports the loss of focus, and
// that report is cleared, so the release of touch 1 and the drag of touch 2 must add nothing.
TEST_P(FocusLineEditTest, ClicksAndReleasesReportOnlyThroughTheFocus) {
    user.click_on(code);
    deliver();
    EXPECT_EQ(journal, Journal{"code true"});

    user.touch_press(1, EMPTY_SPOT);
    deliver();
    journal.clear();
    user.touch_release(1);
    user.touch_drag(2, Vector2(10, 10));
    deliver();
    EXPECT_TRUE(journal.empty()) << "only a pressed touch counts";
}

// true names the run code_first and false chat_first, matching the tree order chosen in SetUp.
INSTANTIATE_TEST_SUITE_P(TreeOrders, FocusLineEditTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &order) {
                             return order.param ? std::string("code_first") : std::string("chat_first");
                         });

// --- The room connector ---------------------------------------------------------------------

class RoomConnectorTest : public LobbyWidgetTest {
protected:
    // The four children sit side by side inside the 800 x 100 connector. The signals are connected
    // before the connector enters the tree, so any report it gives on entering is also journaled.
    void SetUp() override {
        test_support::register_classes<FocusLineEdit, LobbyRoomConnector>();
        connector = make_control<LobbyRoomConnector>("RoomConnector", Vector2(0, 0), Vector2(800, 100));
        field = make_control<FocusLineEdit>(LobbyRoomConnector::LOBBY_CODE_TEXT_EDIT_NAME, Vector2(10, 10),
                                            Vector2(200, 30));
        join = make_control<Button>(LobbyRoomConnector::JOIN_LOBBY_BUTTON_NAME, Vector2(220, 10), Vector2(80, 30));
        leave = make_control<Button>(LobbyRoomConnector::LEAVE_LOBBY_BUTTON_NAME, Vector2(310, 10), Vector2(80, 30));
        reset = make_control<Button>(LobbyRoomConnector::RESET_BUTTON_NAME, Vector2(400, 10), Vector2(80, 30));
        for (Control *child : std::vector<Control *>{field, join, leave, reset}) {
            connector->add_child(child);
        }
        note(connector, LobbyRoomConnector::SIGNAL_JOIN_BUTTON_CLICKED, "join");
        note(connector, LobbyRoomConnector::SIGNAL_LEAVE_BUTTON_CLICKED, "leave");
        note(connector, LobbyRoomConnector::SIGNAL_IS_FOCUS_TYPING, "typing");
        engine.add_to_root(connector);
    }

    // The order join, leave, reset matches the disabled column of ConnectorStateCase.
    [[nodiscard]] std::vector<bool> buttons_disabled() const {
        return {join->is_disabled(), leave->is_disabled(), reset->is_disabled()};
    }

    LobbyRoomConnector *connector = nullptr;
    FocusLineEdit *field = nullptr;
    Button *join = nullptr;
    Button *leave = nullptr;
    Button *reset = nullptr;
};

enum class ConnectorButton { JOIN, LEAVE, RESET };

struct ConnectorCase {
    const char *name;
    // When null, the expected key at the end is the empty string.
    const char *stored_key; // null: never set
    // When null, the field is neither clicked nor typed into, so it keeps whatever the connector
    // put there.
    const char *typed;
    ConnectorButton button;
    // The typing lines are dropped because clicking into the field to type produces them.
    Journal reported; // typing reports left out
    const char *field_after;
};

// Lets googletest print a failing row by its name rather than by its bytes.
void PrintTo(const ConnectorCase &row, std::ostream *out) {
    *out << row.name;
}

class RoomConnectorButtonTest : public RoomConnectorTest, public ::testing::WithParamInterface<ConnectorCase> {};

TEST_P(RoomConnectorButtonTest, ButtonReportsOrRestoresTheCode) {
    const ConnectorCase &row = GetParam();
    // The connector is put online first, since the state tests show that loading and offline
    // disable every button.
    connector->set_online();
    if (row.stored_key != nullptr) {
        connector->set_game_room_key(row.stored_key);
    }
    if (row.typed != nullptr) {
        // The field is emptied first so that the typed text replaces a shown key instead of being
        // added to it.
        field->set_text("");
        user.click_on(field);
        user.type_text(String::utf8(row.typed));
        deliver();
    }
    // Picks the button from the row: JOIN gives join, LEAVE gives leave, and anything else gives
    // reset.
    user.click_on(row.button == ConnectorButton::JOIN ? join : row.button == ConnectorButton::LEAVE ? leave : reset);
    deliver();

    Journal reported;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(reported),
                 [](const std::string &line) { return !line.starts_with("typing"); });
    EXPECT_EQ(reported, row.reported);
    EXPECT_EQ(text_of(field->get_text()), row.field_after);
    // No button may change the stored key; reset only copies it back into the field.
    EXPECT_EQ(connector->get_game_room_key(), row.stored_key == nullptr ? "" : row.stored_key);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, RoomConnectorButtonTest,
    ::testing::Values(
        ConnectorCase{"join_with_empty_field", nullptr, nullptr, ConnectorButton::JOIN, {"join "}, ""},
        ConnectorCase{"join_with_typed_code", "ROOM1", "ABC42", ConnectorButton::JOIN, {"join ABC42"}, "ABC42"},
        ConnectorCase{"join_with_current_key", "ROOM1", nullptr, ConnectorButton::JOIN, {"join ROOM1"}, "ROOM1"},
        ConnectorCase{"leave", "ROOM1", "XY", ConnectorButton::LEAVE, {"leave"}, "XY"},
        ConnectorCase{"reset_restores_the_key", "ROOM1", "XY", ConnectorButton::RESET, {}, "ROOM1"},
        ConnectorCase{"reset_without_key_empties", nullptr, "XY", ConnectorButton::RESET, {}, ""},
        ConnectorCase{"non_ascii_code", nullptr, "Dé€", ConnectorButton::JOIN, {"join Dé€"}, "Dé€"}),
    row_name<ConnectorCase>);

struct ConnectorStateCase {
    const char *name;
    // Brings the connector from online, showing ROOM1, into the state under test.
    std::function<void(LobbyRoomConnector *)> apply;
    const char *field_text;
    bool editable;
    std::vector<bool> disabled; // join, leave, reset
};

void PrintTo(const ConnectorStateCase &row, std::ostream *out) {
    *out << row.name;
}

class RoomConnectorStateTest : public RoomConnectorTest, public ::testing::WithParamInterface<ConnectorStateCase> {};

// Every state starts from a box showing a key the user was editing.
TEST_P(RoomConnectorStateTest, StateSetsFieldAndButtons) {
    const ConnectorStateCase &row = GetParam();
    // set_online returns the connector, so the key can be set in the same chain.
    connector->set_online()->set_game_room_key("ROOM1");

    row.apply(connector);

    EXPECT_EQ(text_of(field->get_text()), row.field_text);
    EXPECT_EQ(field->is_editable(), row.editable);
    EXPECT_EQ(buttons_disabled(), row.disabled);
}

// Loading and offline replace the field text and lock everything. Going online again empties the
// field rather than restoring ROOM1, locking keeps the text, and the join and leave buttons can be
// switched apart from the others.
INSTANTIATE_TEST_SUITE_P(
    States, RoomConnectorStateTest,
    ::testing::Values(
        ConnectorStateCase{
            "loading", [](LobbyRoomConnector *c) { c->set_loading(); }, "LOADING...", false, {true, true, true}},
        ConnectorStateCase{
            "offline", [](LobbyRoomConnector *c) { c->set_offline(); }, "OFFLINE", false, {true, true, true}},
        ConnectorStateCase{"online_after_offline",
                           [](LobbyRoomConnector *c) { c->set_offline()->set_online(); },
                           "",
                           true,
                           {false, false, false}},
        ConnectorStateCase{"locked_keeps_the_text",
                           [](LobbyRoomConnector *c) { c->lock_ui(true); },
                           "ROOM1",
                           false,
                           {true, true, true}},
        ConnectorStateCase{"unlocked",
                           [](LobbyRoomConnector *c) { c->lock_ui(true)->lock_ui(false); },
                           "ROOM1",
                           true,
                           {false, false, false}},
        ConnectorStateCase{"join_and_leave_apart",
                           [](LobbyRoomConnector *c) { c->enable_join_button(false)->enable_leave_button(true); },
                           "ROOM1",
                           true,
                           {true, false, false}}),
    row_name<ConnectorStateCase>);

// Loading disables both buttons, so the clicks must not report. The empty journal also shows that
// set_loading itself emitted none of the journaled signals.
TEST_F(RoomConnectorTest, DisabledButtonsReportNothingToTheUser) {
    connector->set_loading();
    user.click_on(join);
    user.click_on(leave);
    deliver();
    EXPECT_TRUE(journal.empty());
}

// The field's own typing report comes back out as the connector's signal, labelled "typing" here.
TEST_F(RoomConnectorTest, FieldTypingIsPassedOn) {
    user.tap_on(field);
    deliver();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "typing true");

    user.tap(EMPTY_SPOT);
    deliver();
    EXPECT_EQ(journal.back(), "typing false");
    EXPECT_FALSE(field->has_focus());
}

// --- The chat -------------------------------------------------------------------------------

// The chat at (0, 200), 400 x 200: a scroll container over its top 100 pixels (five rows of
// the list in view) holding a list as wide as the room its bar leaves, and the input below it.
class ChatTest : public LobbyWidgetTest {
protected:
    // The list is created at 0 x 0: auto height lets it grow with its rows, and expand-fill lets
    // the container widen it, so the container has something to scroll. The input at y 150 lies
    // below the scroll container's 100 pixels.
    void SetUp() override {
        test_support::register_classes<FocusLineEdit, LobbyChatInterface>();
        chat = make_control<LobbyChatInterface>("Chat", Vector2(0, 200), Vector2(400, 200));
        scroll = make_control<ScrollContainer>(LobbyChatInterface::SCROLL_CONTAINER_NAME, Vector2(0, 0),
                                               Vector2(400, 5 * ItemList::ROW_HEIGHT));
        list = make_control<ItemList>(LobbyChatInterface::CHAT_MESSAGES_LIST_NAME, Vector2(0, 0), Vector2(0, 0));
        list->set_auto_height(true);
        list->set_h_size_flags(Control::SIZE_EXPAND_FILL); // as the lobby scene sets it
        input = make_control<FocusLineEdit>(LobbyChatInterface::CHAT_MESSAGES_LINE_EDIT_NAME, Vector2(0, 150),
                                            Vector2(400, 30));
        scroll->add_child(list);
        chat->add_child(scroll);
        chat->add_child(input);
        note(chat, LobbyChatInterface::SIGNAL_NEW_MESSAGE_RECEIVED, "message");
        note(chat, LobbyChatInterface::SIGNAL_IS_FOCUS_TYPING, "typing");
        engine.add_to_root(chat);
        // Set after the chat is in the tree; the states test expects the input to start out
        // editable.
        chat->set_online();
    }

    // Keeps only the "message" lines and drops the typing reports that clicking into the input
    // produces.
    [[nodiscard]] Journal messages_sent() const {
        Journal sent;
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(sent),
                     [](const std::string &line) { return line.starts_with("message"); });
        return sent;
    }

    [[nodiscard]] std::vector<std::string> lines() const {
        std::vector<std::string> shown;
        for (int32_t i = 0; i < list->get_item_count(); ++i) {
            shown.push_back(text_of(list->get_item_text(i)));
        }
        return shown;
    }

    LobbyChatInterface *chat = nullptr;
    ScrollContainer *scroll = nullptr;
    ItemList *list = nullptr;
    FocusLineEdit *input = nullptr;
};

struct SubmitCase {
    const char *name;
    const char *typed;
    Journal sent;
};

void PrintTo(const SubmitCase &row, std::ostream *out) {
    *out << row.name;
}

class ChatSubmitTest : public ChatTest, public ::testing::WithParamInterface<SubmitCase> {};

// Enter must send whatever was typed, except an empty line, and leave the input as it is; clearing
// it is left to reset_text_input.
TEST_P(ChatSubmitTest, EnterSendsAnyTextButNothingAndKeepsTheInput) {
    const SubmitCase &row = GetParam();
    user.click_on(input);
    user.type_text(String::utf8(row.typed));
    user.press_enter();
    deliver();

    EXPECT_EQ(messages_sent(), row.sent);
    EXPECT_EQ(text_of(input->get_text()), row.typed) << "the lobby clears the input when it sends";
    chat->reset_text_input();
    EXPECT_EQ(text_of(input->get_text()), "");
}

// The three blanks are sent as they are: the label, one separating space and the three blanks make
// "message" followed by four spaces.
INSTANTIATE_TEST_SUITE_P(Texts, ChatSubmitTest,
                         ::testing::Values(SubmitCase{"empty", "", {}},
                                           SubmitCase{"three_blanks", "   ", {"message    "}},
                                           SubmitCase{"a_line", "hello all", {"message hello all"}},
                                           SubmitCase{"accented", "Zoë: ça va", {"message Zoë: ça va"}}),
                         row_name<SubmitCase>);

TEST_F(ChatTest, InputTypingIsPassedOn) {
    user.tap_on(input);
    deliver();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "typing true");
    user.tap(EMPTY_SPOT);
    deliver();
    EXPECT_EQ(journal.back(), "typing false");
}

struct LineCase {
    const char *name;
    std::function<void(LobbyChatInterface *)> add;
    const char *shown;
    // An error line is expected in RED and any other line in WHITE.
    Color colour;
};

void PrintTo(const LineCase &row, std::ostream *out) {
    *out << row.name;
}

class ChatLineTest : public ChatTest, public ::testing::WithParamInterface<LineCase> {};

// Each add must give exactly one row that cannot be selected.
TEST_P(ChatLineTest, EachFormShowsItsCharactersInItsColour) {
    const LineCase &row = GetParam();
    row.add(chat);

    ASSERT_EQ(list->get_item_count(), 1);
    EXPECT_EQ(text_of(list->get_item_text(0)), row.shown);
    EXPECT_EQ(list->get_item_custom_fg_color(0), row.colour);
    EXPECT_FALSE(list->is_item_selectable(0));
}

// The view ends before the last "!": exactly the viewed bytes are shown.
const std::string_view ACCENTED_VIEW = std::string_view("Renée joined!!").substr(0, 14);

// The string_view row passes only if add_message takes the view's 14 bytes rather than reading on
// to a terminator. "é" takes two bytes, so 14 bytes end after the first "!".
INSTANTIATE_TEST_SUITE_P(
    Forms, ChatLineTest,
    ::testing::Values(LineCase{"c_string", [](LobbyChatInterface *c) { c->add_message("Zoë: hi", false); }, "Zoë: hi",
                               GDColours::WHITE},
                      LineCase{"string_view", [](LobbyChatInterface *c) { c->add_message(ACCENTED_VIEW, false); },
                               "Renée joined!", GDColours::WHITE},
                      LineCase{"std_string",
                               [](LobbyChatInterface *c) { c->add_message(std::string("Room is full"), true); },
                               "Room is full", GDColours::RED},
                      LineCase{"engine_string",
                               [](LobbyChatInterface *c) { c->add_message(String::utf8("Łukasz: ok"), false); },
                               "Łukasz: ok", GDColours::WHITE},
                      LineCase{"error_line", [](LobbyChatInterface *c) { c->add_message("Kicked", true); }, "Kicked",
                               GDColours::RED}),
    row_name<LineCase>);

TEST_F(ChatTest, ListKeepsTheNewestLinesUpToItsBound) {
    const auto limit = static_cast<int>(LobbyChatInterface::MAX_CHAT_LINES);
    for (int i = 0; i < limit + 3; ++i) {
        chat->add_message("line " + std::to_string(i), i % 2 == 0);
    }

    ASSERT_EQ(list->get_item_count(), limit);
    EXPECT_EQ(text_of(list->get_item_text(0)), "line 3");
    EXPECT_EQ(text_of(list->get_item_text(limit - 1)), "line " + std::to_string(limit + 2));
    EXPECT_EQ(list->get_item_custom_fg_color(0), GDColours::WHITE) << "the colour goes with its line";
    EXPECT_EQ(list->get_item_custom_fg_color(limit - 1), GDColours::RED);
}

// The run comes after each add, letting the layout update before the position is read; being at
// the bottom means v_scroll equals max minus page. Twelve lines are more than the five rows in
// view, so the view must end up scrolled down.
TEST_F(ChatTest, ViewFollowsTheNewestLine) {
    VScrollBar *bar = scroll->get_v_scroll_bar();
    for (int i = 0; i < 12; ++i) {
        chat->add_message("line " + std::to_string(i), false);
        deliver();
        EXPECT_EQ(scroll->get_v_scroll(), static_cast<int32_t>(bar->get_max() - bar->get_page())) << "after line " << i;
    }
    EXPECT_GT(scroll->get_v_scroll(), 0);
}

struct ChatStateCase {
    const char *name;
    std::function<void(LobbyChatInterface *)> apply;
    const char *input_text;
    bool editable;
    // Counts the rows still in the list, out of the two added at the start.
    size_t lines_left;
};

void PrintTo(const ChatStateCase &row, std::ostream *out) {
    *out << row.name;
}

class ChatStateTest : public ChatTest, public ::testing::WithParamInterface<ChatStateCase> {};

// Every state starts from an online chat with two lines and a line being typed.
TEST_P(ChatStateTest, StateSetsInputAndList) {
    const ChatStateCase &row = GetParam();
    // add_message returns the chat, so the two lines can be added in one chain.
    chat->add_message("one", false)->add_message("two", true);
    user.click_on(input);
    user.type_text(String::utf8("typing…"));
    deliver();

    row.apply(chat);

    EXPECT_EQ(text_of(input->get_text()), row.input_text);
    EXPECT_EQ(input->is_editable(), row.editable);
    EXPECT_EQ(lines().size(), row.lines_left);
}

// Loading and offline empty the list and replace the input text. set_online while already online
// keeps both the list and the typed line, but after loading or offline it leaves an empty input
// and an empty list. clear empties only the list.
INSTANTIATE_TEST_SUITE_P(
    States, ChatStateTest,
    ::testing::Values(ChatStateCase{"loading", [](LobbyChatInterface *c) { c->set_loading(); }, "LOADING...", false, 0},
                      ChatStateCase{"offline", [](LobbyChatInterface *c) { c->set_offline(); }, "OFFLINE", false, 0},
                      ChatStateCase{"online_again_keeps_the_typed_line", [](LobbyChatInterface *c) { c->set_online(); },
                                    "typing…", true, 2},
                      ChatStateCase{"online_after_loading",
                                    [](LobbyChatInterface *c) { c->set_loading()->set_online(); }, "", true, 0},
                      ChatStateCase{"online_after_offline",
                                    [](LobbyChatInterface *c) { c->set_offline()->set_online(); }, "", true, 0},
                      ChatStateCase{"cleared", [](LobbyChatInterface *c) { c->clear(); }, "typing…", true, 0}),
    row_name<ChatStateCase>);

} // namespace
