// The lobby's voice start on the server's welcome (or, back from a game on the open connection,
// on its authentication), against the devices of a private PulseAudio
// daemon, and the rows' speaking indicators fed from the voice engine's levels.
#include "support/link_messages.hpp"
#include "support/lobby_screen_fixture.hpp"

#include "debug_config/debug_config.h"

#include <fmt/format.h>
#include <godot_cpp/classes/texture_rect.hpp>
#include <gtest/gtest.h>
#include <pulse_audio_server.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using lobby_test::LobbyScreenTest;
using miniaudio_test::ci_sink;
using miniaudio_test::NullSink;
using miniaudio_test::second_ci_sink;
using test_support::LoopbackSyncServer;

// Builds a finished welcome response that carries the same game version the client reads from its
// debug config; link_messages::finished frames the body under the welcome message type.
PackedByteArray welcome_with_game_version() {
    flatbuffers::FlatBufferBuilder builder;
    const auto version = builder.CreateString(GameDebugConfig::get_instance().get_game_version());
    const auto body = flatsync::CreateWelcomeResponse(builder, version);
    return link_messages::finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE, body.Union());
}

class LobbyVoiceTest : public LobbyScreenTest {
protected:
    // The private PulseAudio daemon is built with two sinks only after the base fixture is up. An
    // exception from its constructor becomes a gtest failure, and FAIL() in SetUp skips the test
    // body.
    void SetUp() override {
        LobbyScreenTest::SetUp();
        try {
            audio_server.emplace(std::vector{ci_sink, second_ci_sink});
        } catch (const std::exception &error) {
            FAIL() << error.what();
        }
    }

    // Devices are stopped before the base fixture tears down, and the daemon is reset only
    // afterwards, so no open device outlives the daemon it was opened on.
    void TearDown() override {
        if (voice != nullptr) {
            voice->stop_all_devices();
        }
        LobbyScreenTest::TearDown();
        audio_server.reset();
    }

    // Inside the boot callback the sync manager is connected to the loopback server, and the boot
    // waits until it reports connected or DEADLINE passes. The voice and settings nodes are looked
    // up only after the lobby exists.
    LobbyScreen *boot_connected() {
        LobbyScreen *lobby = boot_lobby([this](SyncManager *manager) {
            server.connect(manager);
            test_support::wait_until([manager] { return manager->is_connected(); }, DEADLINE);
        });
        find_services();
        return lobby;
    }

    // The manager is pointed at the loopback server, which is then stopped, so no connection can
    // succeed. A lobby that never turns offline is a non-fatal failure, and the lobby is still
    // returned.
    LobbyScreen *boot_offline() {
        LobbyScreen *lobby = boot_lobby([this](SyncManager *manager) {
            server.point(manager);
            server.stop();
        });
        find_services();
        if (lobby != nullptr && !wait_for_offline_lobby(lobby)) {
            ADD_FAILURE() << "the lobby never went offline";
        }
        return lobby;
    }

    // The ASSERT macros here end only this helper on failure, not the calling test.
    void find_services() {
        voice = engine.root()->get_node<VoiceChat>(VoiceChat::NODE_PATH);
        settings = engine.root()->get_node<Settings>(Settings::NODE_PATH);
        ASSERT_NE(voice, nullptr);
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(voice->is_initialised());
    }

    // Gives the position of name in names, or -1 when absent; for example {"a", "b"} and "b" give
    // 1.
    static int index_of(const std::vector<std::string> &names, const std::string &name) {
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }

    // Optional so the daemon can be built inside SetUp's try block and destroyed at a chosen point
    // in TearDown.
    std::optional<miniaudio_test::PulseAudioServer> audio_server;
    LoopbackSyncServer server;
    VoiceChat *voice = nullptr;
    Settings *settings = nullptr;
};

// PRESENT uses the sink's real index and name, SAME_NAME_OTHER_INDEX keeps the name but moves the
// index, and MISSING names devices the daemon does not have.
enum class Preference { PRESENT, SAME_NAME_OTHER_INDEX, MISSING };

// How the lobby meets the server: a welcome on a new connection, or play again, the connection
// open from the game before (no welcome, the devices stopped on entering the lobby).
enum class Road { WELCOME, PLAY_AGAIN };

// One row of the start table: name is the test suffix, and road defaults to a fresh welcome.
struct DeviceCase {
    const char *name;
    bool voice_chat_enabled;
    Preference preference;
    Road road = Road::WELCOME;
};

// Lets gtest print a failing row by its name instead of its raw bytes.
void PrintTo(const DeviceCase &row, std::ostream *out) {
    *out << row.name;
}

class VoiceStartTest : public LobbyVoiceTest, public testing::WithParamInterface<DeviceCase> {};

