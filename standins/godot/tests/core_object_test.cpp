#include "core_test_classes.hpp"

#include <godot_cpp/core/object.hpp>
#include <godot_standin/class_db_introspection.hpp>
#include <godot_standin/engine_state.hpp>
#include <godot_standin/error_output.hpp>

#include <gtest/gtest.h>

using namespace godot;
using namespace core_test;
using standin::ClassDBIntrospection;

namespace {

class CoreObjectTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Runs before every test, yet the class list test expects each class exactly once, so a
		// repeated call adds no duplicates.
		register_test_classes();
		receiver = memnew(Receiver);
	}
	void TearDown() override {
		memdelete(receiver);
		// Leaving the hint on would turn later instantiations of runtime classes into
		// placeholders.
		standin::EngineState::set_editor_hint(false);
	}

	Receiver *receiver = nullptr;
};

TEST_F(CoreObjectTest, RegistrationKeepsOrderParentsAndFlags) {
	std::vector<StringName> classes = ClassDBIntrospection::get_class_list();
	// Only the test's extension classes appear, in registration order; FakeEngineNode, which is
	// not an extension class, is absent.
	const std::vector<StringName> expected = { "Emitter", "Receiver", "RuntimeThing", "ReadyNode", "ProcessingChild" };
	EXPECT_EQ(classes, expected);
	EXPECT_EQ(ClassDBIntrospection::get_parent_class("ReadyNode"), StringName("FakeEngineNode"));
	EXPECT_EQ(ClassDBIntrospection::get_parent_class("RefCounted"), StringName("Object"));
	EXPECT_TRUE(ClassDBIntrospection::is_runtime_class("RuntimeThing"));
	EXPECT_FALSE(ClassDBIntrospection::is_runtime_class("Receiver"));
	EXPECT_TRUE(ClassDBIntrospection::is_extension_class("Receiver"));
	EXPECT_FALSE(ClassDBIntrospection::is_extension_class("FakeEngineNode"));
	EXPECT_EQ(receiver->get_class(), "Receiver");
	EXPECT_TRUE(receiver->is_class("Object"));
	EXPECT_FALSE(receiver->is_class("Emitter"));
	EXPECT_STREQ(Receiver::get_class_static(), "Receiver");
}

TEST_F(CoreObjectTest, OwnMethodsInBindOrderWithArgumentNamesAsGiven) {
	const std::vector<standin::BoundMethodInfo> methods = ClassDBIntrospection::get_method_list("Receiver");
	// The indices below follow bind order.
	ASSERT_EQ(methods.size(), 10u);
	EXPECT_EQ(methods[0].name, StringName(Receiver::resolver_name));
	EXPECT_EQ(methods[0].argument_names, std::vector<StringName>{ "player_id" });
	EXPECT_EQ(methods[1].name, StringName("on_none"));
	EXPECT_TRUE(methods[1].argument_names.empty());
	// Two parameters, one name.
	EXPECT_EQ(methods[2].argument_names.size(), 1u);
	EXPECT_EQ(methods[2].argument_types, (std::vector<Variant::Type>{ Variant::INT, Variant::VECTOR3 }));
	EXPECT_TRUE(methods[7].is_const);
	EXPECT_EQ(methods[7].return_type, Variant::INT);
	EXPECT_EQ(methods[6].return_type, Variant::OBJECT);
	EXPECT_TRUE(ClassDBIntrospection::get_method_list("ReadyNode").empty());
	EXPECT_TRUE(receiver->has_method(Receiver::resolver_name));
}

TEST_F(CoreObjectTest, SignalsKeepTheirDeclaredArguments) {
	const std::vector<MethodInfo> signals = ClassDBIntrospection::get_signal_list("Emitter");
	ASSERT_EQ(signals.size(), 2u);
	EXPECT_EQ(signals[0].name, StringName("no_args"));
	EXPECT_TRUE(signals[0].arguments.empty());
	ASSERT_EQ(signals[1].arguments.size(), 2u);
	EXPECT_EQ(signals[1].arguments[0].name, StringName("id"));
	EXPECT_EQ(signals[1].arguments[0].type, Variant::INT);
	EXPECT_EQ(signals[1].arguments[1].type, Variant::VECTOR3);
}

