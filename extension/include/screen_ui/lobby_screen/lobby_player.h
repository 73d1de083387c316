#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>

#include <fmt/ostream.h>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {
class Button;
class Label;
class Slider;
class TextureRect;
} // namespace godot

class Settings;

// One row of the lobby's player list. The player's name, level, status and owner flag live only
// in the row's widgets and are read back from there; the row keeps just what no widget shows.
// User actions leave as signals carrying the row's player id first; the row never talks to the
// server.
//
// Pictures load on the engine's loader threads and are polled every IMAGE_UPDATE_PERIOD frames.
class LobbyPlayer : public godot::Control {
    GDCLASS(LobbyPlayer, godot::Control)

public:
    enum MicrophoneState : std::int32_t {
        MIC_IDLE = 0,
        MIC_ACTIVE = 1,
        MIC_DISABLED = 2,
    };

    static constexpr const char *SCENE_PATH = "res://screen_ui/lobby_screen/lobby_player.tscn";
    static constexpr const char *MIC_IDLE_IMAGE = "res://images/lobby_mic/mic_idle.png";
    static constexpr const char *MIC_ACTIVE_IMAGE = "res://images/lobby_mic/mic_active.png";
    static constexpr const char *MIC_DISABLED_IMAGE = "res://images/lobby_mic/mic_disabled.png";
    static constexpr int CHARACTER_COUNT = 6;

    // (player_id: int)
    static constexpr const char *SIGNAL_KICK_BUTTON_PRESSED = "kick_button_pressed";
    // (player_id: int)
    static constexpr const char *SIGNAL_READY_BUTTON_PRESSED = "ready_button_pressed";
    // (player_id: int)
    static constexpr const char *SIGNAL_OWNER_BUTTON_PRESSED = "owner_button_pressed";
    // (player_id: int, character_id: int): the character the user asks for next.
    static constexpr const char *SIGNAL_CHARACTER_CHANGED = "character_changed";
    // (player_id: int, mic_volume: float)
    static constexpr const char *SIGNAL_MIC_VOLUME_CHANGED = "mic_volume_changed";

    static constexpr const char *KICK_BUTTON_NAME = "KickButton";
    static constexpr const char *READY_BUTTON_NAME = "ReadyButton";
    static constexpr const char *OWNER_BUTTON_NAME = "OwnerButton";
    static constexpr const char *LOBBY_OWNER_IMAGE_NAME = "LobbyOwnerImage";
    static constexpr const char *AVATAR_IMAGE_NAME = "AvatarImage";
    static constexpr const char *STATUS_LABEL_NAME = "StatusLabel";
    static constexpr const char *PLAYER_NAME_LABEL_NAME = "PlayerNameLabel";
    static constexpr const char *PLAYER_LEVEL_LABEL_NAME = "PlayerLevelLabel";
    static constexpr const char *MIC_IMAGE_PATH = "PlayerNameLabel/MicImage";
    static constexpr const char *OUTPUT_BOOST_SLIDER_PATH = "PlayerNameLabel/MicImage/OutputBoostSlider";
    static constexpr const char *OUTPUT_BOOST_LABEL_PATH = "PlayerNameLabel/MicImage/OutputBoostLabel";

    static constexpr const char *READY_TEXT = "Ready";
    static constexpr const char *NOT_READY_TEXT = "Not ready";
    // The ready button offers the opposite of the player's state.
    static constexpr const char *READY_BUTTON_READY_TEXT = "  Ready  ";
    static constexpr const char *READY_BUTTON_NOT_READY_TEXT = "Not ready";
    static constexpr const char *VOLUME_TEXT = "Volume";

    static constexpr std::uint64_t IMAGE_UPDATE_PERIOD = 20;
    static constexpr double BOOST_MIN = 0.0;
    static constexpr double BOOST_STEP = 0.5;
    static constexpr double BOOST_MAX = 2.5;

    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;
    void _exit_tree() override;

