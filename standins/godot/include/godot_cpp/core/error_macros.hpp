/*
 * Defines the checking macros that guard functions. Each one tests an index, a pointer or a
 * condition and, on failure, reports through _err_print_error or _err_print_index_error with the
 * calling function, file and line, then returns, continues, breaks or traps. Every macro is shaped
 * as if (...) { ... } else ((void)0), so it forms one statement that takes the caller's semicolon
 * and binds correctly inside an unbraced if/else. The _V forms return a value and fit only
 * functions returning that type, while the plain forms use a bare return and fit only void
 * functions. The _ONCE and deprecation forms keep one static flag per expansion site.
 */
#pragma once

// The binding's error macros with the engine's texts. An error prints its message when one is
// given, else the failed check ("Condition "x" is true."); CRASH_* and DEV_ASSERT print, then trap.

#include <godot_cpp/core/defs.hpp>

#include <atomic>
#include <cstdint>

namespace godot {

// Only declared here, so the String overloads take it by const reference; a caller that builds a
// String message needs String's full definition in its own includes.
class String;

// The error text alone; reached by ERR_PRINT and WARN_PRINT with a C-string message, and by every
// check without a message, whose error text is a string literal joined at compile time from the
// check's pieces.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
		bool p_editor_notify = false, bool p_is_warning = false);
// Lets ERR_PRINT and WARN_PRINT take a String message, and the CRASH and ERR_FAIL forms as well
// when their only text is a String.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
		bool p_editor_notify = false, bool p_is_warning = false);
// The failed check's text followed by the caller's message; the _MSG macros always pass a literal
// first, so this overload or the next one is picked by the message's type.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message,
		bool p_editor_notify = false, bool p_is_warning = false);
// A _MSG macro reaches this overload when its message is a String; the error text is still the
// literal built by the macro.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
		const String &p_message, bool p_editor_notify = false, bool p_is_warning = false);
// For a caller that passes its own String as the error text with a C-string message; none of the
// macros here pass a String first.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
		const char *p_message, bool p_editor_notify = false, bool p_is_warning = false);
// Both texts as String; like the previous overload, only reached by direct calls, never by the
// macros below.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
		const String &p_message, bool p_editor_notify = false, bool p_is_warning = false);
// "Index <index text> = <index> is out of bounds (<size text> = <size>).", "FATAL: " first when fatal.
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size,
		const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false,
		bool p_fatal = false);
// Same index report with a String message; the index macros pick it when m_msg is a String,
// because their default "" only fits the const char * form.
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size,
		const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false,
		bool p_fatal = false);
// Called by every CRASH form and DEV_ASSERT just before the trap, so that output still buffered is
// written out before the process dies.
void _err_flush_stdout();

} // namespace godot

#ifndef _STR
// Turns the argument's text into a string literal; since the outer macros pass their own
// parameters in, a macro inside the checked expression shows up expanded in the message. The
// #ifndef lets an earlier definition of _STR stand.
#define _STR(m_x) #m_x
#endif

// The bare function name (no class or parameter list on GCC and Clang), the first argument of
// every report.
#define FUNCTION_STR __FUNCTION__
// GCC/Clang builtin that ends the process abnormally and never returns, which is why the CRASH
// forms need no return statement after it.
#define GENERATE_TRAP() __builtin_trap()

// A call site's "once" flag; safe when several threads pass it at the same time.
#define GODOT_STANDIN_FIRST_TIME_HERE(m_flag) \
	static std::atomic<bool> m_flag{ false }; \
	if (!m_flag.exchange(true))

// Index checks.

#define ERR_FAIL_INDEX(m_index, m_size)                                                                                  \
	if ((m_index) < 0 || (m_index) >= (m_size)) [[unlikely]] {                                                           \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return;                                                                                                          \
	} else                                                                                                               \
		((void)0)

