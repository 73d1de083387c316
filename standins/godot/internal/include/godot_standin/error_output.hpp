#pragma once

// The engine's own error and warning prints ("ERROR: ..." plus an "   at: ..." line on stderr),
// with a hook so tests can capture them. Safe from any thread.

#include <functional>
#include <string>
#include <vector>

namespace godot::standin {

enum class EngineMessageKind { Error,
	Warning };

struct EngineMessage {
	EngineMessageKind kind = EngineMessageKind::Error;
	std::string message; // UTF-8
	std::string function;
	std::string file;
	int line = 0;
};

using EngineMessageHook = std::function<void(const EngineMessage &)>;

// Prints in the engine's form and passes the message to the installed hook, if any. The error
// macros come here through the binding's _err_print_error.
void print_error(const char *p_function, const char *p_file, int p_line, const std::string &p_message);
void print_warning(const char *p_function, const char *p_file, int p_line, const std::string &p_message);

// Installs a hook (empty to remove); returns the previous one. The hook runs under the output lock:
// it must not print engine errors itself.
EngineMessageHook set_engine_message_hook(EngineMessageHook p_hook);

// Silences stderr while true (the hook still runs); tests that expect errors keep their output clean.
void set_engine_messages_to_stderr(bool p_enabled);

// Collects every engine message while alive; restores the previous hook when destroyed.
class EngineMessageCapture {
public:
	EngineMessageCapture();
	~EngineMessageCapture();
	EngineMessageCapture(const EngineMessageCapture &) = delete;
	EngineMessageCapture &operator=(const EngineMessageCapture &) = delete;

	std::vector<EngineMessage> messages() const;
	std::vector<std::string> error_texts() const;
	size_t error_count() const;
	void clear();

private:
	struct State;
	State *state;
	EngineMessageHook previous;
};

} // namespace godot::standin
