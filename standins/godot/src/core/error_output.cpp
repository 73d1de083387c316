/*
 * Routes engine error and warning reports to stderr and to one replaceable hook, both guarded by a
 * single process-wide mutex. The _err_print_error and _err_print_index_error overloads turn their
 * String or C-string arguments into UTF-8 and pass them through print_details.
 * EngineMessageCapture installs a hook that records each message for later inspection. It restores
 * the previous hook when destroyed.
 */
#include <godot_standin/error_output.hpp>

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/char_string.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <utility>

namespace godot::standin {

namespace {

struct OutputState {
	std::mutex mutex;
	EngineMessageHook hook;
	bool to_stderr = true;
};

OutputState &output_state() {
	// Allocated once and never deleted, so reports made while other static objects are destroyed
	// at exit still find a live state.
	static OutputState *state = new OutputState();
	return *state;
}

void print_message(EngineMessageKind p_kind, const char *p_function, const char *p_file, int p_line,
		const std::string &p_message) {
	OutputState &state = output_state();
	EngineMessage message{ p_kind, p_message, p_function != nullptr ? p_function : "", p_file != nullptr ? p_file : "",
		p_line };
	// The lock stays held while the hook runs. A hook must therefore not report messages or change
	// the hook itself, or it blocks on this non-recursive mutex.
	std::lock_guard lock(state.mutex);
	if (state.to_stderr) {
		std::fprintf(stderr, "%s: %s\n   at: %s (%s:%d)\n", p_kind == EngineMessageKind::Error ? "ERROR" : "WARNING",
				message.message.c_str(), message.function.c_str(), message.file.c_str(), message.line);
		// Flushed after each message so the text appears even if the process stops right after.
		std::fflush(stderr);
	}
	if (state.hook) {
		state.hook(message);
	}
}

std::string utf8_of(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// The engine prints the caller's message when there is one, else what failed.
void print_details(const char *p_function, const char *p_file, int p_line, const std::string &p_error,
		const std::string &p_message, bool p_is_warning) {
	print_message(p_is_warning ? EngineMessageKind::Warning : EngineMessageKind::Error, p_function, p_file, p_line,
			p_message.empty() ? p_error : p_message);
}

} // namespace

void print_error(const char *p_function, const char *p_file, int p_line, const std::string &p_message) {
	print_message(EngineMessageKind::Error, p_function, p_file, p_line, p_message);
}

void print_warning(const char *p_function, const char *p_file, int p_line, const std::string &p_message) {
	print_message(EngineMessageKind::Warning, p_function, p_file, p_line, p_message);
}

EngineMessageHook set_engine_message_hook(EngineMessageHook p_hook) {
	OutputState &state = output_state();
	std::lock_guard lock(state.mutex);
	// Returns the old hook so a caller can put it back later, as EngineMessageCapture does.
	return std::exchange(state.hook, std::move(p_hook));
}

void set_engine_messages_to_stderr(bool p_enabled) {
	OutputState &state = output_state();
	std::lock_guard lock(state.mutex);
	state.to_stderr = p_enabled;
}

struct EngineMessageCapture::State {
	mutable std::mutex mutex;
	std::vector<EngineMessage> messages;
};

EngineMessageCapture::EngineMessageCapture() :
		state(new State()) {
	State *captured = state;
	// The hook appends under the State's own mutex, separate from the output mutex held around the
	// call, so messages() and error_texts() can read while reports keep arriving.
	previous = set_engine_message_hook([captured](const EngineMessage &p_message) {
		std::lock_guard lock(captured->mutex);
		captured->messages.push_back(p_message);
	});
}

EngineMessageCapture::~EngineMessageCapture() {
	// The previous hook goes back before State is deleted, so no message can reach the freed
	// vector. Nested captures must therefore end in the reverse of the order they began.
	set_engine_message_hook(std::move(previous));
	delete state;
}

std::vector<EngineMessage> EngineMessageCapture::messages() const {
	std::lock_guard lock(state->mutex);
	return state->messages;
}

std::vector<std::string> EngineMessageCapture::error_texts() const {
	std::lock_guard lock(state->mutex);
	std::vector<std::string> texts;
	for (const EngineMessage &message : state->messages) {
		if (message.kind == EngineMessageKind::Error) {
			texts.push_back(message.message);
		}
	}
	return texts;
}

size_t EngineMessageCapture::error_count() const {
	// Counts by building the full list of error texts, so the cost grows with the number of
	// captured messages.
	return error_texts().size();
}

void EngineMessageCapture::clear() {
	std::lock_guard lock(state->mutex);
	state->messages.clear();
}

} // namespace godot::standin

namespace godot {

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify,
		bool p_is_warning) {
	// The plain forms forward an empty message, so print_details reports p_error itself. Every
	// overload accepts p_editor_notify and ignores it.
	_err_print_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
		bool p_editor_notify, bool p_is_warning) {
	_err_print_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
		const char *p_message, bool, bool p_is_warning) {
	standin::print_details(p_function, p_file, p_line, p_error, p_message, p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
		const String &p_message, bool, bool p_is_warning) {
	standin::print_details(p_function, p_file, p_line, p_error, standin::utf8_of(p_message), p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
		const char *p_message, bool, bool p_is_warning) {
	standin::print_details(p_function, p_file, p_line, standin::utf8_of(p_error), p_message, p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
		const String &p_message, bool, bool p_is_warning) {
	standin::print_details(p_function, p_file, p_line, standin::utf8_of(p_error), standin::utf8_of(p_message),
			p_is_warning);
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size,
		const char *p_index_str, const char *p_size_str, const char *p_message, bool, bool p_fatal) {
	// The failure text is built in a fixed buffer, and snprintf truncates anything past 511
	// characters. With p_index_str "i", index 5, p_size_str "size" and size 3, it reads "Index i =
	// 5 is out of bounds (size = 3).", and a non-empty p_message replaces that text.
	char error[512];
	std::snprintf(error, sizeof(error), "%sIndex %s = %" PRId64 " is out of bounds (%s = %" PRId64 ").",
			p_fatal ? "FATAL: " : "", p_index_str, p_index, p_size_str, p_size);
	// Even with p_fatal the report goes out as an error rather than a warning. Only the text gains
	// the FATAL prefix.
	standin::print_details(p_function, p_file, p_line, error, p_message, false);
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size,
		const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify, bool p_fatal) {
	// The UTF-8 temporary lives until the end of this full expression, so its c_str() stays valid
	// for the whole nested call.
	_err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str,
			standin::utf8_of(p_message).c_str(), p_editor_notify, p_fatal);
}

void _err_flush_stdout() {
	std::fflush(stdout);
}

} // namespace godot
