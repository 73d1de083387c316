// The voice state shared by the capture and playback device threads, the incoming thread and
// the main thread, each thread driving the operations it drives in the game. Run under
// ThreadSanitizer, these show the locks and atomics cover every shared piece.
#include "voice_chat/audio_process_manager.h"

#include "voice_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using voice_test::FRAME;
using voice_test::Packet;
using voice_test::Samples;

// The microphone and the test tone feed the capture path at the same time while the main
// thread swaps the network callback: every 960 samples still make exactly one packet.
TEST(VoiceThreadedTest, TwoCaptureSourcesLoseNoSamples) {
    AudioProcessManager manager;
    std::atomic<int> packets{0};
    const auto count_packet = [&packets](OpusData &&packet) {
        if (packet.get_size() > 0) {
            packets.fetch_add(1);
        }
    };
    manager.set_network_callback(count_packet).set_audio_process_mode(AudioProcessManager::NETWORK);

    constexpr int blocks_per_source = 200;
    const auto feed = [&manager](const Samples &block) {
        for (int i = 0; i < blocks_per_source; ++i) {
            manager.process_capture_data(block.data(), static_cast<std::uint32_t>(block.size()));
        }
    };
    const Samples microphone = voice_test::tone(300.0, 0.3, 480);
    const Samples test_tone = voice_test::tone(220.0, 0.2, 720);
    std::thread capture_thread{feed, microphone};
    std::thread playback_thread{feed, test_tone};
    for (int i = 0; i < 50; ++i) {
        manager.set_network_callback(count_packet);
        manager.set_mic_boost(1.0 + (i % 3) * 0.5);
        (void)manager.get_capture_activity_level();
    }
    capture_thread.join();
    playback_thread.join();

    EXPECT_EQ(packets.load(), blocks_per_source * (480 + 720) / static_cast<int>(FRAME));
}

// A short game of voice: the capture thread loops back or sends frames, the incoming thread
// decodes four peers, the playback thread mixes, and the main thread changes the mode and
// the gains, reads the levels and clears everything now and then.
TEST(VoiceThreadedTest, AllThreadsShareTheVoiceState) {
    AudioProcessManager manager;
    std::atomic<int> sent{0};
    manager.set_network_callback([&sent](OpusData &&) { sent.fetch_add(1); });

    // Packets made before the threads start: the incoming thread only delivers them.
    std::vector<Packet> packets;
    {
        voice_test::PacketEncoder encoder;
        for (std::size_t frame = 0; frame < 20; ++frame) {
            packets.push_back(encoder.encode(voice_test::tone(350.0, 0.4, FRAME, frame * FRAME)));
        }
    }

    std::atomic<bool> running{true};
    std::atomic<int> captured{0};
    std::atomic<int> played{0};
    std::atomic<int> received{0};
    std::thread capture_thread{[&] {
        const Samples block = voice_test::tone(300.0, 0.3, FRAME);
        while (running.load()) {
            manager.process_capture_data(block.data(), FRAME);
            captured.fetch_add(1);
        }
    }};
    std::thread playback_thread{[&] {
        Samples out(FRAME);
        while (running.load()) {
            std::fill(out.begin(), out.end(), 0);
            manager.process_playback_data(out.data(), FRAME);
            played.fetch_add(1);
        }
    }};
    std::thread incoming_thread{[&] {
        std::size_t next = 0;
        while (running.load()) {
            const Packet &packet = packets[next % packets.size()];
            manager.play_network(static_cast<std::int64_t>(1 + next % 4), packet.data(),
                                 static_cast<std::uint32_t>(packet.size()));
            received.fetch_add(1);
            ++next;
        }
    }};
    // The main thread keeps going until every worker has done a good share of its work, so
    // that all four really overlap.
    const auto workers_busy_enough = [&] {
        return captured.load() >= 300 && played.load() >= 300 && received.load() >= 300;
    };

    const AudioProcessManager::AudioProcessMode modes[] = {
        AudioProcessManager::RECORD_LOCAL, AudioProcessManager::NETWORK, AudioProcessManager::PLAYBACK_LOCAL,
        AudioProcessManager::IDLE};
    for (int round = 0; round < 200 || !workers_busy_enough(); ++round) {
        manager.set_audio_process_mode(modes[round % 4]);
        manager.set_volume_boost(1 + round % 4, 0.5F + static_cast<float>(round % 3));
        manager.set_playback_amplification(1.0 + round % 2);
        manager.set_mic_boost(round % 2 == 0 ? 1.0 : 2.0);
        (void)manager.get_average_playback_activity_level();
        (void)manager.get_activity_level(round % 5);
        (void)manager.get_capture_activity_level();
        if (round % 10 == 0) {
            manager.reset_activity_levels();
        }
        if (round % 25 == 0) {
            manager.clear();
        }
        std::this_thread::yield();
    }
    running.store(false);
    capture_thread.join();
    playback_thread.join();
    incoming_thread.join();

    // Quiet again: after clear() nothing is left to play.
    manager.clear();
    Samples out(FRAME, 0);
    manager.process_playback_data(out.data(), FRAME);
    EXPECT_EQ(out, Samples(FRAME, 0));
}

// Voices created from three threads at once (the loopback voice by the capture path and by
// the main thread's amplification, peers by the incoming thread): one voice per player.
TEST(VoiceThreadedTest, ConcurrentlyCreatedVoicesAreCreatedOnce) {
    // Refused packets create a peer's voice without queueing audio.
    const Packet refused{0xFF, 0xFF};
    for (int round = 0; round < 20; ++round) {
        AudioProcessManager manager;
        manager.set_audio_process_mode(AudioProcessManager::RECORD_LOCAL);
        const Samples block(FRAME, 3000);
        std::thread capture_thread{[&] { manager.process_capture_data(block.data(), FRAME); }};
        std::thread incoming_thread{[&] {
            for (std::int64_t player_id = 1; player_id <= 5; ++player_id) {
                manager.play_network(player_id, refused.data(), static_cast<std::uint32_t>(refused.size()));
            }
        }};
        manager.set_playback_amplification(1.0);
        capture_thread.join();
        incoming_thread.join();

        // Six voices: the loopback frame divided by six.
        Samples out(FRAME, 0);
        manager.process_playback_data(out.data(), FRAME);
        ASSERT_EQ(out, Samples(FRAME, 500));
    }
}

} // namespace