// The welcome, or on play again the authentication, starts the preferred devices when both index
// and name match, else the defaults with a warning; nothing when voice chat is off. The devices
// start once on either road, and the preference itself is kept.
TEST_P(VoiceStartTest, WelcomeStartsThePreferredOrTheDefaultDevices) {
    const DeviceCase &row = GetParam();
    LobbyScreen *lobby = boot_connected();
    ASSERT_NE(lobby, nullptr);
    // Refreshes the device lists so that the names and defaults read below match the running
    // daemon.
    ASSERT_TRUE(voice->update_device_info());
    const std::vector<std::string> &capture_names = voice->get_capture_device_names();
    const std::vector<std::string> &playback_names = voice->get_playback_device_names();
    // The second CI sink's devices are the preferred ones; their indices come from the current
    // lists, and the ASSERT_GE checks below reject -1.
    const VoiceChat::Device capture{index_of(capture_names, second_ci_sink.capture_device_name()),
                                    second_ci_sink.capture_device_name()};
    const VoiceChat::Device playback{index_of(playback_names, second_ci_sink.playback_device_name()),
                                     second_ci_sink.playback_device_name()};
    ASSERT_GE(capture.first, 0);
    ASSERT_GE(playback.first, 0);
    // The defaults are needed for the expected fallback warnings and start logs.
    const std::optional<VoiceChat::Device> default_capture = voice->get_default_capture_device();
    const std::optional<VoiceChat::Device> default_playback = voice->get_default_playback_device();
    ASSERT_TRUE(default_capture.has_value());
    ASSERT_TRUE(default_playback.has_value());

    VoiceChat::Device preferred_capture = capture;
    VoiceChat::Device preferred_playback = playback;
    if (row.preference == Preference::SAME_NAME_OTHER_INDEX) {
        // The index is moved one place along the list, wrapping at its end: index 1 of 3 becomes
        // 2, and index 2 of 3 becomes 0. The name stays the same.
        preferred_capture.first = (capture.first + 1) % static_cast<int>(capture_names.size());
        preferred_playback.first = (playback.first + 1) % static_cast<int>(playback_names.size());
    } else if (row.preference == Preference::MISSING) {
        // Names that are not in the daemon's lists, both at index 0.
        preferred_capture = {0, "Unplugged microphone"};
        preferred_playback = {0, "Unplugged headset"};
    }
    // The settings are written before the welcome or authentication, because the device start
    // reads them there.
    settings->set_voice_chat_enabled(row.voice_chat_enabled)
        ->set_preferred_capture_device(preferred_capture.first, preferred_capture.second)
        ->set_preferred_playback_device(preferred_playback.first, preferred_playback.second);

    // On the welcome road the welcome arrives first. On play again, the flag is set and two engine
    // frames run, and no voice log may appear before authentication.
    if (row.road == Road::WELCOME) {
        lobby->sync_on_message(welcome_with_game_version());
    } else {
        engine.root()->get_node<GameSessionData>(GameSessionData::NODE_PATH)->set_play_again(true);
        engine.iterations(2);
        ASSERT_EQ(count_log("Voice chat is"), 0U) << "nothing before the player is authenticated again";
    }
    // Both roads then get the authentication; on play again it is this message that sends the play
    // again request.
    lobby->sync_on_message(server_messages::authenticated(10));
    if (row.road == Road::PLAY_AGAIN) {
        EXPECT_EQ(count_log("Sending a play again request", "INFO"), 1U);
    }

    // With voice chat off, exactly one disabled notice is logged and no device is started.
    if (!row.voice_chat_enabled) {
        EXPECT_EQ(count_log("Voice chat is disabled", "INFO"), 1U);
        EXPECT_EQ(count_log("Voice chat is enabled"), 0U);
        EXPECT_EQ(count_log("Successfully started"), 0U);
        return;
    }
    // The enabled line names the preference as stored, even in cases that fall back afterwards.
    EXPECT_EQ(count_log(fmt::format("Voice chat is enabled on capture device index: {} and device: {}",
                                    preferred_capture.first, preferred_capture.second),
                        "INFO"),
              1U);
    VoiceChat::Device started_capture = capture;
    VoiceChat::Device started_playback = playback;
    // Only an exact index-and-name match counts as available; both other preferences fall back to
    // the defaults with a warning that names the preferred device and the default.
    if (row.preference == Preference::PRESENT) {
        EXPECT_EQ(count_log(fmt::format("Capture device '{}' is available at index {}", capture.second, capture.first),
                            "INFO"),
                  1U);
        EXPECT_EQ(
            count_log(fmt::format("Playback device '{}' is available at index {}", playback.second, playback.first),
                      "INFO"),
            1U);
    } else {
        started_capture = *default_capture;
        started_playback = *default_playback;
        EXPECT_EQ(count_log(fmt::format("Capture device '{}' at index {} is not available. Using default device: '{}' "
                                        "at index {}",
                                        preferred_capture.second, preferred_capture.first, default_capture->second,
                                        default_capture->first),
                            "WARNING"),
                  1U);
        EXPECT_EQ(count_log(fmt::format("Playback device '{}' at index {} is not available. Using default device: '{}' "
                                        "at index {}",
                                        preferred_playback.second, preferred_playback.first, default_playback->second,
                                        default_playback->first),
                            "WARNING"),
                  1U);
    }
    // Each count of 1 checks that the device started exactly once, whichever road led here.
    EXPECT_EQ(count_log(fmt::format("Successfully started capture device: {} at index {}", started_capture.second,
                                    started_capture.first),
                        "INFO"),
              1U);
    EXPECT_EQ(count_log(fmt::format("Successfully started playback device: {} at index {}", started_playback.second,
                                    started_playback.first),
                        "INFO"),
              1U);
    // After a fallback the stored preference still holds the original index and name, not the
    // default.
    EXPECT_EQ(settings->get_preferred_capture_device(), preferred_capture) << "a fallback is not saved";
    EXPECT_EQ(settings->get_preferred_playback_device(), preferred_playback);
}

