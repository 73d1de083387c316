#pragma once

#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Keeps every log line as "LEVEL|message"; any thread may log while the test reads.
class CapturingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    [[nodiscard]] std::vector<std::string> lines() {
        std::lock_guard lock{mutex_};
        return captured;
    }

protected:
    void sink_it_(const spdlog::details::log_msg &message) override {
        spdlog::memory_buf_t formatted;
        formatter_->format(message, formatted);
        captured.emplace_back(formatted.data(), formatted.size());
    }
    void flush_() override {}

private:
    std::vector<std::string> captured;
};

// Routes the default logger into a CapturingSink for its lifetime. Make it before any thread
// that logs starts, and let it go after they have ended: the default logger is not meant to
// change under a running thread.
class LogCapture {
public:
    LogCapture() : previous(spdlog::default_logger()), sink(std::make_shared<CapturingSink>()) {
        sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%l|%v", spdlog::pattern_time_type::local, ""));
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
    }
    ~LogCapture() { spdlog::set_default_logger(previous); }

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    [[nodiscard]] std::vector<std::string> lines() const { return sink->lines(); }

private:
    std::shared_ptr<spdlog::logger> previous;
    std::shared_ptr<CapturingSink> sink;
};
