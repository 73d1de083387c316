/*
 * Runs voice chat as a Godot node on a miniaudio context. Entering the tree registers with the
 * GameSyncCoordinator, brings up the context and a sine test tone, and sends captured Opus packets
 * to the coordinator as voice messages. update_device_info snapshots the device lists, and the
 * start functions open one capture and one playback device by index into that snapshot, so the
 * lists must be fetched first. miniaudio calls the static write_callback and read_callback on its
 * own threads with the node in pUserData, while incoming voice messages go to play_network keyed
 * by player id. Leaving the tree closes devices before the context and then unregisters.
 */
#include "voice_chat/voice_chat.h"

#include "autoload/game_sync_coordinator.h"
#include "multiplayer/events/voice_message_event.h"
#include "util/enum_util.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>

using namespace godot;

// Log lines name the library's result codes from -100 to 0.
template <> struct EnumRange<ma_result> {
    static constexpr std::int64_t min = -100;
    static constexpr std::int64_t max = 0;
};

namespace {

std::string result_name(ma_result result) {
    return EnumUtil::to_string(result);
}

// The index is the position in the info vector, which lines up with the names vector built from
// it. The first entry flagged isDefault wins, and if none is flagged the result is nullopt.
template <typename Infos> std::optional<VoiceChat::Device> first_default(const Infos &infos) {
    const auto found =
        std::find_if(infos.begin(), infos.end(), [](const ma_device_info &info) { return info.isDefault != MA_FALSE; });
    if (found == infos.end()) {
        return std::nullopt;
    }
    return VoiceChat::Device{static_cast<std::int32_t>(found - infos.begin()), found->name};
}

// Checks both bounds and the name, so an index from an older enumeration is rejected once its
// device has moved or gone. For example, index 2 with two names gives false.
bool names_device(const std::vector<std::string> &names, int index, const std::string &device_name) {
    return index >= 0 && static_cast<std::size_t>(index) < names.size() &&
           names[static_cast<std::size_t>(index)] == device_name;
}

} // namespace

// Used only for devices that ma_device_init accepted. The start functions hand a device whose init
// failed to plain delete instead.
void VoiceChat::DeviceDeleter::operator()(ma_device *device) const {
    ma_device_uninit(device);
    delete device;
}

// initialise_wave_form gives wave_form a generator only after ma_waveform_init has succeeded, so
// uninit always runs on an initialised generator.
void VoiceChat::WaveformDeleter::operator()(ma_waveform *waveform) const {
    ma_waveform_uninit(waveform);
    delete waveform;
}

VoiceChat::VoiceChat() = default;

VoiceChat::~VoiceChat() = default;

void VoiceChat::_bind_methods() {}

// The observer is registered even if audio setup fails. The capture-to-network callback is
// installed only when the context and tone came up and Opus codecs exist.
void VoiceChat::_enter_tree() {
    auto *found = get_node<GameSyncCoordinator>(GameSyncCoordinator::NODE_PATH);
    if (found != nullptr) {
        coordinator = found->register_observer(this);
    }
    if (reinitialise() && has_opus_codecs()) {
        set_network_callback([this](OpusData &&packet) { unsafe_on_capture_voice_data(std::move(packet)); });
    }
}

// Every per-frame Godot hook is off; the node's work is driven by audio callbacks and network
// events.
void VoiceChat::_ready() {
    set_process(false);
    set_physics_process(false);
    set_process_input(false);
    set_process_unhandled_input(false);
}

// Devices go first, so no audio callback touches the queues or the tone generator while clear, the
// context teardown and wave_form.reset run.
void VoiceChat::_exit_tree() {
    using_wave_form = false;
    destroy_capture_device();
    destroy_playback_device();
    reset_activity_levels();
    clear();
    // Skips uninit for a context that was never initialised or has already been torn down.
    if (initialised) {
        const ma_result result = ma_context_uninit(&context);
        if (result != MA_SUCCESS) {
            SPDLOG_ERROR("Failed to uninitialise miniaudio context. Error code: {}", result_name(result));
        }
        initialised = false;
    }
    wave_form.reset();
    if (coordinator != nullptr) {
        coordinator->unregister_observer(this);
        coordinator = nullptr;
    }
}