TEST_F(CoreObjectTest, BoundCallsCheckCountAndTypes) {
	struct Row {
		std::vector<Variant> args;
		GDExtensionCallErrorType error;
		int32_t argument;
		int32_t expected;
		const char *recorded;
	};
	// Conversions are lenient for numbers: 1.9 becomes id 1 and true becomes 1. A String "5" and
	// nil are rejected with expected set to Variant::INT, while count errors put the required
	// count, 1, in expected.
	const std::vector<Row> rows = {
		{ { int64_t(5) }, GDEXTENSION_CALL_OK, 0, 0, "id 5" },
		{ { 1.9 }, GDEXTENSION_CALL_OK, 0, 0, "id 1" },
		{ { true }, GDEXTENSION_CALL_OK, 0, 0, "id 1" },
		{ {}, GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1, nullptr },
		{ { 1, 2 }, GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1, nullptr },
		{ { "5" }, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT, nullptr },
		{ { Variant() }, GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT, nullptr },
	};
	for (const Row &row : rows) {
		receiver->calls.clear();
		std::vector<const Variant *> pointers;
		for (const Variant &arg : row.args) {
			pointers.push_back(&arg);
		}
		GDExtensionCallError error{};
		// callp reports failures through error instead of printing, and records nothing when a
		// call is rejected.
		receiver->callp(Receiver::resolver_name, pointers.data(), static_cast<int>(pointers.size()), error);
		EXPECT_EQ(error.error, row.error);
		if (row.error != GDEXTENSION_CALL_OK) {
			EXPECT_EQ(error.argument, row.argument);
			EXPECT_EQ(error.expected, row.expected);
			EXPECT_TRUE(receiver->calls.empty());
		} else {
			EXPECT_EQ(receiver->calls, std::vector<std::string>{ row.recorded });
		}
	}
	GDExtensionCallError error{};
	receiver->callp("no_such_method", nullptr, 0, error);
	EXPECT_EQ(error.error, GDEXTENSION_CALL_ERROR_INVALID_METHOD);
}

TEST_F(CoreObjectTest, CallPrintsAnEngineErrorOnFailure) {
	standin::EngineMessageCapture capture;
	standin::set_engine_messages_to_stderr(false);
	// call prints a failure as an engine error. Two arguments to a one-argument method give the
	// single error, while a StringName still reaches on_text and half(3) returns 1.5.
	receiver->call(Receiver::resolver_name, 1, 2);
	receiver->call("on_text", StringName("hi"));
	EXPECT_EQ(static_cast<double>(receiver->call("half", 3)), 1.5);
	standin::set_engine_messages_to_stderr(true);
	ASSERT_EQ(capture.error_count(), 1u);
	EXPECT_NE(capture.error_texts()[0].find("expected 1 argument(s), but called with 2"), std::string::npos);
	EXPECT_EQ(receiver->calls, std::vector<std::string>{ "text hi" });
}

TEST_F(CoreObjectTest, ObjectAndRefArgumentsUseCheckedCasts) {
	Emitter *emitter = memnew(Emitter);
	Ref<RefCounted> counted;
	counted.instantiate();
	// A Variant holding a null Object is not the same as a nil Variant, yet both reach on_receiver
	// as null.
	const Variant null_object(static_cast<Object *>(nullptr));
	struct Row {
		const char *method;
		Variant arg;
		GDExtensionCallErrorType error;
		const char *recorded;
	};
	// An Emitter or an int is rejected where a Receiver is expected, and a Ref parameter accepts a
	// RefCounted or nil.
	const std::vector<Row> rows = {
		{ "on_receiver", Variant(), GDEXTENSION_CALL_OK, "receiver null" },
		{ "on_receiver", null_object, GDEXTENSION_CALL_OK, "receiver null" },
		{ "on_receiver", Variant(receiver), GDEXTENSION_CALL_OK, "receiver" },
		{ "on_receiver", Variant(emitter), GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, nullptr },
		{ "on_receiver", Variant(3), GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, nullptr },
		{ "on_counted", Variant(counted), GDEXTENSION_CALL_OK, "counted" },
		{ "on_counted", Variant(), GDEXTENSION_CALL_OK, "counted null" },
		{ "on_counted", Variant(emitter), GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, nullptr },
	};
	for (const Row &row : rows) {
		receiver->calls.clear();
		const Variant *args[] = { &row.arg };
		GDExtensionCallError error{};
		receiver->callp(row.method, args, 1, error);
		EXPECT_EQ(error.error, row.error) << row.method;
		// Rejected rows record nothing, so only accepted calls are compared.
		if (row.recorded != nullptr) {
			EXPECT_EQ(receiver->calls, std::vector<std::string>{ row.recorded });
		}
	}
	memdelete(emitter);
	// A chainable setter returns the object itself.
	EXPECT_EQ(static_cast<Object *>(receiver->call("set_value", 4)), receiver);
}

