#pragma once

#include "bounded_wait.hpp"
#include "child_process.hpp"

#include <chrono>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace miniaudio_test {

using test_support::ChildProcess;
using test_support::run_program;

// Every wait on the sound server or its devices.
inline constexpr std::chrono::seconds audio_timeout{20};

template <typename Predicate> bool wait_until(Predicate done, test_support::Clock::duration limit = audio_timeout) {
    return test_support::wait_until(done, limit);
}

// A null sink of the test sound server: what is played into it comes back from its monitor.
struct NullSink {
    std::string name;        // the server's sink name
    std::string description; // no spaces: it goes into a module argument as it is

    // How RtAudio (and so the audio library) lists the two ends.
    std::string playback_device_name() const { return description; }
    std::string capture_device_name() const { return "Monitor of " + description; }
    std::string monitor_source() const { return name + ".monitor"; }
};

inline const NullSink ci_sink{"ci_sink", "CI_Null_Sink"};
// For tests whose clients must not hear each other: each plays into a sink of its own.
inline const NullSink second_ci_sink{"ci_sink_2", "CI_Null_Sink_2"};

// A private PulseAudio daemon for one test process, needing no sound hardware: its runtime
// folder is a fresh temporary folder, clients connect anonymously over its own socket, and it
// holds only the given null sinks at 48 kHz mono. The first sink and its monitor are the
// defaults. A `parec` records from every monitor with 10 ms latency, since an idle null sink
// otherwise renders in 2-second blocks and callbacks would arrive in bursts.
//
// The constructor returns once the server answers and both recorders run, and points this
// process's PULSE_SERVER at it; the destructor restores PULSE_SERVER and stops the programs by
// their pids. Throws std::runtime_error, with the server's log, when the server does not come up.
class PulseAudioServer {
public:
    explicit PulseAudioServer(std::vector<NullSink> sinks = {ci_sink});
    ~PulseAudioServer();

    PulseAudioServer(const PulseAudioServer &) = delete;
    PulseAudioServer &operator=(const PulseAudioServer &) = delete;
    PulseAudioServer(PulseAudioServer &&) = delete;
    PulseAudioServer &operator=(PulseAudioServer &&) = delete;

    // "unix:<runtime folder>/native", the value of PULSE_SERVER for its clients.
    const std::string &address() const { return address_; }
    const std::vector<NullSink> &sinks() const { return sinks_; }
    std::string log_text() const;

private:
    class TemporaryFolder {
    public:
        TemporaryFolder();
        ~TemporaryFolder();
        TemporaryFolder(const TemporaryFolder &) = delete;
        TemporaryFolder &operator=(const TemporaryFolder &) = delete;
        TemporaryFolder(TemporaryFolder &&) = delete;
        TemporaryFolder &operator=(TemporaryFolder &&) = delete;
        const std::filesystem::path &path() const { return path_; }

    private:
        std::filesystem::path path_;
    };

    void start_daemon();
    void wait_until_answering();
    void make_first_sink_default();
    void start_recorders();
    std::optional<std::string> pactl(const std::vector<std::string> &arguments) const;
    [[noreturn]] void fail(const std::string &reason) const;

    std::vector<NullSink> sinks_;
    TemporaryFolder folder_;
    std::string address_;
    std::unique_ptr<ChildProcess> daemon_;
    std::vector<std::unique_ptr<ChildProcess>> recorders_;
    std::optional<std::string> previous_pulse_server_;
};

} // namespace miniaudio_test