// Fails on either bound: with m_size 3, index -1 and index 3 both fail and index 2 passes. The
// report reads "Index p_idx = 3 is out of bounds (m_size = 3)." with the caller's own expression
// texts, then the message. m_index and m_size are each evaluated twice on the failing path, so
// they should have no side effects.
#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                                              \
	if ((m_index) < 0 || (m_index) >= (m_size)) [[unlikely]] {                                                                  \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return;                                                                                                                 \
	} else                                                                                                                      \
		((void)0)

// m_retval is evaluated only on the failing path, so it may be an expression that builds a value;
// the enclosing function must return a type it converts to.
#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                                      \
	if ((m_index) < 0 || (m_index) >= (m_size)) [[unlikely]] {                                                           \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                                 \
	} else                                                                                                               \
		((void)0)

// Combines the value return of ERR_FAIL_INDEX_V with the caller's message after the index report.
#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                                                  \
	if ((m_index) < 0 || (m_index) >= (m_size)) [[unlikely]] {                                                                  \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return m_retval;                                                                                                        \
	} else                                                                                                                      \
		((void)0)

// Only the upper bound is tested, so it suits unsigned indexes, where a < 0 test is always false;
// with m_size 0 every index fails.
#define ERR_FAIL_UNSIGNED_INDEX(m_index, m_size)                                                                         \
	if ((m_index) >= (m_size)) [[unlikely]] {                                                                            \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return;                                                                                                          \
	} else                                                                                                               \
		((void)0)

// Unsigned upper-bound test with the caller's message added to the report.
#define ERR_FAIL_UNSIGNED_INDEX_MSG(m_index, m_size, m_msg)                                                                     \
	if ((m_index) >= (m_size)) [[unlikely]] {                                                                                   \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return;                                                                                                                 \
	} else                                                                                                                      \
		((void)0)

// Unsigned upper-bound test that returns m_retval; as with the signed forms, m_retval is evaluated
// only when the index fails.
#define ERR_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval)                                                             \
	if ((m_index) >= (m_size)) [[unlikely]] {                                                                            \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                                 \
	} else                                                                                                               \
		((void)0)

// Unsigned upper-bound test returning m_retval, with the caller's message.
#define ERR_FAIL_UNSIGNED_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                                         \
	if ((m_index) >= (m_size)) [[unlikely]] {                                                                                   \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return m_retval;                                                                                                        \
	} else                                                                                                                      \
		((void)0)

// Passes an empty message, no editor notice and the fatal flag, which puts "FATAL: " before the
// report; the trap means it never returns, so it fits functions of any return type.
#define CRASH_BAD_INDEX(m_index, m_size)                                                                                                  \
	if ((m_index) < 0 || (m_index) >= (m_size)) [[unlikely]] {                                                                            \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		::godot::_err_flush_stdout();                                                                                                     \
		GENERATE_TRAP();                                                                                                                  \
	} else                                                                                                                                \
		((void)0)

// Fatal index report with the caller's message, then flush and trap.
#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg)                                                                                          \
	if ((m_index) < 0 || (m_index) >= (m_size)) [[unlikely]] {                                                                               \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, false, true); \
		::godot::_err_flush_stdout();                                                                                                        \
		GENERATE_TRAP();                                                                                                                     \
	} else                                                                                                                                   \
		((void)0)

// Fatal upper-bound-only check for unsigned indexes; with m_size 0 any index traps.
#define CRASH_BAD_UNSIGNED_INDEX(m_index, m_size)                                                                                         \
	if ((m_index) >= (m_size)) [[unlikely]] {                                                                                             \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		::godot::_err_flush_stdout();                                                                                                     \
		GENERATE_TRAP();                                                                                                                  \
	} else                                                                                                                                \
		((void)0)

