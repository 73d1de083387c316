/*
 * Runs a private PulseAudio daemon for a test. A temporary folder holds its socket, logs and
 * runtime files, and the daemon loads one null-sink module per sink. The constructor waits until
 * pactl gets an answer, makes the first sink and its monitor the defaults, and starts one parec
 * per monitor. It then waits until the server lists at least as many source outputs as there are
 * sinks. Only after that is PULSE_SERVER pointed at the daemon; the earlier value is kept for the
 * destructor to put back. Any step that goes wrong throws through fail, which attaches the daemon,
 * parec and pactl logs.
 */
#include "pulse_audio_server.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace miniaudio_test {
namespace {

// The bound handed to run_program for each pactl call, shorter than the audio_timeout that the
// polling loops use.
constexpr std::chrono::seconds pactl_limit{10};

std::string text_of(const std::filesystem::path &path) {
    // A file that cannot be opened yields an empty string, because nothing is inserted from its
    // buffer.
    const std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each line of pactl's short listing is one source output, so this counts the connected recorders.
std::size_t count_lines(const std::string &text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

PulseAudioServer::TemporaryFolder::TemporaryFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable string
    // whose data is passed.
    std::string pattern = (std::filesystem::temp_directory_path() / "miniaudio-pulse-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(std::string("mkdtemp failed: ") + std::strerror(errno));
    }
    path_ = pattern;
}

PulseAudioServer::TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Errors are swallowed, so the destructor does not throw.
    std::filesystem::remove_all(path_, ignored);
}

PulseAudioServer::PulseAudioServer(std::vector<NullSink> sinks) : sinks_(std::move(sinks)) {
    if (sinks_.empty()) {
        throw std::invalid_argument("a test sound server needs at least one null sink");
    }
    // This must match the socket path given to module-native-protocol-unix in start_daemon.
    address_ = "unix:" + (folder_.path() / "native").string();
    // The order matters: pactl needs the daemon, the recorders need the sinks, and PULSE_SERVER is
    // set last, so a throw before that leaves the environment untouched.
    start_daemon();
    wait_until_answering();
    make_first_sink_default();
    start_recorders();
    if (const char *previous = std::getenv("PULSE_SERVER")) {
        previous_pulse_server_ = previous;
    }
    ::setenv("PULSE_SERVER", address_.c_str(), 1);
}

PulseAudioServer::~PulseAudioServer() {
    if (previous_pulse_server_) {
        ::setenv("PULSE_SERVER", previous_pulse_server_->c_str(), 1);
    } else {
        ::unsetenv("PULSE_SERVER");
    }
    // The recorders stop before the daemon they are connected to; the folder is a member declared
    // earlier, so it is removed after both.
    recorders_.clear();
    daemon_.reset();
}

void PulseAudioServer::start_daemon() {
    const std::string folder = folder_.path().string();
    // -n skips the default configuration, so the server holds only the modules loaded here;
    // auth-anonymous lets clients connect without a cookie.
    std::vector<std::string> arguments{
        "pulseaudio",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "--use-pid-file=no",
        "--disable-shm=yes",
        "-n",
        "--load=module-native-protocol-unix socket=" + folder + "/native auth-anonymous=1",
    };
    for (const NullSink &sink : sinks_) {
        // Example: ci_sink gives sink_name=ci_sink
        // sink_properties=device.description=CI_Null_Sink; a space in a description would split
        // the module argument.
        arguments.push_back("--load=module-null-sink sink_name=" + sink.name +
                            " sink_properties=device.description=" + sink.description + " rate=48000 channels=1");
    }
    arguments.emplace_back("--log-target=stderr");
    // Everything the daemon keeps (cookie, runtime files) stays in the folder; as root it only
    // warns that it is not meant to run that way.
    const std::map<std::string, std::string> environment{
        {"XDG_RUNTIME_DIR", folder}, {"HOME", folder}, {"PULSE_RUNTIME_PATH", folder}};
    // Both output paths point at pulseaudio.log, the file that log_text and fail read.
    daemon_ = std::make_unique<ChildProcess>(arguments, environment, folder_.path() / "pulseaudio.log",
                                             folder_.path() / "pulseaudio.log");
}

void PulseAudioServer::wait_until_answering() {
    const bool answered = wait_until([this] {
        // A daemon that has already ended throws at once, instead of polling until the timeout.
        if (daemon_->has_exited()) {
            fail("the PulseAudio daemon ended");
        }
        // pactl info succeeds only once the socket accepts connections.
        return pactl({"info"}).has_value();
    });
    if (!answered) {
        fail("the PulseAudio daemon did not answer");
    }
}

void PulseAudioServer::make_first_sink_default() {
    // Clients that open the default devices then play into the first sink and capture from its
    // monitor.
    if (!pactl({"set-default-sink", sinks_.front().name}) ||
        !pactl({"set-default-source", sinks_.front().monitor_source()})) {
        fail("cannot set the default sink and source");
    }
}

void PulseAudioServer::start_recorders() {
    const std::map<std::string, std::string> environment{{"PULSE_SERVER", address_}};
    for (const NullSink &sink : sinks_) {
        // The recorded audio goes to /dev/null; these programs exist only to keep each monitor
        // read at low latency.
        recorders_.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{"parec", "-d", sink.monitor_source(), "--raw", "--rate=48000", "--channels=1",
                                     "--format=s16le", "--latency-msec=10"},
            environment, "/dev/null", folder_.path() / "parec.log"));
    }
    // Each connected parec appears as one source output.
    const bool recording = wait_until([this] {
        const std::optional<std::string> outputs = pactl({"list", "short", "source-outputs"});
        return outputs && count_lines(*outputs) >= sinks_.size();
    });
    if (!recording) {
        fail("the monitor recorders did not connect");
    }
}

std::optional<std::string> PulseAudioServer::pactl(const std::vector<std::string> &arguments) const {
    std::vector<std::string> command{"pactl"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::filesystem::path output = folder_.path() / "pactl.out";
    // Removed first, so an earlier call's text is never read back.
    std::filesystem::remove(output);
    const std::optional<int> code =
        run_program(command, {{"PULSE_SERVER", address_}}, output, folder_.path() / "pactl.log", pactl_limit);
    // A nullopt code also compares unequal to 0 and counts as a failure.
    if (code != 0) {
        return std::nullopt;
    }
    return text_of(output);
}

std::string PulseAudioServer::log_text() const {
    return text_of(folder_.path() / "pulseaudio.log") + text_of(folder_.path() / "parec.log");
}

void PulseAudioServer::fail(const std::string &reason) const {
    throw std::runtime_error(reason + "; its log:\n" + log_text() + text_of(folder_.path() / "pactl.log"));
}

} // namespace miniaudio_test