// Replaces any existing context with a new one on the default backends. On failure, initialised
// ends false, and a context that came up while the tone did not is released again.
bool VoiceChat::reinitialise() {
    const bool was_initialised = initialised;
    // Prefix for the log lines, so a second call logs "re-initialised".
    const char *again = was_initialised ? "re-" : "";
    // Devices do not depend on the context once open, so the old one can go first.
    if (was_initialised) {
        ma_context_uninit(&context);
        initialised = false;
    }
    const ma_result result = ma_context_init(nullptr, 0, nullptr, &context);
    // initialise_wave_form keeps an existing generator, so a re-initialisation builds only a new
    // context.
    if (result == MA_SUCCESS && initialise_wave_form()) {
        SPDLOG_INFO("Successfully {}initialised miniaudio context.", again);
        initialised = true;
        return true;
    }
    if (result == MA_SUCCESS) {
        ma_context_uninit(&context);
    }
    SPDLOG_ERROR("Failed to {}initialise miniaudio context. Error code: {}", again, result_name(result));
    initialised = false;
    return false;
}

// Builds a 16-bit sine generator matching the device format. Returns true at once when one already
// exists.
bool VoiceChat::initialise_wave_form() {
    if (wave_form) {
        return true;
    }
    const ma_waveform_config config = ma_waveform_config_init(
        ma_format_s16, CHANNELS, SAMPLE_RATE, ma_waveform_type_sine, TEST_TONE_AMPLITUDE, TEST_TONE_FREQUENCY);
    // Held raw until init succeeds, because wave_form's deleter would call ma_waveform_uninit on a
    // generator that never initialised.
    auto *generator = new ma_waveform{};
    const ma_result result = ma_waveform_init(&config, generator);
    if (result != MA_SUCCESS) {
        SPDLOG_ERROR("Failed to initialise sine wave. Error code: {}", result_name(result));
        delete generator;
        return false;
    }
    wave_form.reset(generator);
    return true;
}

bool VoiceChat::is_initialised() const {
    return initialised && has_opus_codecs();
}

bool VoiceChat::is_ready_for_devices() const {
    return is_initialised();
}

// Copies the library's device arrays into owned vectors, because those pointers belong to the
// context and become invalid on the next enumeration or teardown.
bool VoiceChat::update_device_info() {
    if (!is_ready_for_devices()) {
        SPDLOG_ERROR("Cannot update device info as the audio system context has not been initialised.");
        return false;
    }
    ma_device_info *playback_infos = nullptr;
    ma_uint32 playback_count = 0;
    ma_device_info *capture_infos = nullptr;
    ma_uint32 capture_count = 0;
    const ma_result result =
        ma_context_get_devices(&context, &playback_infos, &playback_count, &capture_infos, &capture_count);
    if (result != MA_SUCCESS) {
        SPDLOG_ERROR("Failed to get audio devices. Error code: {}", result_name(result));
        return false;
    }
    SPDLOG_INFO("Found {} capture devices and {} playback devices.", capture_count, playback_count);

    capture_device_count = capture_count;
    capture_device_infos.assign(capture_infos, capture_infos + capture_count);
    playback_device_count = playback_count;
    playback_device_infos.assign(playback_infos, playback_infos + playback_count);

    capture_device_names.clear();
    for (const ma_device_info &info : capture_device_infos) {
        capture_device_names.emplace_back(info.name);
    }
    playback_device_names.clear();
    for (std::size_t i = 0; i < playback_device_infos.size(); ++i) {
        playback_device_names.emplace_back(playback_device_infos[i].name);
        // If several playback devices are flagged default, the last one wins. If none is, the
        // index keeps its earlier value.
        if (playback_device_infos[i].isDefault != MA_FALSE) {
            default_playback_device_index = static_cast<std::int32_t>(i);
        }
    }
    return true;
}

const std::vector<std::string> &VoiceChat::get_capture_device_names() const {
    return capture_device_names;
}

const std::vector<std::string> &VoiceChat::get_playback_device_names() const {
    return playback_device_names;
}

std::optional<VoiceChat::Device> VoiceChat::get_default_capture_device() const {
    return first_default(capture_device_infos);
}

std::optional<VoiceChat::Device> VoiceChat::get_default_playback_device() const {
    return first_default(playback_device_infos);
}

bool VoiceChat::has_capture_device(int index, const std::string &device_name) const {
    return names_device(capture_device_names, index, device_name);
}

