#pragma once

#include <cstdint>

#include <godot_cpp/classes/area2d.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>

namespace godot {
class Sprite2D;
}

// The microphone switch of the lobby and the game screen. A tap toggles the microphone; holding
// the "voice_chat" action talks while held. Every change is announced with
// SIGNAL_MIC_CAPTURE_TOGGLE; the hosting screen passes it on to the voice chat.
//
// The two pictures load on loader threads; frame processing polls them and stops once both are in.
class MicToggle : public godot::Area2D {
    GDCLASS(MicToggle, godot::Area2D)

public:
    static constexpr const char *MIC_ON_TEXTURE = "res://images/mic_capture_enabled.png";
    static constexpr const char *MIC_OFF_TEXTURE = "res://images/mic_capture_disabled.png";
    // Emitted with (is_enabled: bool).
    static constexpr const char *SIGNAL_MIC_CAPTURE_TOGGLE = "signal_mic_capture_toggle";
    static constexpr const char *MIC_SPRITE_NAME = "MicSprite";
    static constexpr const char *VOICE_CHAT_ACTION = "voice_chat";

    void _ready() override;
    void _process(double delta) override;
    void _input(const godot::Ref<godot::InputEvent> &event) override;

    // The node's own "input_event": a pressed screen touch flips the switch, unless the
    // push-to-talk key is held.
    void event_input(const godot::Node *viewport, const godot::Ref<godot::InputEvent> &event, int64_t shape_index);

    // Shows and announces whether the microphone is on (switched on or key held).
    MicToggle *toggle_changed();
    // The picture to show once the pictures have loaded; nothing changes now.
    MicToggle *set_default_enabled(bool enabled);
    // While the user types the push-to-talk key is not handled.
    MicToggle *set_process_mic_keybinding_shortcut(bool is_typing);
    MicToggle *set_holding_down_voice_chat_key(bool holding);
    // Switches the microphone as a tap would, then shows and announces it (on while the key is held).
    MicToggle *set_toggling_voice_icon(bool on);
    // A picture not loaded yet leaves the sprite without one.
    MicToggle *set_mic_texture(bool on);

    // Asks for both pictures on loader threads; true when both requests were accepted.
    bool request_load_textures();
    MicToggle *poll_load_texture(const char *path);

protected:
    static void _bind_methods();

private:
    void show_and_announce(bool enabled);

    bool default_enabled = false;
    bool toggled = false;
    bool holding_voice_chat_key = false;
    bool process_mic_keybinding = true;
    godot::Sprite2D *mic_sprite = nullptr;
    godot::Ref<godot::Texture2D> mic_on_texture;
    godot::Ref<godot::Texture2D> mic_off_texture;
};