    // Signal targets.
    void kick_button_pressed();
    void ready_button_pressed();
    void owner_button_pressed();
    // A pressed touch on the avatar asks for the next character; the lobby decides.
    void character_input_event(const godot::Ref<godot::InputEvent> &event);
    void microphone_value_changed(float value);

    [[nodiscard]] std::int64_t get_player_id() const;
    // Also names the node after the id, which is how the list finds the row.
    LobbyPlayer *set_player_id(std::int64_t id);
    LobbyPlayer *set_player_name(const godot::String &player_name);
    [[nodiscard]] godot::String get_player_name() const;
    LobbyPlayer *set_player_name_text_colour(const godot::Color &colour);
    LobbyPlayer *set_player_level(std::int32_t level);
    // A label that holds no integer reads as level 1, logged.
    [[nodiscard]] std::int32_t get_level() const;
    [[nodiscard]] bool is_lobby_owner() const;
    LobbyPlayer *set_is_lobby_owner(bool lobby_owner);
    LobbyPlayer *set_status_text(const godot::String &text);
    LobbyPlayer *set_status_text_colour(const godot::Color &colour);
    [[nodiscard]] bool is_ready() const;
    // Changes the status label; the ready button keeps its text until update_ready_button_text.
    LobbyPlayer *set_is_ready(bool ready);
    LobbyPlayer *toggle_ready();
    LobbyPlayer *update_ready_button_text();
    [[nodiscard]] std::int32_t get_character_id() const;
    // A new id starts loading its avatar; the picture changes on a later periodic update.
    LobbyPlayer *set_character_id(std::int32_t id);
    LobbyPlayer *set_is_speaking(bool speaking);
    LobbyPlayer *boost_slider_value(double value);
    LobbyPlayer *set_local_authority(bool local);
    [[nodiscard]] bool is_local_authority() const;
    LobbyPlayer *enable_kick_button(bool enabled);
    LobbyPlayer *enable_ready_button(bool enabled);
    LobbyPlayer *enable_make_owner_button(bool enabled);
    LobbyPlayer *update_microphone_ui();
    // Voice chat off: 0 (silent, icon disabled); own row: the saved boost; others: 1. Announced
    // as a volume change like a user's move.
    LobbyPlayer *set_default_boost_slider_value();

    // The list order: the owner first, then by ascending player id.
    bool operator<(const LobbyPlayer &other) const;
    friend std::ostream &operator<<(std::ostream &out, const LobbyPlayer &player);

    // Shows the texture loaded for `path` once its threaded load has finished; a failed load is
    // logged and the old texture stays.
    static void update_image(godot::TextureRect *rect, std::string_view path);
    // Any value outside the enumeration gives the idle icon.
    static std::string_view get_microphone_image(MicrophoneState mic_state);
    static std::string get_avatar_image(std::int32_t character_id);

protected:
    static void _bind_methods();

private:
    void update_images();
    // One request per path until a periodic update takes its texture, however often it is wanted.
    void request_image(const std::string &path);
    void show_image(godot::TextureRect *rect, const std::string &path);

    std::int64_t player_id = 0;
    bool player_ready = false;
    bool local_authority = false;
    std::int32_t character_id = 0;
    godot::Button *kick_button = nullptr;
    godot::Button *ready_button = nullptr;
    godot::Button *owner_button = nullptr;
    godot::TextureRect *lobby_owner_image = nullptr;
    godot::TextureRect *avatar_image = nullptr;
    godot::Label *status_label = nullptr;
    godot::Label *player_name_label = nullptr;
    godot::Label *player_level_label = nullptr;
    godot::TextureRect *mic_image = nullptr;
    godot::Slider *output_boost_slider = nullptr;
    godot::Label *output_boost_label = nullptr;
    // "/root/Settings", not owned; null inside the editor or when missing.
    Settings *settings = nullptr;
    MicrophoneState microphone_state = MIC_IDLE;
    // Paths requested from the threaded loader and not collected yet.
    std::unordered_set<std::string> requested_images;
};

// Log lines take the stream form.
template <> struct fmt::formatter<LobbyPlayer> : fmt::ostream_formatter {};
