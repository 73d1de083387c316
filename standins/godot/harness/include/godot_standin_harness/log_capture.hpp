#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace godot::standin::testing {

struct LogRecord {
	std::string level; // as printed: "INFO", "WARNING", "ERROR", ...
	std::string message;
	std::string file; // base name of the source file
	int line = 0;
};

// Collects what the library logs through spdlog's default logger while alive: a sink is added to
// the logger that is the default at construction and removed again at destruction. Records may
// arrive from any thread.
class LogCapture {
public:
	LogCapture();
	~LogCapture();
	LogCapture(const LogCapture &) = delete;
	LogCapture &operator=(const LogCapture &) = delete;

	std::vector<LogRecord> records() const;
	std::vector<std::string> messages() const;
	// Each record as "LEVEL|message", in order, for matching a whole sequence of lines at once.
	std::vector<std::string> lines() const;
	// Messages containing p_text (of level p_level, when given).
	size_t count(std::string_view p_text, std::string_view p_level = {}) const;
	void clear();

private:
	class Sink;
	std::shared_ptr<Sink> sink;
	std::shared_ptr<spdlog::logger> logger;
};

} // namespace godot::standin::testing