// Fatal unsigned check with the caller's message.
#define CRASH_BAD_UNSIGNED_INDEX_MSG(m_index, m_size, m_msg)                                                                                 \
	if ((m_index) >= (m_size)) [[unlikely]] {                                                                                                \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, false, true); \
		::godot::_err_flush_stdout();                                                                                                        \
		GENERATE_TRAP();                                                                                                                     \
	} else                                                                                                                                   \
		((void)0)

// Null checks.

#define ERR_FAIL_NULL(m_param)                                                                                   \
	if ((m_param) == nullptr) [[unlikely]] {                                                                     \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return;                                                                                                  \
	} else                                                                                                       \
		((void)0)

// The test is a comparison with nullptr, so m_param may be any expression comparable to it; for
// ERR_FAIL_NULL_MSG(p_node, "no node") the text is Parameter "p_node" is null. followed by the
// message.
#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                               \
	if ((m_param) == nullptr) [[unlikely]] {                                                                            \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return;                                                                                                         \
	} else                                                                                                              \
		((void)0)

// Null check returning m_retval from a non-void function.
#define ERR_FAIL_NULL_V(m_param, m_retval)                                                                       \
	if ((m_param) == nullptr) [[unlikely]] {                                                                     \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return m_retval;                                                                                         \
	} else                                                                                                       \
		((void)0)

// Null check returning m_retval, with the caller's message.
#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                                   \
	if ((m_param) == nullptr) [[unlikely]] {                                                                            \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return m_retval;                                                                                                \
	} else                                                                                                              \
		((void)0)

// Condition checks.