TEST_F(CoreObjectTest, PropertiesRouteThroughSetterAndGetter) {
	const std::vector<standin::BoundPropertyInfo> properties = ClassDBIntrospection::get_property_list("Receiver");
	ASSERT_EQ(properties.size(), 1u);
	// The property name may contain a space, and set and get address it by that name.
	EXPECT_EQ(properties[0].info.name, StringName("Instance count"));
	EXPECT_EQ(properties[0].info.hint, static_cast<uint32_t>(PROPERTY_HINT_ENUM));
	EXPECT_EQ(properties[0].info.hint_string, "A:0,B:1");
	EXPECT_EQ(properties[0].info.usage, static_cast<uint32_t>(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(properties[0].setter, StringName("set_value"));
	EXPECT_EQ(properties[0].getter, StringName("get_value"));

	receiver->set("Instance count", 7);
	EXPECT_EQ(static_cast<int>(receiver->get("Instance count")), 7);
	// After setting −3 the value reads back 0, so negative values are not kept.
	receiver->set("Instance count", -3);
	EXPECT_EQ(static_cast<int>(receiver->get("Instance count")), 0);
	// An unknown property reads back as NIL.
	EXPECT_EQ(receiver->get("missing").get_type(), Variant::NIL);
}

TEST_F(CoreObjectTest, MetadataWithDefaults) {
	EXPECT_FALSE(receiver->has_meta("player_id"));
	// While the key is absent, get_meta returns the given default.
	EXPECT_EQ(static_cast<int64_t>(receiver->get_meta("player_id", 0)), 0);
	receiver->set_meta("player_id", 42);
	EXPECT_TRUE(receiver->has_meta("player_id"));
	EXPECT_EQ(static_cast<int64_t>(receiver->get_meta("player_id", 0)), 42);
	receiver->remove_meta("player_id");
	EXPECT_FALSE(receiver->has_meta("player_id"));
}

TEST_F(CoreObjectTest, RuntimeClassInTheEditorIsAnInertPlaceholder) {
	// These counters are static and carry over from other tests, so the test compares against
	// their values at the start.
	const int constructed = RuntimeThing::constructed;
	const int touched = RuntimeThing::touched;
	standin::EngineState::set_editor_hint(true);
	// In the editor, instantiate yields an object that reports the class name but is no
	// RuntimeThing: its constructor does not run, and a bound call neither reaches it nor prints
	// an error.
	Object *placeholder = ClassDB::instantiate("RuntimeThing");
	ASSERT_NE(placeholder, nullptr);
	EXPECT_EQ(placeholder->get_class(), "RuntimeThing");
	EXPECT_EQ(Object::cast_to<RuntimeThing>(placeholder), nullptr);
	EXPECT_EQ(RuntimeThing::constructed, constructed);
	standin::EngineMessageCapture capture;
	placeholder->call("touch");
	EXPECT_EQ(RuntimeThing::touched, touched);
	EXPECT_EQ(capture.error_count(), 0u);
	memdelete(placeholder);

	standin::EngineState::set_editor_hint(false);
	// With the hint off, the same name yields a real instance whose calls take effect.
	Object *real = ClassDB::instantiate("RuntimeThing");
	ASSERT_NE(Object::cast_to<RuntimeThing>(real), nullptr);
	real->call("touch");
	EXPECT_EQ(RuntimeThing::touched, touched + 1);
	memdelete(real);
}

TEST_F(CoreObjectTest, OverriddenCallbacksAreRecordedPerClass) {
	// The own mask holds only the class's own overrides. ClassDB's mask also includes inherited
	// ones, so ProcessingChild reports READY from an ancestor, and FakeEngineNode reports none.
	EXPECT_EQ(ClassDBIntrospection::get_own_virtual_override_mask("ReadyNode"), standin::VIRTUAL_READY);
	EXPECT_EQ(ClassDBIntrospection::get_own_virtual_override_mask("ProcessingChild"), standin::VIRTUAL_PROCESS);
	EXPECT_EQ(ClassDB::get_virtual_override_mask("ProcessingChild"), standin::VIRTUAL_READY | standin::VIRTUAL_PROCESS);
	EXPECT_EQ(ClassDB::get_virtual_override_mask("FakeEngineNode"), 0u);
}

} // namespace
