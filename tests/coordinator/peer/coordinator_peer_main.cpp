// A test peer: one game client in its own process, driven through its standard input and
// reporting on its standard output, one line each (its log goes to standard error).
//
//   coordinator_peer --local ID --remote ID [--remote ID ...] --request ID --project DIR
//                    [--owner ID] [--voice]
//
// One ICE stream per remote player; the lobby owner is --owner, else the lowest id. With --voice
// the global voice node runs too, on the default sound server (PULSE_SERVER).
//
// Out: "SDP <remote> <hex>" once the description of the stream to that player is ready;
// "CONNECTED" once every link is up and the game started; "FAILED" when a link failed before;
// "SENT <n>"; "RECEIVED <sender> SCORE <score>" and "RECEIVED <sender> STATE <count>"
// for the messages its probe received ("STATE INVALID" for a count that is no whole number
// within a float's exact range); "DISCONNECTED <player>" for each
// "signal_player_disconnected"; "GOLD <count> <last arrival ns>" whenever the count of gold
// messages changed; "STATS <count> <median ns> <p99 ns>"; "BYE" at the end.
// In: "REMOTE <remote> <hex>" (that player's description), "STREAM" (send the probe's state on
// every sync tick), "QUIET" (stop reporting received scores and states), "SEND <n>" (scores 0 to
// n-1), "GOLD <n>" (n gold messages stamped with the send time), "STATS", "RESET", "QUIT". End
// of input quits as well. With voice: "PLAY <device name>" (plays the voice mix on that device,
// voice in NETWORK mode; answers "PLAYING") and "TONE" (the test tone into the capture path;
// answers "TONE").
#include "peer_console.hpp"
#include "peer_side.hpp"

#include "autoload/game_sync_coordinator.h"
#include "multiplayer/events/game_score_updated.h"
#include "multiplayer/events/gold_collected.h"
#include "voice_chat/voice_chat.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char *VOICE_FLAG = "--voice";

PeerSide::Ids ids_of(const PeerArguments &arguments) {
    return {arguments.local_player, arguments.remote_players, arguments.ice_request, arguments.lobby_owner};
}

class Peer {
public:
    explicit Peer(const PeerArguments &arguments)
        : side(ids_of(arguments), arguments.project_dir, arguments.has_flag(VOICE_FLAG)), links(side) {
        side.probe()->set_line_sink(&say);
    }

    int run() {
        run_peer_loop(
            input, side, [this](const std::string &line) { handle(line); }, [this] { report_progress(); }, quitting);
        return 0;
    }

private:
    void handle(const std::string &line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "REMOTE") {
            std::string rest;
            std::getline(words, rest);
            links.apply_remote(rest);
        } else if (command == "STREAM") {
            side.probe()->set_streaming(true);
        } else if (command == "QUIET") {
            side.probe()->set_quiet(true);
        } else if (command == "SEND") {
            int count = 0;
            words >> count;
            for (int score = 0; score < count; ++score) {
                side.probe()->broadcast_event(std::make_unique<game_events::GameScoreUpdated>(score));
            }
            say("SENT " + std::to_string(count));
        } else if (command == "GOLD") {
            int count = 0;
            words >> count;
            for (int index = 0; index < count; ++index) {
                const std::int64_t sent_ns = LatencyRecorder::now_ns();
                side.coordinator()->send_nat_message(std::make_unique<game_events::GoldCollected>(sent_ns));
            }
        } else if (command == "STATS") {
            const LatencyRecorder::Stats stats = side.probe()->latencies().stats();
            say("STATS " + std::to_string(stats.count) + " " + std::to_string(stats.median_ns) + " " +
                std::to_string(stats.p99_ns));
        } else if (command == "RESET") {
            side.probe()->latencies().reset();
            reported_gold = 0;
            say("RESET");
        } else if (command == "PLAY") {
            std::string device;
            std::getline(words >> std::ws, device);
            play_voice_on(device);
        } else if (command == "TONE") {
            if (VoiceChat *voice = side.voice_chat()) {
                voice->set_is_using_wave_form(true);
                say("TONE");
            } else {
                say("ERROR no voice");
            }
        } else if (command == "QUIT") {
            quitting = true;
        } else {
            say("ERROR unknown command " + command);
        }
    }

    void play_voice_on(const std::string &device) {
        VoiceChat *voice = side.voice_chat();
        if (voice == nullptr || !voice->update_device_info()) {
            say("ERROR no voice");
            return;
        }
        const std::vector<std::string> &names = voice->get_playback_device_names();
        const auto found = std::find(names.begin(), names.end(), device);
        if (found == names.end() || !voice->start_playback_device(static_cast<int>(found - names.begin()))) {
            say("ERROR cannot play on " + device);
            return;
        }
        voice->set_audio_process_mode(AudioProcessManager::NETWORK);
        say("PLAYING");
    }

    void report_progress() {
        if (links.report_progress()) {
            side.start_game();
            say("CONNECTED");
        }
        const std::uint64_t gold = side.probe()->latencies().count();
        if (gold != reported_gold) {
            reported_gold = gold;
            say("GOLD " + std::to_string(gold) + " " + std::to_string(side.probe()->latencies().last_arrival_ns()));
        }
    }

    PeerSide side;
    LinkReports links;
    InputLines input;
    bool quitting = false;
    std::uint64_t reported_gold = 0;
};

} // namespace

int main(int argc, char **argv) {
    const std::optional<PeerArguments> arguments = parse_peer_arguments(argc, argv, {VOICE_FLAG});
    if (!arguments) {
        std::fprintf(stderr,
                     "usage: %s --local ID --remote ID [--remote ID ...] --request ID --project DIR [--owner ID] "
                     "[--voice]\n",
                     argv[0]);
        return 2;
    }
    return run_peer_program([&arguments] {
        Peer peer(*arguments);
        return peer.run();
    });
}