// Seven rows cover three preferences and voice chat off on the welcome road, plus present, missing
// and off on play again; the lambda turns each row's name into the test suffix.
INSTANTIATE_TEST_SUITE_P(
    Devices, VoiceStartTest,
    testing::Values(DeviceCase{"PreferredPresent", true, Preference::PRESENT},
                    DeviceCase{"SameNameOtherIndex", true, Preference::SAME_NAME_OTHER_INDEX},
                    DeviceCase{"PreferredMissing", true, Preference::MISSING},
                    DeviceCase{"VoiceChatDisabled", false, Preference::PRESENT},
                    DeviceCase{"PlayAgainPreferredPresent", true, Preference::PRESENT, Road::PLAY_AGAIN},
                    DeviceCase{"PlayAgainPreferredMissing", true, Preference::MISSING, Road::PLAY_AGAIN},
                    DeviceCase{"PlayAgainVoiceChatDisabled", false, Preference::PRESENT, Road::PLAY_AGAIN}),
    [](const auto &row) { return std::string(row.param.name); });

// Rows of an offline lobby whose speaking icons follow the voice engine's levels, set through its
// capture and receive paths with no device running.
class SpeakingTest : public LobbyVoiceTest {
protected:
    // Ids of two remote rows: OTHER receives a decoded voice, and SILENT never receives any audio.
    static constexpr std::int64_t OTHER = 20;
    static constexpr std::int64_t SILENT = 21;
    static constexpr std::uint32_t FRAME = AudioProcessManager::FRAME_SAMPLES;

    // Boots offline, so no server traffic touches the rows, then adds the two remote rows and lays
    // out the list height.
    void SetUp() override {
        LobbyVoiceTest::SetUp();
        lobby = boot_offline();
        ASSERT_NE(lobby, nullptr);
        LobbyPlayersList *list = players();
        list->get_or_create_lobby_player(OTHER);
        list->get_or_create_lobby_player(SILENT);
        list->update_players_container_height();
        // Full volume: a row at 0 shows the disabled icon whatever it hears.
        list->for_each_player([](LobbyPlayer *row) { row->boost_slider_value(1.0); });
    }

    // The list sits under the scroll container, so its path joins the two node names with a slash.
    LobbyPlayersList *players() const {
        return lobby->get_node<LobbyPlayersList>(NodePath(
            (std::string(LobbyScreen::PLAYERS_SCROLL_CONTAINER_NAME) + "/" + LobbyScreen::LOBBY_PLAYERS_LIST_NAME)
                .c_str()));
    }

    // Returns the mic texture's resource path, which the tests compare with the image constants; a
    // missing row or an empty texture gives an empty string.
    std::string icon_of(std::int64_t player_id) const {
        const LobbyPlayer *row = players()->get_lobby_player(player_id).value_or(nullptr);
        if (row == nullptr) {
            return {};
        }
        const Ref<Texture2D> texture = row->get_node<TextureRect>(LobbyPlayer::MIC_IMAGE_PATH)->get_texture();
        return texture.is_null() ? std::string() : GDStringUtil::to_string(texture->get_path());
    }

    // Frames until the row shows `image`; false at the deadline.
    bool shows(std::int64_t player_id, const char *image) {
        // Reruns the engine until the icon matches, because the rows only update their icon on
        // later frames.
        return iterate_until([&] { return icon_of(player_id) == image; });
    }

    // A capture block of samples 1 under a boost that makes its level `level`.
    void capture_at_level(float level) {
        // Samples of 1 scaled by a boost of amplitude squared; level 0.01 gives amplitude 327.67
        // and a boost of about 107,368, and level 0 gives a boost of 0.
        const double amplitude = static_cast<double>(level) * 32767.0;
        voice->set_mic_boost(amplitude * amplitude);
        const std::vector<std::int16_t> ones(FRAME, 1);
        voice->process_capture_data(ones.data(), FRAME);
    }

