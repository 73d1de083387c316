// Voice between two game clients in two processes over a real ICE link on loopback: each plays
// its voice mix into a null sink of its own on one private sound server, and the test listens to
// both sinks' monitors.
#include "two_peers_fixture.hpp"

#include <monitor_recorder.hpp>
#include <pulse_audio_server.hpp>
#include <tone_analysis.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using miniaudio_test::ci_sink;
using miniaudio_test::MonitorRecorder;
using miniaudio_test::second_ci_sink;
using test_support::deadline_in;

constexpr std::size_t HALF_A_SECOND = 24000;
// The test tone's 0.2 of full scale.
constexpr int TONE_PEAK = 6553;

class TwoPeersVoiceTest : public test_support::TwoPeersFixture {
protected:
    void SetUp() override {
        // Before the peers start: they inherit PULSE_SERVER.
        try {
            server.emplace(std::vector{ci_sink, second_ci_sink});
        } catch (const std::exception &error) {
            FAIL() << error.what();
        }
        TwoPeersFixture::SetUp();
    }

    void TearDown() override {
        TwoPeersFixture::TearDown();
        server.reset();
    }

    [[nodiscard]] std::vector<std::string> peer_arguments() const override { return {"--voice"}; }

    std::optional<miniaudio_test::PulseAudioServer> server;
};

// Alice's tone goes out as encoded voice and is mixed into Bob's playback; NETWORK mode keeps it
// out of her own, and Bob, who sends nothing, adds nothing to hers.
TEST_F(TwoPeersVoiceTest, TheTestToneOfOnePeerIsHeardInTheOtherPeersPlaybackOnly) {
    MonitorRecorder alice_ears(ci_sink);
    MonitorRecorder bob_ears(second_ci_sink);
    ASSERT_TRUE(alice_ears.start());
    ASSERT_TRUE(bob_ears.start());
    ASSERT_NO_FATAL_FAILURE(link_up());

    alice->send("PLAY " + ci_sink.playback_device_name());
    bob->send("PLAY " + second_ci_sink.playback_device_name());
    ASSERT_TRUE(alice->wait_for_prefix("PLAYING", deadline_in(LINK_LIMIT)));
    ASSERT_TRUE(bob->wait_for_prefix("PLAYING", deadline_in(LINK_LIMIT)));
    alice->send("TONE");
    ASSERT_TRUE(alice->wait_for_prefix("TONE", deadline_in(LINK_LIMIT)));

    alice_ears.restart_recording();
    bob_ears.restart_recording();
    // A second of both sinks: the tone has long arrived by the last half of it.
    ASSERT_TRUE(miniaudio_test::wait_until([&] {
        return alice_ears.recorded_count() >= 2 * HALF_A_SECOND && bob_ears.recorded_count() >= 2 * HALF_A_SECOND;
    }));

    const std::vector<std::int16_t> heard_by_bob = bob_ears.latest(HALF_A_SECOND);
    const std::optional<double> frequency = miniaudio_test::median_crossing_frequency(heard_by_bob, 48000.0);
    ASSERT_TRUE(frequency.has_value()) << "Bob heard nothing";
    // Frames that come late leave short gaps in the mix; the tone's period is the same around them.
    EXPECT_NEAR(*frequency, 220.0, 1.0);
    // Opus is lossy; the level stays near the tone's.
    EXPECT_NEAR(miniaudio_test::peak_of(heard_by_bob), TONE_PEAK, TONE_PEAK / 10);

    EXPECT_EQ(miniaudio_test::peak_of(alice_ears.latest(HALF_A_SECOND)), 0) << "Alice heard herself";
}

} // namespace
