/*
 * Collects every message that reaches spdlog's default logger while a LogCapture exists, so tests
 * can inspect what was logged. The constructor appends a private Sink to the default logger's sink
 * list, and the destructor removes that same sink. The sink turns each message into a LogRecord
 * holding the level name, the payload, the bare file name and the line, and stores it under its
 * own mutex. Each query method takes a copy of the records and derives the message texts,
 * "level|message" lines or a match count from it.
 */
#include <godot_standin_harness/log_capture.hpp>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace godot::standin::testing {

// The sink has its own records_mutex because base_sink's mutex guards only the logging path;
// records() and clear() are called directly and must not race with sink_it_.
class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
	std::vector<LogRecord> records() const {
		std::lock_guard lock(records_mutex);
		return captured;
	}
	void clear() {
		std::lock_guard lock(records_mutex);
		captured.clear();
	}

protected:
	void sink_it_(const spdlog::details::log_msg &p_message) override {
		LogRecord record;
		const auto level = spdlog::level::to_string_view(p_message.level);
		record.level.assign(level.data(), level.size());
		record.message.assign(p_message.payload.data(), p_message.payload.size());
		if (p_message.source.filename != nullptr) {
			const std::string_view path(p_message.source.filename);
			// Keeps only the text after the last '/', so "src/a/b.cpp" becomes "b.cpp"; a path
			// with no '/' is kept whole.
			const size_t slash = path.find_last_of('/');
			record.file = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
		}
		record.line = p_message.source.line;
		std::lock_guard lock(records_mutex);
		captured.push_back(std::move(record));
	}
	void flush_() override {}

private:
	mutable std::mutex records_mutex;
	std::vector<LogRecord> captured;
};

LogCapture::LogCapture() :
		sink(std::make_shared<Sink>()), logger(spdlog::default_logger()) {
	logger->sinks().push_back(sink);
}

LogCapture::~LogCapture() {
	std::erase(logger->sinks(), sink);
}

std::vector<LogRecord> LogCapture::records() const {
	return sink->records();
}

std::vector<std::string> LogCapture::messages() const {
	std::vector<std::string> texts;
	for (LogRecord &record : sink->records()) {
		texts.push_back(std::move(record.message));
	}
	return texts;
}

std::vector<std::string> LogCapture::lines() const {
	std::vector<std::string> texts;
	for (const LogRecord &record : sink->records()) {
		texts.push_back(record.level + '|' + record.message);
	}
	return texts;
}

// An empty p_level matches every level, and p_text is matched as a substring, so an empty p_text
// counts every record of that level.
size_t LogCapture::count(std::string_view p_text, std::string_view p_level) const {
	const std::vector<LogRecord> all = sink->records();
	return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const LogRecord &p_record) {
		return (p_level.empty() || p_record.level == p_level) && p_record.message.find(p_text) != std::string::npos;
	}));
}

void LogCapture::clear() {
	sink->clear();
}

} // namespace godot::standin::testing