bool VoiceChat::has_playback_device(int index, const std::string &device_name) const {
    return names_device(playback_device_names, index, device_name);
}

// Only the stream that matches type gets the device id and format. periodSizeInFrames asks for
// callbacks of FRAME_SAMPLES frames, and pUserData carries this to the static callbacks.
ma_device_config VoiceChat::device_config(ma_device_type type, const ma_device_info &info,
                                          ma_device_data_proc callback) {
    ma_device_config config = ma_device_config_init(type);
    ma_device_config_stream &stream = type == ma_device_type_capture ? config.capture : config.playback;
    stream.pDeviceID = &info.id;
    stream.format = ma_format_s16;
    stream.channels = CHANNELS;
    config.sampleRate = SAMPLE_RATE;
    config.periodSizeInFrames = FRAME_SAMPLES;
    config.dataCallback = callback;
    config.pUserData = this;
    return config;
}

// Compares device ids, not indices, so the same device at a new index after re-enumeration still
// counts as open.
bool VoiceChat::is_open_on(const DevicePointer &device, const ma_device_info &info) {
    if (!device) {
        return false;
    }
    const ma_device_stream &stream = device->type == ma_device_type_capture ? device->capture : device->playback;
    return ma_device_id_equal(&stream.id, &info.id) != MA_FALSE;
}

// Picking the device that is already open succeeds without change. Otherwise the old device is
// torn down before the new one opens, so a failed switch leaves no capture device running.
bool VoiceChat::start_capture_device(int index) {
    if (!is_ready_for_devices()) {
        SPDLOG_ERROR("Cannot start capture device as the audio system context has not been initialised.");
        return false;
    }
    if (index < 0 || static_cast<std::uint32_t>(index) >= capture_device_count) {
        SPDLOG_ERROR("Invalid capture device index: {}. Capture device count: {}", index, capture_device_count);
        return false;
    }
    const ma_device_info &info = capture_device_infos[static_cast<std::size_t>(index)];
    if (is_open_on(capture_device, info)) {
        SPDLOG_WARN("Capture device is already running.");
        return true;
    }
    destroy_capture_device();

    const ma_device_config config = device_config(ma_device_type_capture, info, &VoiceChat::write_callback);
    DevicePointer device(new ma_device{});
    ma_result result = ma_device_init(&context, &config, device.get());
    if (result != MA_SUCCESS) {
        SPDLOG_ERROR("Failed to initialise capture device. Error code: {}", result_name(result));
        delete device.release(); // never initialised: nothing to uninit
        // Clears the levels because no capture device is running after this failure.
        reset_activity_levels();
        return false;
    }
    // If start fails, device leaves scope and its deleter uninitialises and frees it, so
    // capture_device stays empty.
    result = ma_device_start(device.get());
    if (result != MA_SUCCESS) {
        SPDLOG_ERROR("Failed to start capture device. Error code: {}", result_name(result));
        return false;
    }
    capture_device = std::move(device);
    SPDLOG_INFO("Successfully started capture device: {}", info.name);
    return true;
}

bool VoiceChat::start_playback_device(int index) {
    if (!is_ready_for_devices()) {
        SPDLOG_ERROR("Cannot start playback device as the audio system context has not been initialised.");
        return false;
    }
    // Compares in 64 bits so the signed index and the unsigned count meet without sign conversion.
    const auto in_range = [this](std::int64_t candidate) {
        return candidate >= 0 && candidate < static_cast<std::int64_t>(playback_device_count);
    };
    // An out-of-range index such as -1 falls back to the default index from update_device_info.
    // This fails only when that default is out of range too.
    if (!in_range(index)) {
        SPDLOG_WARN("Invalid playback device index: {}. Reverting to default: {}", index,
                    default_playback_device_index);
        if (!in_range(default_playback_device_index)) {
            SPDLOG_ERROR("Invalid default playback device index: {}", default_playback_device_index);
            return false;
        }
        index = default_playback_device_index;
    }
    const ma_device_info &info = playback_device_infos[static_cast<std::size_t>(index)];
    if (is_open_on(playback_device, info)) {
        SPDLOG_WARN("Playback device is already running.");
        return true;
    }
    destroy_playback_device();

    const ma_device_config config = device_config(ma_device_type_playback, info, &VoiceChat::read_callback);
    DevicePointer device(new ma_device{});
    ma_result result = ma_device_init(&context, &config, device.get());
    if (result != MA_SUCCESS) {
        SPDLOG_ERROR("Failed to initialise playback device. Error code: {}", result_name(result));
        delete device.release();
        return false;
    }
    // On failure, the deleter tears down the initialised device as it leaves scope.
    result = ma_device_start(device.get());
    if (result != MA_SUCCESS) {
        SPDLOG_ERROR("Failed to start playback device. Error code: {}", result_name(result));
        return false;
    }
    playback_device = std::move(device);
    SPDLOG_INFO("Successfully started playback device: {}", info.name);
    return true;
}

