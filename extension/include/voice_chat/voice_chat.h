#pragma once

#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/network_message_observer.h"
#include "voice_chat/audio_process_manager.h"
#include "voice_chat/opus_data.h"

#include <godot_cpp/classes/node.hpp>
#include <miniaudio.h>
#include <schemas/game_message_generated.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class GameSyncCoordinator;

// The global voice node ("/root/GlobalVoiceChat"): owns the audio context, one capture and one
// playback device and the test tone, and wires the device callbacks to the voice signal path.
// Encoded frames go to the coordinator; peers' voice messages come back as its observer.
//
// Threads: devices are started, stopped and enumerated on the main thread only. The capture
// device thread runs write_callback, the playback device thread read_callback, the incoming
// thread unsafe_process_network_event; they share only the signal path and the two atomic flags.
class VoiceChat : public godot::Node, public NetworkMessageObserver, public AudioProcessManager {
    GDCLASS(VoiceChat, godot::Node)

public:
    static constexpr const char *NODE_PATH = "/root/GlobalVoiceChat";
    static constexpr double TEST_TONE_AMPLITUDE = 0.2;
    static constexpr double TEST_TONE_FREQUENCY = 220.0;

    using Device = std::pair<std::int32_t, std::string>;

    VoiceChat();
    ~VoiceChat() override;

    VoiceChat(const VoiceChat &) = delete;
    VoiceChat &operator=(const VoiceChat &) = delete;

    void _enter_tree() override;
    void _exit_tree() override;
    void _ready() override;

    bool reinitialise();
    bool initialise_wave_form();
    [[nodiscard]] bool is_initialised() const;
    bool update_device_info();

    [[nodiscard]] const std::vector<std::string> &get_capture_device_names() const;
    [[nodiscard]] const std::vector<std::string> &get_playback_device_names() const;
    // The first device flagged default by the last enumeration.
    [[nodiscard]] std::optional<Device> get_default_capture_device() const;
    [[nodiscard]] std::optional<Device> get_default_playback_device() const;
    [[nodiscard]] bool has_capture_device(int index, const std::string &device_name) const;
    [[nodiscard]] bool has_playback_device(int index, const std::string &device_name) const;

    bool start_capture_device(int index);
    // An invalid index falls back to the last playback device flagged default.
    bool start_playback_device(int index);
    VoiceChat *stop_capture_device();
    VoiceChat *stop_playback_device();
    VoiceChat *destroy_capture_device();
    VoiceChat *destroy_playback_device();
    // Returns once no device callback runs any more; all voices are dropped.
    VoiceChat *stop_all_devices();

    VoiceChat *set_is_using_wave_form(bool using_tone);
    [[nodiscard]] bool has_record_audio_permission() const;
    VoiceChat *set_has_record_audio_permission(bool granted);
    [[nodiscard]] bool is_process_capture_data() const;
    VoiceChat *set_process_capture_data(bool enabled);

    [[nodiscard]] std::unordered_set<flatice::GAME_MESSAGE_TYPE> get_observed_events() const override;
    // Incoming thread.
    void unsafe_process_network_event(IncomingMessage &&message) override;
    // Capture path's thread (a device thread).
    void unsafe_on_capture_voice_data(OpusData &&packet);

    static void write_callback(ma_device *device, void *output, const void *input, ma_uint32 frame_count);
    static void read_callback(ma_device *device, void *output, const void *input, ma_uint32 frame_count);

protected:
    static void _bind_methods();

private:
    struct DeviceDeleter {
        void operator()(ma_device *device) const;
    };
    struct WaveformDeleter {
        void operator()(ma_waveform *waveform) const;
    };
    using DevicePointer = std::unique_ptr<ma_device, DeviceDeleter>;

    [[nodiscard]] bool is_ready_for_devices() const;
    [[nodiscard]] ma_device_config device_config(ma_device_type type, const ma_device_info &info,
                                                 ma_device_data_proc callback);
    static bool is_open_on(const DevicePointer &device, const ma_device_info &info);

    GameSyncCoordinator *coordinator = nullptr;
    ma_context context{};
    std::uint32_t capture_device_count = 0;
    // Copies: the context's arrays go with its next enumeration.
    std::vector<ma_device_info> capture_device_infos;
    std::uint32_t playback_device_count = 0;
    std::vector<ma_device_info> playback_device_infos;
    std::int32_t default_playback_device_index = 0;
    DevicePointer capture_device;
    DevicePointer playback_device;
    std::unique_ptr<ma_waveform, WaveformDeleter> wave_form;
    std::vector<std::string> capture_device_names;
    std::vector<std::string> playback_device_names;
    bool initialised = false;
    std::atomic<bool> using_wave_form{false};
    bool record_audio_permission_granted = false;
    std::atomic<bool> capture_processing_enabled{false};
};
