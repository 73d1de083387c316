#include "input_test_nodes.hpp"
#include "temp_project.hpp"

#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/line_edit.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_standin/project.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;
using namespace input_test;
using godot::standin::testing::UserInput;

namespace {

// Notes "<signal> <name> <argument>" for the signals with an argument.
void note_with_argument(LineEdit *p_edit, const char *p_signal) {
	const std::string prefix = std::string(p_signal) + " " + text_of(p_edit->get_name()) + " ";
	p_edit->connect(p_signal, godot::standin::make_function_callable([prefix](const Variant **p_args, int) {
		journal().push_back(prefix + text_of(p_args[0]->stringify()));
		return Variant();
	},
									  p_edit));
}

// A room-code field at (100, 100) and a chat field at (100, 300), each 200 x 30, with their
// signals journalled.
class UiLineEditTest : public InputTest {
protected:
	void SetUp() override {
		InputTest::SetUp();
		code = add_field("Code", Vector2(100, 100));
		chat = add_field("Chat", Vector2(100, 300));
	}

	LineEdit *add_field(const char *p_name, const Vector2 &p_position) { return add_field_of<LineEdit>(p_name, p_position); }

	template <typename T>
	T *add_field_of(const char *p_name, const Vector2 &p_position) {
		T *edit = make_named<T>(p_name);
		edit->set_position(p_position);
		edit->set_size(Vector2(200, 30));
		engine.add_to_root(edit);
		for (const char *signal : { "text_changed", "text_submitted", "editing_toggled", "text_change_rejected" }) {
			note_with_argument(edit, signal);
		}
		for (const char *signal : { "focus_entered", "focus_exited" }) {
			note_signal(edit, signal, edit);
		}
		return edit;
	}

