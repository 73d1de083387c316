/*
 * Checks every macro from error_macros.hpp against the engine: the text it prints, whether that
 * text is an error or a warning, the file it names and the exit it takes. Each probe function
 * wraps one macro and reports, by return value or through a counter, how far it ran. A
 * parameterized test runs every MacroCase under an EngineMessageCapture and compares the result
 * with the single captured message. Separate tests cover the _ONCE variants, which print once per
 * call site, the deprecation warnings, and the CRASH and DEV_ASSERT macros, which end the process
 * and so run as death tests.
 */
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_standin/error_output.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace godot;
using standin::EngineMessage;
using standin::EngineMessageCapture;
using standin::EngineMessageKind;

namespace {

// Each probe runs one macro and answers how far it got: 0 when the macro returned early, 1 when it
// went on; the loop probes count the items they finished.
int index_probe(int64_t p_index) {
	// A local named like a parameter, because the default text quotes the expressions: "Index
	// p_index = -1 is out of bounds (p_size = 3)."
	const int64_t p_size = 3;
	// Valid indices are 0 to 2; both −1 and 3 fail and return 0.
	ERR_FAIL_INDEX_V(p_index, p_size, 0);
	return 1;
}
int index_msg_probe(int64_t p_index) {
	const int64_t p_size = 3;
	ERR_FAIL_INDEX_V_MSG(p_index, p_size, 0, "No such slot.");
	return 1;
}
void void_index_probe(int64_t p_index, int &r_reached) {
	const int64_t p_size = 3;
	ERR_FAIL_INDEX(p_index, p_size);
	r_reached = 1;
}
void void_index_msg_probe(int64_t p_index, int &r_reached) {
	const int64_t p_size = 3;
	// The message is built at run time, so index 4 prints "No slot 4.".
	ERR_FAIL_INDEX_MSG(p_index, p_size, String("No slot ") + String::num_int64(p_index) + ".");
	r_reached = 1;
}
int unsigned_index_probe(uint32_t p_index) {
	const uint32_t p_size = 3;
	// An unsigned index can only fail at the upper end, so index 3, equal to the size, is the
	// failing case.
	ERR_FAIL_UNSIGNED_INDEX_V(p_index, p_size, 0);
	return 1;
}
int unsigned_index_msg_probe(uint32_t p_index) {
	const uint32_t p_size = 3;
	ERR_FAIL_UNSIGNED_INDEX_V_MSG(p_index, p_size, 0, "No such slot.");
	return 1;
}
void void_unsigned_index_probe(uint32_t p_index, int &r_reached) {
	const uint32_t p_size = 3;
	ERR_FAIL_UNSIGNED_INDEX(p_index, p_size);
	r_reached = 1;
}
void void_unsigned_index_msg_probe(uint32_t p_index, int &r_reached) {
	const uint32_t p_size = 3;
	ERR_FAIL_UNSIGNED_INDEX_MSG(p_index, p_size, "No such slot.");
	r_reached = 1;
}
int null_probe(const int *p_value) {
	// The default text names the parameter: Parameter "p_value" is null.
	ERR_FAIL_NULL_V(p_value, 0);
	return 1;
}
int null_msg_probe(const int *p_value) {
	ERR_FAIL_NULL_V_MSG(p_value, 0, "The value is missing.");
	return 1;
}
void void_null_probe(const int *p_value, int &r_reached) {
	ERR_FAIL_NULL(p_value);
	r_reached = 1;
}
void void_null_msg_probe(const int *p_value, int &r_reached) {
	ERR_FAIL_NULL_MSG(p_value, "The value is missing.");
	r_reached = 1;
}
int cond_probe(bool p_broken) {
	// The default text quotes the condition and the returned value: Condition "p_broken" is true.
	// Returning: 0.
	ERR_FAIL_COND_V(p_broken, 0);
	return 1;
}
int cond_msg_probe(bool p_broken) {
	ERR_FAIL_COND_V_MSG(p_broken, 0, "Broken.");
	return 1;
}
void void_cond_probe(bool p_broken, int &r_reached) {
	// The void form prints the condition without the "Returning" part.
	ERR_FAIL_COND(p_broken);
	r_reached = 1;
}
void void_cond_msg_probe(bool p_broken, int &r_reached) {
	ERR_FAIL_COND_MSG(p_broken, "Broken.");
	r_reached = 1;
}
int fail_probe() {
	// Unconditional: the probe always answers 0 and prints "Method/function failed. Returning: 0".
	ERR_FAIL_V(0);
	return 1;
}
int fail_msg_probe() {
	ERR_FAIL_V_MSG(0, "Gave up.");
	return 1;
}
void void_fail_probe(int &r_reached) {
	ERR_FAIL();
	r_reached = 1;
}
void void_fail_msg_probe(int &r_reached) {
	ERR_FAIL_MSG("Gave up.");
	r_reached = 1;
}
// Items 0..3; item 1 is bad.
int continue_probe() {
	int finished = 0;
	for (int item = 0; item < 4; ++item) {
		ERR_CONTINUE(item == 1);
		++finished;
	}
	return finished;
}
int continue_msg_probe() {
	int finished = 0;
	for (int item = 0; item < 4; ++item) {
		ERR_CONTINUE_MSG(item == 1, "Skipping item " + String::num_int64(item) + ".");
		++finished;
	}
	return finished;
}
int break_probe() {
	int finished = 0;
	for (int item = 0; item < 4; ++item) {
		// ERR_BREAK leaves the loop at item 1, after only item 0 has finished, so the probe
		// answers 1.
		ERR_BREAK(item == 1);
		++finished;
	}
	return finished;
}
int break_msg_probe() {
	int finished = 0;
	for (int item = 0; item < 4; ++item) {
		ERR_BREAK_MSG(item == 1, "Stopping.");
		++finished;
	}
	return finished;
}
int editor_cond_probe(bool p_broken) {
	// The _ED variants are captured with the same text and kind as their plain forms.
	ERR_FAIL_COND_V_EDMSG(p_broken, 0, "Broken, also for the editor.");
	return 1;
}
int editor_print_probe() {
	ERR_PRINT_ED("Printed for the editor.");
	return 1;
}
int editor_warn_probe() {
	WARN_PRINT_ED("Warned for the editor.");
	return 1;
}
int print_probe() {
	ERR_PRINT("Printed.");
	return 1;
}
int warn_probe() {
	// WARN_PRINT accepts a String as well and is captured as a Warning.
	WARN_PRINT(String("Careful."));
	return 1;
}

// Starts the counter at 0 and lets a void probe set it, so void macros answer with the same 0 or 1
// as value-returning probes.
int reached(const std::function<void(int &)> &p_probe) {
	int reached_end = 0;
	p_probe(reached_end);
	return reached_end;
}

struct MacroCase {
	const char *name;
	std::function<int()> probe;
	int result; // what the probe answers (see above)
	std::string printed; // empty: nothing printed
	// Error unless a case says otherwise; only the warning cases set it.
	EngineMessageKind kind = EngineMessageKind::Error;
};

// Gives gtest a readable label, the case name, for each parameter in its output.
void PrintTo(const MacroCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class CoreErrorMacros : public ::testing::TestWithParam<MacroCase> {};

TEST_P(CoreErrorMacros, PrintTheEngineTextAndTakeTheirExit) {
	const MacroCase &macro = GetParam();
	EngineMessageCapture capture;
	// Echo stays off only around the probe and is turned back on before any assertion, so a
	// failing assertion cannot leave it off.
	standin::set_engine_messages_to_stderr(false);
	const int result = macro.probe();
	standin::set_engine_messages_to_stderr(true);

	EXPECT_EQ(result, macro.result);
	const std::vector<EngineMessage> messages = capture.messages();
	// An empty expectation means the check passed, so nothing at all may have been printed.
	if (macro.printed.empty()) {
		EXPECT_TRUE(messages.empty());
		return;
	}
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(messages[0].message, macro.printed);
	EXPECT_EQ(messages[0].kind, macro.kind);
	// The location must be the macro's call site in this file, with a positive line number.
	EXPECT_NE(messages[0].file.find("core_error_macros_test.cpp"), std::string::npos);
	EXPECT_GT(messages[0].line, 0);
}

const char *const INDEX_ERROR = "Index p_index = -1 is out of bounds (p_size = 3).";
const char *const UNSIGNED_INDEX_ERROR = "Index p_index = 3 is out of bounds (p_size = 3).";

// The last argument names each instance after its case, as in
// Cases/CoreErrorMacros.PrintTheEngineTextAndTakeTheirExit/IndexNegative.
INSTANTIATE_TEST_SUITE_P(Cases, CoreErrorMacros,
		::testing::Values(
				MacroCase{ "IndexInside", [] { return index_probe(2); }, 1, "" },
				MacroCase{ "IndexNegative", [] { return index_probe(-1); }, 0, INDEX_ERROR },
				MacroCase{ "IndexAtSize", [] { return index_probe(3); }, 0,
						"Index p_index = 3 is out of bounds (p_size = 3)." },
				MacroCase{ "IndexMessage", [] { return index_msg_probe(5); }, 0, "No such slot." },
				MacroCase{ "VoidIndex", [] { return reached([](int &r) { void_index_probe(-1, r); }); }, 0, INDEX_ERROR },
				MacroCase{ "VoidIndexInside", [] { return reached([](int &r) { void_index_probe(0, r); }); }, 1, "" },
				MacroCase{ "VoidIndexMessage", [] { return reached([](int &r) { void_index_msg_probe(4, r); }); }, 0,
						"No slot 4." },
				MacroCase{ "UnsignedIndexInside", [] { return unsigned_index_probe(2); }, 1, "" },
				MacroCase{ "UnsignedIndexAtSize", [] { return unsigned_index_probe(3); }, 0, UNSIGNED_INDEX_ERROR },
				MacroCase{ "UnsignedIndexMessage", [] { return unsigned_index_msg_probe(7); }, 0, "No such slot." },
				MacroCase{ "VoidUnsignedIndex", [] { return reached([](int &r) { void_unsigned_index_probe(3, r); }); }, 0,
						UNSIGNED_INDEX_ERROR },
				MacroCase{ "VoidUnsignedIndexMessage",
						[] { return reached([](int &r) { void_unsigned_index_msg_probe(3, r); }); }, 0, "No such slot." },
				MacroCase{ "NotNull", [] { const int value = 1; return null_probe(&value); }, 1, "" },
				MacroCase{ "Null", [] { return null_probe(nullptr); }, 0, "Parameter \"p_value\" is null." },
				MacroCase{ "NullMessage", [] { return null_msg_probe(nullptr); }, 0, "The value is missing." },
				MacroCase{ "VoidNull", [] { return reached([](int &r) { void_null_probe(nullptr, r); }); }, 0,
						"Parameter \"p_value\" is null." },
				MacroCase{ "VoidNullMessage", [] { return reached([](int &r) { void_null_msg_probe(nullptr, r); }); }, 0,
						"The value is missing." },
				MacroCase{ "CondFalse", [] { return cond_probe(false); }, 1, "" },
				MacroCase{ "CondTrue", [] { return cond_probe(true); }, 0,
						"Condition \"p_broken\" is true. Returning: 0" },
				MacroCase{ "CondMessage", [] { return cond_msg_probe(true); }, 0, "Broken." },
				MacroCase{ "VoidCond", [] { return reached([](int &r) { void_cond_probe(true, r); }); }, 0,
						"Condition \"p_broken\" is true." },
				MacroCase{ "VoidCondMessage", [] { return reached([](int &r) { void_cond_msg_probe(true, r); }); }, 0,
						"Broken." },
				MacroCase{ "Fail", [] { return fail_probe(); }, 0, "Method/function failed. Returning: 0" },
				MacroCase{ "FailMessage", [] { return fail_msg_probe(); }, 0, "Gave up." },
				MacroCase{ "VoidFail", [] { return reached([](int &r) { void_fail_probe(r); }); }, 0,
						"Method/function failed." },
				MacroCase{ "VoidFailMessage", [] { return reached([](int &r) { void_fail_msg_probe(r); }); }, 0, "Gave up." },
				MacroCase{ "ContinueSkipsOneItem", continue_probe, 3, "Condition \"item == 1\" is true. Continuing." },
				MacroCase{ "ContinueMessage", continue_msg_probe, 3, "Skipping item 1." },
				MacroCase{ "BreakLeavesTheLoop", break_probe, 1, "Condition \"item == 1\" is true. Breaking." },
				MacroCase{ "BreakMessage", break_msg_probe, 1, "Stopping." },
				MacroCase{ "EditorCondMessage", [] { return editor_cond_probe(true); }, 0, "Broken, also for the editor." },
				MacroCase{ "Print", print_probe, 1, "Printed." },
				MacroCase{ "Warning", warn_probe, 1, "Careful.", EngineMessageKind::Warning },
				MacroCase{ "EditorPrint", editor_print_probe, 1, "Printed for the editor." },
				MacroCase{ "EditorWarning", editor_warn_probe, 1, "Warned for the editor.", EngineMessageKind::Warning }),
		[](const ::testing::TestParamInfo<MacroCase> &p_info) { return std::string(p_info.param.name); });

// Three calls through one site, one through another.
void print_once_from_two_sites() {
	// Each macro line inside the loop is a single call site, so the three passes print it only
	// once.
	for (int i = 0; i < 3; ++i) {
		ERR_PRINT_ONCE("First site.");
		WARN_PRINT_ONCE("Warned once.");
	}
	ERR_PRINT_ONCE("Second site.");
	ERR_PRINT_ONCE_ED("Editor site.");
	WARN_PRINT_ONCE_ED("Editor warning.");
}

void deprecated_function() {
	WARN_DEPRECATED;
}

void deprecated_with_reason() {
	WARN_DEPRECATED_MSG("Use the new one.");
}

// Calling print_once_from_two_sites a second time prints nothing new, and the deprecation macros
// also print once for their two calls each, giving seven messages in first-seen order.
TEST(CoreErrorMacrosOnce, EachCallSitePrintsOnce) {
	EngineMessageCapture capture;
	standin::set_engine_messages_to_stderr(false);
	print_once_from_two_sites();
	print_once_from_two_sites();
	for (int i = 0; i < 2; ++i) {
		deprecated_function();
		deprecated_with_reason();
	}
	standin::set_engine_messages_to_stderr(true);

	std::vector<std::string> printed;
	for (const EngineMessage &message : capture.messages()) {
		// Prefixes the kind so a single vector comparison checks both order and kind.
		printed.push_back(std::string(message.kind == EngineMessageKind::Warning ? "W|" : "E|") + message.message);
	}
	EXPECT_EQ(printed, (std::vector<std::string>{ "E|First site.", "W|Warned once.", "E|Second site.", "E|Editor site.", "W|Editor warning.", "W|This method has been deprecated and will be removed in the future.", "W|Use the new one." }));
}

// The crash macros print, then stop the process.
void crash_cond(bool p_broken) {
	// When it fires, the text starts with "FATAL: " and quotes the condition.
	CRASH_COND(p_broken);
}
void crash_cond_msg(bool p_broken) {
	CRASH_COND_MSG(p_broken, "Cannot go on.");
}
void crash_bad_index(int64_t p_index) {
	const int64_t p_size = 2;
	CRASH_BAD_INDEX(p_index, p_size);
}
void dev_assert(bool p_holds) {
	// The (void) cast keeps the parameter used in builds where DEV_ASSERT does not check it.
	DEV_ASSERT(p_holds);
	(void)p_holds;
}

class CoreErrorMacrosDeathTest : public ::testing::Test {
protected:
	// The threadsafe style re-runs the test binary in the child process instead of forking the
	// current one.
	void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CoreErrorMacrosDeathTest, CrashMacrosPrintThenStop) {
	// The patterns are regular expressions, so dots and parentheses are escaped. Checked
	// conditions add "FATAL: ", while the _MSG forms print only the message.
	EXPECT_DEATH(crash_cond(true), "ERROR: FATAL: Condition \"p_broken\" is true\\.");
	EXPECT_DEATH(crash_cond_msg(true), "ERROR: Cannot go on\\.");
	EXPECT_DEATH(CRASH_NOW(), "ERROR: FATAL: Method/function failed\\.");
	EXPECT_DEATH(CRASH_NOW_MSG("Unreachable."), "ERROR: Unreachable\\.");
	EXPECT_DEATH(crash_bad_index(2), "ERROR: FATAL: Index p_index = 2 is out of bounds \\(p_size = 2\\)\\.");
	// A check that holds goes on.
	crash_cond(false);
	crash_cond_msg(false);
	crash_bad_index(1);
	dev_assert(true);
}

TEST_F(CoreErrorMacrosDeathTest, DevAssertStopsDebugBuildsOnly) {
#ifdef DEBUG_ENABLED
	// The expected text has two spaces after "failed", as the macro prints it.
	EXPECT_DEATH(dev_assert(false), "ERROR: FATAL: DEV_ASSERT failed  \"p_holds\" is false\\.");
#else
	dev_assert(false);
#endif
}

} // namespace
