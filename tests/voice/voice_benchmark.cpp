// CPU cost of the voice signal path per 20 ms frame, against the 20 ms the audio takes to
// play: the capture path (boost, level, Opus encoding) and the receive path plus the mix for
// 1, 4 and 8 voices. "percent_of_20ms" is the CPU time per frame as a percentage of 20 ms.
#include "voice_chat/audio_process_manager.h"

#include "voice_test_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <vector>

namespace {

using voice_test::FRAME;
using voice_test::Packet;
using voice_test::Samples;

constexpr std::size_t CLIP_FRAMES = 50;
constexpr double FRAME_SECONDS = 0.020;

// One second of a voiced sound: a 150 Hz fundamental with harmonics and breath noise, so the
// encoder works as hard as on speech rather than on a pure tone.
std::vector<Samples> voice_clip() {
    std::mt19937 random{7};
    std::normal_distribution<double> breath{0.0, 600.0};
    std::vector<Samples> frames(CLIP_FRAMES, Samples(FRAME));
    for (std::size_t frame = 0; frame < CLIP_FRAMES; ++frame) {
        const Samples fundamental = voice_test::tone(150.0, 0.25, FRAME, frame * FRAME);
        const Samples second = voice_test::tone(300.0, 0.12, FRAME, frame * FRAME);
        const Samples third = voice_test::tone(450.0, 0.06, FRAME, frame * FRAME);
        for (std::size_t i = 0; i < FRAME; ++i) {
            frames[frame][i] = static_cast<std::int16_t>(fundamental[i] + second[i] + third[i] + breath(random));
        }
    }
    return frames;
}

double thread_cpu_seconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

void report_percent_of_frame(benchmark::State &state, double cpu_seconds) {
    const auto frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["percent_of_20ms"] = 100.0 * cpu_seconds / frames / FRAME_SECONDS;
}

void BM_CapturePathPerFrame(benchmark::State &state) {
    const std::vector<Samples> clip = voice_clip();
    AudioProcessManager manager;
    std::size_t bytes = 0;
    manager.set_network_callback([&bytes](OpusData &&packet) { bytes += static_cast<std::size_t>(packet.get_size()); })
        .set_audio_process_mode(AudioProcessManager::NETWORK)
        .set_mic_boost(1.5);

    std::size_t frame = 0;
    const double start = thread_cpu_seconds();
    for (auto _ : state) {
        const Samples &block = clip[frame++ % CLIP_FRAMES];
        manager.process_capture_data(block.data(), FRAME);
    }
    benchmark::DoNotOptimize(bytes);
    report_percent_of_frame(state, thread_cpu_seconds() - start);
}
BENCHMARK(BM_CapturePathPerFrame);

// Every voice receives one packet per frame (decoded on the incoming thread in the game) and
// the playback block mixes them all.
void BM_DecodeAndMixPerFrame(benchmark::State &state) {
    const auto voices = static_cast<std::int64_t>(state.range(0));
    std::vector<Packet> packets;
    {
        voice_test::PacketEncoder encoder;
        for (const Samples &frame : voice_clip()) {
            packets.push_back(encoder.encode(frame));
        }
    }
    AudioProcessManager manager;
    Samples out(FRAME);

    std::size_t frame = 0;
    const double start = thread_cpu_seconds();
    for (auto _ : state) {
        const Packet &packet = packets[frame++ % CLIP_FRAMES];
        for (std::int64_t player_id = 1; player_id <= voices; ++player_id) {
            manager.play_network(player_id, packet.data(), static_cast<std::uint32_t>(packet.size()));
        }
        std::fill(out.begin(), out.end(), 0);
        manager.process_playback_data(out.data(), FRAME);
        benchmark::DoNotOptimize(out.data());
    }
    report_percent_of_frame(state, thread_cpu_seconds() - start);
}
BENCHMARK(BM_DecodeAndMixPerFrame)->Arg(1)->Arg(4)->Arg(8);

// The mix alone, as it runs inside the playback device's callback; its time column is the
// mix's own CPU time (the queueing between blocks is left out).
void BM_MixOnlyPerFrame(benchmark::State &state) {
    const auto voices = static_cast<std::int64_t>(state.range(0));
    Packet packet;
    {
        voice_test::PacketEncoder encoder;
        packet = encoder.encode(voice_clip().front());
    }
    AudioProcessManager manager;
    Samples out(FRAME);
    double mix_seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::int64_t player_id = 1; player_id <= voices; ++player_id) {
            manager.play_network(player_id, packet.data(), static_cast<std::uint32_t>(packet.size()));
        }
        std::fill(out.begin(), out.end(), 0);
        state.ResumeTiming();
        const double start = thread_cpu_seconds();
        manager.process_playback_data(out.data(), FRAME);
        const double mixed = thread_cpu_seconds() - start;
        benchmark::DoNotOptimize(out.data());
        state.SetIterationTime(mixed);
        mix_seconds += mixed;
    }
    report_percent_of_frame(state, mix_seconds);
}
BENCHMARK(BM_MixOnlyPerFrame)->Arg(1)->Arg(4)->Arg(8)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