	LineEdit *code = nullptr;
	LineEdit *chat = nullptr;
};

// A click focuses the field and starts the editing; typed text reports once per frame; Enter
// submits and ends the editing, after which keys change nothing until Enter edits again.
TEST_F(UiLineEditTest, AUserClicksTypesAndSubmits) {
	user.click_on(chat);
	user.type_text("hi");
	engine.iterations(1);
	EXPECT_EQ(journal(), (Journal{ "focus_entered Chat", "editing_toggled Chat true", "text_changed Chat hi" }));

	journal().clear();
	user.press_enter();
	user.type_text("x");
	engine.iterations(1);
	EXPECT_EQ(text_of(chat->get_text()), "hi");
	EXPECT_TRUE(chat->has_focus());
	EXPECT_EQ(journal(), (Journal{ "text_submitted Chat hi", "editing_toggled Chat false" }));

	journal().clear();
	user.press_enter();
	user.type_text("!");
	engine.iterations(1);
	EXPECT_EQ(text_of(chat->get_text()), "hi!");
	EXPECT_EQ(journal(), (Journal{ "editing_toggled Chat true", "text_changed Chat hi!" }));
}

// Key presses the editing field takes are handled; releases, and presses while it is not
// editing, go on.
TEST_F(UiLineEditTest, TakenKeysDoNotReachUnhandledInput) {
	auto *leftover = make_named<InputJournalNode>("Leftover");
	engine.add_to_root(leftover);
	chat->grab_focus();
	user.type_text("a");
	user.key_tap(KEY_BACKSPACE);
	engine.iterations(1);
	chat->unedit();
	user.type_text("b");
	engine.iterations(1);

	Journal unhandled;
	for (const std::string &line : journal()) {
		if (line.rfind("unhandled", 0) == 0) {
			unhandled.push_back(line);
		}
	}
	const Journal one_key = { "unhandled_key Leftover", "unhandled Leftover" };
	Journal expected;
	for (int i = 0; i < 4; ++i) { // the releases of a, Backspace and b, and the press of b
		expected.insert(expected.end(), one_key.begin(), one_key.end());
	}
	EXPECT_EQ(unhandled, expected);
}

// One control of the viewport has the focus: keys reach it alone.
TEST_F(UiLineEditTest, OneFieldHasTheFocus) {
	code->grab_focus();
	chat->grab_focus();
	user.type_text("a");
	engine.iterations(1);

	EXPECT_FALSE(code->has_focus());
	EXPECT_FALSE(code->is_editing());
	EXPECT_TRUE(chat->is_editing());
	EXPECT_EQ(text_of(code->get_text()), "");
	EXPECT_EQ(text_of(chat->get_text()), "a");

	chat->release_focus();
	EXPECT_FALSE(chat->has_focus());
	EXPECT_FALSE(chat->is_editing());
	EXPECT_EQ(engine.root()->gui_get_focus_owner(), nullptr);
	EXPECT_EQ(journal(), (Journal{ "focus_entered Code", "editing_toggled Code true", "editing_toggled Code false", "focus_exited Code", "focus_entered Chat", "editing_toggled Chat true", "text_changed Chat a", "editing_toggled Chat false", "focus_exited Chat" }));
}

// A field that is not editable takes the focus but no text; making it so ends the editing.
TEST_F(UiLineEditTest, ANonEditableFieldTakesNoText) {
	code->set_text("LOADING...");
	code->set_editable(false);
	user.click_on(code);
	user.type_text("ab");
	user.press_enter();
	engine.iterations(1);
	EXPECT_TRUE(code->has_focus());
	EXPECT_EQ(text_of(code->get_text()), "LOADING...");

	chat->grab_focus();
	chat->set_editable(false);
	EXPECT_FALSE(chat->is_editing());
	EXPECT_EQ(journal(), (Journal{ "focus_entered Code", "focus_exited Code", "focus_entered Chat", "editing_toggled Chat true", "editing_toggled Chat false" }));
}

struct EditCase {
	const char *name;
	const char *start;
	std::vector<Key> keys;
	const char *typed;
	const char *expected;
};

void PrintTo(const EditCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class UiLineEditKeysTest : public UiLineEditTest, public ::testing::WithParamInterface<EditCase> {};

// set_text leaves the caret at the start; the editing keys move it and delete around it.
TEST_P(UiLineEditKeysTest, EditingKeysWorkAroundTheCaret) {
	const EditCase &row = GetParam();
	chat->set_text(row.start);
	chat->grab_focus();
	for (const Key key : row.keys) {
		user.key_tap(key);
	}
	user.type_text(String::utf8(row.typed));
	engine.iterations(1);

	EXPECT_EQ(text_of(chat->get_text()), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, UiLineEditKeysTest,
		::testing::Values(EditCase{ "typed_after_set_text_goes_first", "cd", {}, "ab", "abcd" },
				EditCase{ "end_then_type", "ab", { KEY_END }, "c", "abc" },
				EditCase{ "backspace_at_the_end", "abc", { KEY_END, KEY_BACKSPACE }, "", "ab" },
				EditCase{ "backspace_at_the_start_does_nothing", "abc", { KEY_BACKSPACE }, "", "abc" },
				EditCase{ "delete_at_the_start", "abc", { KEY_DELETE }, "", "bc" },
				EditCase{ "left_right_home", "ac", { KEY_END, KEY_LEFT }, "b", "abc" },
				EditCase{ "non_ascii_text", "", {}, "héllo ✓", "héllo ✓" }),
		[](const ::testing::TestParamInfo<EditCase> &p_info) { return std::string(p_info.param.name); });

// A deleted character reports at once; set_text reports nothing; clear reports a change.
TEST_F(UiLineEditTest, SetTextIsSilentClearAndDeletionReport) {
	chat->set_text("ab");
	chat->grab_focus();
	user.key_tap(KEY_END);
	user.key_tap(KEY_BACKSPACE);
	engine.iterations(1);
	chat->clear();
	chat->clear();

	EXPECT_EQ(journal(), (Journal{ "focus_entered Chat", "editing_toggled Chat true", "text_changed Chat a", "text_changed Chat " }));
}

// Text past the maximum length is cut and reported as rejected.
TEST_F(UiLineEditTest, TheMaximumLengthCutsTypedAndSetText) {
	code->set_max_length(4);
	code->set_text("ABCDEF");
	EXPECT_EQ(text_of(code->get_text()), "ABCD");

	code->set_text("AB");
	code->grab_focus();
	user.key_tap(KEY_END);
	user.type_text("CDE");
	engine.iterations(1);

	EXPECT_EQ(text_of(code->get_text()), "ABCD");
	EXPECT_EQ(journal(), (Journal{ "text_change_rejected Code EF", "focus_entered Code", "editing_toggled Code true", "text_change_rejected Code E", "text_changed Code ABCD" }));
}

// An extension field that reports from _input whether a touch landed inside it, and gives up
// the focus for a touch elsewhere, as a typing-aware field does.
class TouchAwareField : public LineEdit {
	GDCLASS(TouchAwareField, LineEdit)

public:
	void _input(const Ref<InputEvent> &p_event) override {
		const Ref<InputEventScreenTouch> touch = p_event;
		if (touch.is_null() || !touch->is_pressed()) {
			return;
		}
		const bool inside = get_global_rect().has_point(touch->get_position());
		note(inside ? "inside" : "outside", this);
		if (!inside) {
			release_focus();
		}
	}

protected:
	static void _bind_methods() {}
};

// Every field's _input sees every touch, the last in the tree first, before the GUI; one of
// them holds the focus.
TEST_F(UiLineEditTest, ExtensionFieldsSeeEveryTouchLastFirst) {
	if (!ClassDB::class_exists("TouchAwareField")) {
		GDREGISTER_CLASS(TouchAwareField);
	}
	auto *room = add_field_of<TouchAwareField>("Room", Vector2(400, 100));
	auto *message = add_field_of<TouchAwareField>("Message", Vector2(400, 300));
	message->grab_focus();
	journal().clear();

	user.tap(Vector2(10, 500));
	engine.iterations(1);
	EXPECT_EQ(journal(), (Journal{ "outside Message", "editing_toggled Message false", "focus_exited Message",
								 "outside Room" }));

	journal().clear();
	user.tap(UserInput::centre_of(room));
	engine.iterations(1);
	EXPECT_TRUE(room->has_focus());
	EXPECT_EQ(journal(), (Journal{ "focus_entered Room", "editing_toggled Room true", "outside Message", "inside Room" }));
}

constexpr const char *FIELD_SCENE = R"([gd_scene format=3]

[node name="Code" type="LineEdit"]
offset_right = 200.0
offset_bottom = 30.0
text = "OFFLINE"
placeholder_text = "Room code"
max_length = 8
editable = false
)";

TEST(UiLineEditSceneTest, TheSceneFileSetsTheField) {
	godot::standin::testing::EngineFixture engine;
	resources_test::TempProject project;
	standin::ProjectFolder::set_current(project.path());
	project.write("field.tscn", FIELD_SCENE);
	const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://field.tscn", "PackedScene");
	ASSERT_TRUE(scene.is_valid());
	auto *field = Object::cast_to<LineEdit>(engine.add_to_root(scene->instantiate()));
	ASSERT_NE(field, nullptr);

	EXPECT_EQ(text_of(field->get_text()), "OFFLINE");
	EXPECT_EQ(text_of(field->get_placeholder()), "Room code");
	EXPECT_EQ(field->get_max_length(), 8);
	EXPECT_FALSE(field->is_editable());
	EXPECT_EQ(field->get_focus_mode(), Control::FOCUS_ALL);
	standin::ProjectFolder::clear();
}

} // namespace