    // A loud frame from the local microphone, encoded as sent, and decoded into OTHER's voice.
    void receive_speech_from_other() {
        // In NETWORK mode a capture block is encoded and handed to the callback, which collects
        // the packets here. The mode returns to IDLE before playback, and exactly one packet is
        // expected.
        std::vector<OpusData> packets;
        voice->set_network_callback([&packets](OpusData &&packet) { packets.push_back(std::move(packet)); });
        voice->set_audio_process_mode(AudioProcessManager::NETWORK);
        // A 440 Hz sine at a 48 kHz rate with peak 8000, loud enough to leave a level above the
        // threshold after coding.
        std::vector<std::int16_t> tone(FRAME);
        for (std::uint32_t index = 0; index < FRAME; ++index) {
            tone[index] = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * index / 48000.0));
        }
        voice->set_mic_boost(1.0);
        voice->process_capture_data(tone.data(), FRAME);
        voice->set_audio_process_mode(AudioProcessManager::IDLE);
        ASSERT_EQ(packets.size(), 1U);
        // The packet is queued as OTHER's voice, and one playback block mixes it, which sets
        // OTHER's activity level.
        voice->play_network(OTHER, packets[0].get_data(), static_cast<std::uint32_t>(packets[0].get_size()));
        std::vector<std::int16_t> mix(FRAME);
        voice->process_playback_data(mix.data(), FRAME);
    }

    LobbyScreen *lobby = nullptr;
};

// The local row follows the microphone's level, every other row its player's playback level (0
// for a player never heard).
TEST_F(SpeakingTest, LocalRowFollowsTheMicrophoneAndOthersTheirVoices) {
    // The local row is idle before any capture block has been processed.
    ASSERT_TRUE(shows(0, LobbyPlayer::MIC_IDLE_IMAGE));
    ASSERT_NO_FATAL_FAILURE(receive_speech_from_other());
    // 0.002 is the same level that the threshold test shows as the lowest one that speaks.
    ASSERT_GE(voice->get_activity_level(OTHER), 0.002F);

    EXPECT_TRUE(shows(OTHER, LobbyPlayer::MIC_ACTIVE_IMAGE));
    // A silent microphone while OTHER is active shows that the local row reads the capture level
    // and not any voice level.
    capture_at_level(0.0F);
    EXPECT_TRUE(shows(0, LobbyPlayer::MIC_IDLE_IMAGE)) << "the local row reads the microphone, not a voice";
    EXPECT_EQ(icon_of(SILENT), LobbyPlayer::MIC_IDLE_IMAGE);

    // 0.01 is above the 0.002 threshold, so the local row turns active; SILENT stays idle
    // throughout.
    capture_at_level(0.01F);
    EXPECT_TRUE(shows(0, LobbyPlayer::MIC_ACTIVE_IMAGE));
    EXPECT_EQ(icon_of(SILENT), LobbyPlayer::MIC_IDLE_IMAGE);
}

// One threshold row: the capture level to set and whether the local row should then show as
// speaking.
struct ThresholdCase {
    const char *name;
    float level;
    bool speaks;
};

void PrintTo(const ThresholdCase &row, std::ostream *out) {
    *out << row.name;
}

class SpeakingThresholdTest : public SpeakingTest, public testing::WithParamInterface<ThresholdCase> {};

// Each row starts in the other state, so that the icon has to change.
TEST_P(SpeakingThresholdTest, RowSpeaksFromTheThresholdUp) {
    // A speaking row starts from silence (0.0), and a quiet row starts from 0.01, so that the icon
    // must flip.
    const ThresholdCase &row = GetParam();
    capture_at_level(row.speaks ? 0.0F : 0.01F);
    ASSERT_TRUE(shows(0, row.speaks ? LobbyPlayer::MIC_IDLE_IMAGE : LobbyPlayer::MIC_ACTIVE_IMAGE));

    capture_at_level(row.level);
    // Checks that the boost arithmetic yields exactly the requested level before its icon is
    // judged.
    ASSERT_EQ(voice->get_capture_activity_level(), row.level);

    EXPECT_TRUE(shows(0, row.speaks ? LobbyPlayer::MIC_ACTIVE_IMAGE : LobbyPlayer::MIC_IDLE_IMAGE));
}

// 0.002 speaks and 0.0019 does not, so the threshold is inclusive at 0.002.
INSTANTIATE_TEST_SUITE_P(Levels, SpeakingThresholdTest,
                         testing::Values(ThresholdCase{"AtThreshold", 0.002F, true},
                                         ThresholdCase{"JustBelow", 0.0019F, false}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
