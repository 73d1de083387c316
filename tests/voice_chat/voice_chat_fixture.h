/*
 * Shared fixture for the voice node's tests. SetUp registers the class, starts a sound server with
 * two null sinks, adds the node to the root, requires its context to be initialised and enumerates
 * devices unless a subclass turns that off. Helpers map a sink's device names to indices in the
 * node's lists and count log lines. TearDown stops devices, shuts the engine down and only then
 * drops the server.
 */
#pragma once

#include "voice_chat/voice_chat.h"

#include "class_registration.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <gtest/gtest.h>
#include <pulse_audio_server.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace voice_chat_test {

using miniaudio_test::ci_sink;
using miniaudio_test::second_ci_sink;

// A private sound server with two null sinks (the first one and its monitor are the system
// defaults) and the voice node in the tree, devices enumerated.
class VoiceChatTest : public godot::standin::testing::EngineTest {
protected:
    void SetUp() override {
        test_support::register_runtime_classes<VoiceChat>();
        try {
            // The server is up before the node is added to the root, where its context is
            // initialised.
            server.emplace(std::vector{ci_sink, second_ci_sink});
        } catch (const std::exception &error) {
            // A fatal failure here skips the test body, and voice_chat stays null, which TearDown
            // checks.
            FAIL() << error.what();
        }
        voice_chat = engine.add_to_root(memnew(VoiceChat));
        ASSERT_TRUE(voice_chat->is_initialised());
        if (enumerates_on_set_up()) {
            ASSERT_TRUE(voice_chat->update_device_info());
        }
    }

    // Subclasses return false to test the node before any enumeration.
    [[nodiscard]] virtual bool enumerates_on_set_up() const { return true; }

    void TearDown() override {
        if (voice_chat != nullptr) {
            // Devices are closed before the engine shuts down and the server goes away.
            voice_chat->stop_all_devices();
        }
        engine.shutdown();
        server.reset();
    }

    static int index_of(const std::vector<std::string> &names, const std::string &name) {
        const auto found = std::find(names.begin(), names.end(), name);
        // -1 when the name is not listed, which the tests reject with ASSERT_GE.
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }
    [[nodiscard]] int capture_index(const miniaudio_test::NullSink &sink) const {
        return index_of(voice_chat->get_capture_device_names(), sink.capture_device_name());
    }
    [[nodiscard]] int playback_index(const miniaudio_test::NullSink &sink) const {
        return index_of(voice_chat->get_playback_device_names(), sink.playback_device_name());
    }
    [[nodiscard]] std::size_t logged(const std::string &text, const char *level) const {
        return engine.count_log_messages(text, level);
    }

    std::optional<miniaudio_test::PulseAudioServer> server;
    VoiceChat *voice_chat = nullptr;
};

} // namespace voice_chat_test
