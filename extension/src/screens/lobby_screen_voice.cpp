// The lobby's start of the voice devices and the rows' speaking indicators.
#include "screens/lobby_screen.h"

#include "autoload/settings.h"
#include "screen_ui/lobby_screen/lobby_player.h"
#include "screen_ui/lobby_screen/lobby_players_list.h"
#include "voice_chat/voice_chat.h"

#include <spdlog/spdlog.h>

#include <optional>

namespace {

// A row counts as speaking at this level or above; exactly 0.002 counts.
constexpr float SPEAKING_THRESHOLD = 0.002F;

} // namespace

// Returns quietly when settings or voice_chat is missing; the two start helpers below dereference
// both without checking. A failed device refresh starts neither device.
void LobbyScreen::initialise_voice_chat() {
    if (settings == nullptr || voice_chat == nullptr) {
        return;
    }
    if (!settings->is_voice_chat_enabled()) {
        SPDLOG_INFO("Voice chat is disabled");
        return;
    }
    const Settings::Device capture = settings->get_preferred_capture_device();
    // first is the device index, second its name.
    SPDLOG_INFO("Voice chat is enabled on capture device index: {} and device: {}", capture.first, capture.second);
    if (!voice_chat->update_device_info()) {
        SPDLOG_ERROR("Failed to update audio devices info");
        return;
    }
    start_mic_capture();
    start_playback_device();
}

// Prefers the saved capture device, then the default if there is one. With no default, the saved
// index is still tried, and a failure is only logged.
void LobbyScreen::start_mic_capture() {
    auto [index, device_name] = settings->get_preferred_capture_device();
    if (voice_chat->has_capture_device(index, device_name)) {
        SPDLOG_INFO("Capture device '{}' is available at index {}", device_name, index);
    } else if (const std::optional<VoiceChat::Device> fallback = voice_chat->get_default_capture_device()) {
        // Not saved: the preferred device counts again next time.
        SPDLOG_WARN("Capture device '{}' at index {} is not available. Using default device: '{}' at index {}",
                    device_name, index, fallback->second, fallback->first);
        index = fallback->first;
        device_name = fallback->second;
    }
    if (voice_chat->start_capture_device(index)) {
        SPDLOG_INFO("Successfully started capture device: {} at index {}", device_name, index);
    } else {
        SPDLOG_ERROR("Failed to start capture device: {} at index {}", device_name, index);
    }
}

// Same fallback as capture: saved device, then default, and the default is not saved either.
void LobbyScreen::start_playback_device() {
    auto [index, device_name] = settings->get_preferred_playback_device();
    if (voice_chat->has_playback_device(index, device_name)) {
        SPDLOG_INFO("Playback device '{}' is available at index {}", device_name, index);
    } else if (const std::optional<VoiceChat::Device> fallback = voice_chat->get_default_playback_device()) {
        SPDLOG_WARN("Playback device '{}' at index {} is not available. Using default device: '{}' at index {}",
                    device_name, index, fallback->second, fallback->first);
        index = fallback->first;
        device_name = fallback->second;
    }
    if (voice_chat->start_playback_device(index)) {
        SPDLOG_INFO("Successfully started playback device: {} at index {}", device_name, index);
    } else {
        SPDLOG_ERROR("Failed to start playback device: {} at index {}", device_name, index);
    }
}

// Does nothing until voice chat is initialised. The local row reads the capture level, and every
// other row reads its own activity level by player id.
void LobbyScreen::update_player_mic_statuses() {
    if (voice_chat == nullptr || lobby_players_list == nullptr || !voice_chat->is_initialised()) {
        return;
    }
    // Taken as its AudioProcessManager base for the lambda's level queries.
    const AudioProcessManager &audio = *voice_chat;
    lobby_players_list->for_each_player([&audio](LobbyPlayer *row) {
        const float level = row->is_local_authority() ? audio.get_capture_activity_level()
                                                      : audio.get_activity_level(row->get_player_id());
        row->set_is_speaking(level >= SPEAKING_THRESHOLD);
    });
}