#define ERR_FAIL_COND(m_cond)                                                                                   \
	if (m_cond) [[unlikely]] {                                                                                  \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true."); \
		return;                                                                                                 \
	} else                                                                                                      \
		((void)0)

// m_cond is evaluated once, on every pass; its source text goes into the report, so
// ERR_FAIL_COND_MSG(p_size < 0, "bad") reports Condition "p_size < 0" is true. and then "bad".
#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                                               \
	if (m_cond) [[unlikely]] {                                                                                         \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		return;                                                                                                        \
	} else                                                                                                             \
		((void)0)

// The returned expression is also quoted: ERR_FAIL_COND_V(p_x < 0, false) reports Condition "p_x <
// 0" is true. Returning: false.
#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                                                  \
	if (m_cond) [[unlikely]] {                                                                                                             \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                                                   \
	} else                                                                                                                                 \
		((void)0)

// Condition check with value return and message; the quoted return text is the literal source of
// m_retval, not its value.
#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                                                              \
	if (m_cond) [[unlikely]] {                                                                                                                    \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                                          \
	} else                                                                                                                                        \
		((void)0)

// Only usable inside a loop; the if/else shape, unlike a do { } while (0) wrapper, leaves the
// continue aimed at the caller's innermost loop rather than at the macro's own.
#define ERR_CONTINUE(m_cond)                                                                                                \
	if (m_cond) [[unlikely]] {                                                                                              \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing."); \
		continue;                                                                                                           \
	} else                                                                                                                  \
		((void)0)

// Skips to the next loop iteration after printing the condition and the caller's message.
#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                                            \
	if (m_cond) [[unlikely]] {                                                                                                     \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", m_msg); \
		continue;                                                                                                                  \
	} else                                                                                                                         \
		((void)0)

// The break leaves the innermost enclosing loop or switch, so inside a switch nested in a loop it
// ends the switch only.
#define ERR_BREAK(m_cond)                                                                                                 \
	if (m_cond) [[unlikely]] {                                                                                            \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking."); \
		break;                                                                                                            \
	} else                                                                                                                \
		((void)0)

// Breaks out like ERR_BREAK after printing the caller's message.
#define ERR_BREAK_MSG(m_cond, m_msg)                                                                                             \
	if (m_cond) [[unlikely]] {                                                                                                   \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", m_msg); \
		break;                                                                                                                   \
	} else                                                                                                                       \
		((void)0)

// The report starts with "FATAL: "; after the flush the trap ends the process, so code after a
// true condition never runs.
#define CRASH_COND(m_cond)                                                                                             \
	if (m_cond) [[unlikely]] {                                                                                         \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true."); \
		::godot::_err_flush_stdout();                                                                                  \
		GENERATE_TRAP();                                                                                               \
	} else                                                                                                             \
		((void)0)

// Fatal condition check with the caller's message.
#define CRASH_COND_MSG(m_cond, m_msg)                                                                                         \
	if (m_cond) [[unlikely]] {                                                                                                \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		::godot::_err_flush_stdout();                                                                                         \
		GENERATE_TRAP();                                                                                                      \
	} else                                                                                                                    \
		((void)0)

// Unconditional failures.

#define ERR_FAIL()                                                                              \
	if (true) {                                                                                 \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed."); \
		return;                                                                                 \
	} else                                                                                      \
		((void)0)

// if (true) keeps the same single-statement shape as the checks, so ERR_FAIL_MSG("x"); can sit as
// the body of an unbraced if followed by an else.
#define ERR_FAIL_MSG(m_msg)                                                                            \
	if (true) {                                                                                        \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return;                                                                                        \
	} else                                                                                             \
		((void)0)

// Returns m_retval unconditionally, quoting its source text after "Returning: ".
#define ERR_FAIL_V(m_retval)                                                                                               \
	if (true) {                                                                                                            \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                                   \
	} else                                                                                                                 \
		((void)0)

// Unconditional value return with the caller's message.
#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                                           \
	if (true) {                                                                                                                   \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                          \
	} else                                                                                                                        \
		((void)0)

// Unconditional fatal report, flush and trap.
#define CRASH_NOW()                                                                                    \
	if (true) {                                                                                        \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed."); \
		::godot::_err_flush_stdout();                                                                  \
		GENERATE_TRAP();                                                                               \
	} else                                                                                             \
		((void)0)

// Unconditional fatal report with the caller's message.
#define CRASH_NOW_MSG(m_msg)                                                                                  \
	if (true) {                                                                                               \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", m_msg); \
		::godot::_err_flush_stdout();                                                                         \
		GENERATE_TRAP();                                                                                      \
	} else                                                                                                    \
		((void)0)

// Prints.

#define ERR_PRINT(m_msg) ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg)
// The same call as ERR_PRINT with the warning flag set and no editor notice; with a C-string
// message it resolves to the single-text overload.
#define WARN_PRINT(m_msg) ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, true)

// The braces of if (true) give the flag its own scope, so two _ONCE macros in one function do not
// clash on the flag's name; each expansion site prints at most once for the whole run, whichever
// thread reaches it first.
#define ERR_PRINT_ONCE(m_msg)                                                   \
	if (true) {                                                                 \
		GODOT_STANDIN_FIRST_TIME_HERE(godot_standin_printed_once) {             \
			::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg); \
		}                                                                       \
	} else                                                                      \
		((void)0)

// Like ERR_PRINT_ONCE but reported as a warning, with a flag of its own per site.
#define WARN_PRINT_ONCE(m_msg)                                                               \
	if (true) {                                                                              \
		GODOT_STANDIN_FIRST_TIME_HERE(godot_standin_printed_once) {                          \
			::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, true); \
		}                                                                                    \
	} else                                                                                   \
		((void)0)

// Used without parentheses, as WARN_DEPRECATED; on its own line; the fixed text is printed as a
// warning once per site.
#define WARN_DEPRECATED                                                                                 \
	if (true) {                                                                                         \
		GODOT_STANDIN_FIRST_TIME_HERE(godot_standin_deprecation_warned) {                               \
			::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                 \
					"This method has been deprecated and will be removed in the future.", false, true); \
		}                                                                                               \
	} else                                                                                              \
		((void)0)

// Once per site, the fixed deprecation text with the caller's message after it.
#define WARN_DEPRECATED_MSG(m_msg)                                                                             \
	if (true) {                                                                                                \
		GODOT_STANDIN_FIRST_TIME_HERE(godot_standin_deprecation_warned) {                                      \
			::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                        \
					"This method has been deprecated and will be removed in the future.", m_msg, false, true); \
		}                                                                                                      \
	} else                                                                                                     \
		((void)0)

// A check for the stand-in's and the library's own debug builds, gone from release builds.
#ifdef DEBUG_ENABLED
#define DEV_ASSERT(m_cond)                                                                                                       \
	if (!(m_cond)) [[unlikely]] {                                                                                                \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: DEV_ASSERT failed  \"" _STR(m_cond) "\" is false."); \
		::godot::_err_flush_stdout();                                                                                            \
		GENERATE_TRAP();                                                                                                         \
	} else                                                                                                                       \
		((void)0)
#else
// In builds without DEBUG_ENABLED the check expands to nothing, so m_cond is not evaluated at all
// and any side effect inside it is gone; the caller's semicolon is left as an empty statement.
#define DEV_ASSERT(m_cond)
#endif

// The forms that also notify the editor. There is no editor here: they print like the plain ones.
#define ERR_FAIL_INDEX_EDMSG(m_index, m_size, m_msg) ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)
// Same as ERR_FAIL_INDEX_V_MSG; p_editor_notify keeps its default false.
#define ERR_FAIL_INDEX_V_EDMSG(m_index, m_size, m_retval, m_msg) ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)
// Upper-bound-only check with message, as ERR_FAIL_UNSIGNED_INDEX_MSG.
#define ERR_FAIL_UNSIGNED_INDEX_EDMSG(m_index, m_size, m_msg) ERR_FAIL_UNSIGNED_INDEX_MSG(m_index, m_size, m_msg)
// Spans two lines but expands to exactly ERR_FAIL_UNSIGNED_INDEX_V_MSG.
#define ERR_FAIL_UNSIGNED_INDEX_V_EDMSG(m_index, m_size, m_retval, m_msg) \
	ERR_FAIL_UNSIGNED_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)
// The editor forms of the null checks map one to one onto the _MSG forms.
#define ERR_FAIL_NULL_EDMSG(m_param, m_msg) ERR_FAIL_NULL_MSG(m_param, m_msg)
#define ERR_FAIL_NULL_V_EDMSG(m_param, m_retval, m_msg) ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)
// The editor forms of the condition checks keep their return or value return unchanged.
#define ERR_FAIL_COND_EDMSG(m_cond, m_msg) ERR_FAIL_COND_MSG(m_cond, m_msg)
#define ERR_FAIL_COND_V_EDMSG(m_cond, m_retval, m_msg) ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)
// The loop forms keep their continue and break, so they still belong inside a loop (or a switch
// for the break form).
#define ERR_CONTINUE_EDMSG(m_cond, m_msg) ERR_CONTINUE_MSG(m_cond, m_msg)
#define ERR_BREAK_EDMSG(m_cond, m_msg) ERR_BREAK_MSG(m_cond, m_msg)
// Unconditional failures with message, with or without a return value.
#define ERR_FAIL_EDMSG(m_msg) ERR_FAIL_MSG(m_msg)
#define ERR_FAIL_V_EDMSG(m_retval, m_msg) ERR_FAIL_V_MSG(m_retval, m_msg)
// Plain prints: an error or a warning, each line an alias with the editor flag left false.
#define ERR_PRINT_ED(m_msg) ERR_PRINT(m_msg)
#define WARN_PRINT_ED(m_msg) WARN_PRINT(m_msg)
// Once-per-site prints; each keeps the per-site flag of the macro it names.
#define ERR_PRINT_ONCE_ED(m_msg) ERR_PRINT_ONCE(m_msg)
#define WARN_PRINT_ONCE_ED(m_msg) WARN_PRINT_ONCE(m_msg)