VoiceChat *VoiceChat::stop_capture_device() {
    return destroy_capture_device();
}

VoiceChat *VoiceChat::stop_playback_device() {
    return destroy_playback_device();
}

// The library's teardown stops the device first, so no callback runs once this returns.
VoiceChat *VoiceChat::destroy_capture_device() {
    capture_device.reset();
    return this;
}

VoiceChat *VoiceChat::destroy_playback_device() {
    playback_device.reset();
    return this;
}

// The same teardown as leaving the tree, but it keeps the context and the coordinator so devices
// can be restarted.
VoiceChat *VoiceChat::stop_all_devices() {
    using_wave_form = false;
    destroy_capture_device();
    destroy_playback_device();
    reset_activity_levels();
    clear();
    return this;
}

// read_callback reads this on the playback thread to feed the test tone into the capture path.
VoiceChat *VoiceChat::set_is_using_wave_form(bool using_tone) {
    using_wave_form = using_tone;
    return this;
}

bool VoiceChat::has_record_audio_permission() const {
    return record_audio_permission_granted;
}

VoiceChat *VoiceChat::set_has_record_audio_permission(bool granted) {
    record_audio_permission_granted = granted;
    return this;
}

bool VoiceChat::is_process_capture_data() const {
    return capture_processing_enabled;
}

VoiceChat *VoiceChat::set_process_capture_data(bool enabled) {
    capture_processing_enabled = enabled;
    return this;
}

std::unordered_set<flatice::GAME_MESSAGE_TYPE> VoiceChat::get_observed_events() const {
    return {flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE};
}

// Drops a message whose root, voice union member or data vector is missing. Otherwise it passes
// the raw bytes and their count, so a 60-byte packet gives size 60.
void VoiceChat::unsafe_process_network_event(IncomingMessage &&message) {
    const flatice::GameMessage *root = message.get_message();
    if (root == nullptr) {
        return;
    }
    const flatice::VoiceMessage *voice = root->message_as_VOICE_MESSAGE();
    if (voice == nullptr || voice->data() == nullptr) {
        return;
    }
    play_network(message.get_player_id(), voice->data()->data(), voice->data()->size());
}

// Moves the packet into an event, so its buffer travels on without being copied here.
void VoiceChat::unsafe_on_capture_voice_data(OpusData &&packet) {
    if (coordinator == nullptr) {
        return; // no coordinator in the tree: nowhere to send
    }
    coordinator->send_voice_message(std::make_unique<game_events::VoiceMessageEvent>(std::move(packet)));
}

// Runs on miniaudio's capture thread. Per the device config, input holds frame_count 16-bit
// frames; with processing off, the frames are discarded.
void VoiceChat::write_callback(ma_device *device, void * /*output*/, const void *input, ma_uint32 frame_count) {
    auto *node = static_cast<VoiceChat *>(device->pUserData);
    if (node->capture_processing_enabled) {
        node->process_capture_data(static_cast<const std::int16_t *>(input), frame_count);
    }
}

// Runs on the playback thread. With the tone on, frame_count tone frames are generated and fed
// through the capture path as if they came from the microphone, then output is filled from
// playback data.
void VoiceChat::read_callback(ma_device *device, void *output, const void * /*input*/, ma_uint32 frame_count) {
    auto *node = static_cast<VoiceChat *>(device->pUserData);
    if (node->using_wave_form) {
        // Zero-filled, so any frames the generator leaves unwritten are silence.
        std::vector<std::int16_t> tone(frame_count, 0);
        ma_waveform_read_pcm_frames(node->wave_form.get(), tone.data(), frame_count, nullptr);
        node->process_capture_data(tone.data(), frame_count);
    }
    node->process_playback_data(static_cast<std::int16_t *>(output), frame_count);
}
