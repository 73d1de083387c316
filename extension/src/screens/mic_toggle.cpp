/*
 * Shows a microphone on/off icon on a Sprite2D child and emits a boolean signal whenever the shown
 * capture state changes. Two textures are requested for threaded loading in _ready and polled from
 * _process until both arrive; whichever one matches the default state is put on the sprite when it
 * arrives. A screen touch flips the tapped state, while the voice chat action works as
 * push-to-talk. toggled and holding_voice_chat_key together decide what is announced, and outside
 * setters can change either or block the keybinding while typing.
 */
#include "screens/mic_toggle.h"

#include "util/enum_util.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/sprite2d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <spdlog/spdlog.h>

#include <string_view>

using namespace godot;

namespace {
// Resolves the method's registered name, so the bind in _bind_methods and the Callable in _ready
// use the same string.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<MicToggle, Method>();
}

// Starts a background load without sub-threads, reusing a cached copy if there is one;
// poll_load_texture collects the result later through load_threaded_get.
Error request_texture(const char *path) {
    return ResourceLoader::get_singleton()->load_threaded_request(path, String(), false,
                                                                  ResourceLoader::CACHE_MODE_REUSE);
}
} // namespace

void MicToggle::_bind_methods() {
    // The input_event connection in _ready reaches event_input by this name, so the binding must
    // exist first.
    ClassDB::bind_method(D_METHOD(bound_name<&MicToggle::event_input>()), &MicToggle::event_input);
    ADD_SIGNAL(MethodInfo(SIGNAL_MIC_CAPTURE_TOGGLE, PropertyInfo(Variant::BOOL, "is_enabled")));
}

void MicToggle::_ready() {
    mic_sprite = GDUtil::find_node<Sprite2D>(this, MIC_SPRITE_NAME);
    GDUtil::connect(this, "input_event", Callable(this, bound_name<&MicToggle::event_input>()), 0);
    // A failed request only logs; _process still polls both paths.
    if (!request_load_textures()) {
        SPDLOG_ERROR("Failed to request to load the mic on and off textures");
    }
    // Processing only polls the texture loads, and _process switches it off once both are in.
    set_process(true);
    set_physics_process(false);
    set_process_input(true);
}

bool MicToggle::request_load_textures() {
    const Error on_error = request_texture(MIC_ON_TEXTURE);
    if (on_error != OK) {
        SPDLOG_ERROR("Failed to request to load the mic on texture at path {}. Error: {}", MIC_ON_TEXTURE,
                     EnumUtil::to_string(on_error));
    }
    const Error off_error = request_texture(MIC_OFF_TEXTURE);
    if (off_error != OK) {
        SPDLOG_ERROR("Failed to request to load the mic off texture at path {}. Error: {}", MIC_OFF_TEXTURE,
                     EnumUtil::to_string(off_error));
    }
    // Both requests are always attempted, so one failing does not stop the other.
    return on_error == OK && off_error == OK;
}

void MicToggle::_process(double) {
    if (mic_on_texture.is_null()) {
        poll_load_texture(MIC_ON_TEXTURE);
    }
    if (mic_off_texture.is_null()) {
        poll_load_texture(MIC_OFF_TEXTURE);
    }
    if (mic_on_texture.is_valid() && mic_off_texture.is_valid()) {
        set_process(false);
    }
}

MicToggle *MicToggle::poll_load_texture(const char *path) {
    ResourceLoader *loader = ResourceLoader::get_singleton();
    // Compares contents, not pointers, so any path string equal to MIC_ON_TEXTURE counts as the on
    // texture.
    const bool is_on_texture = std::string_view(path) == MIC_ON_TEXTURE;
    switch (loader->load_threaded_get_status(path)) {
        case ResourceLoader::THREAD_LOAD_LOADED:
            if (is_on_texture) {
                mic_on_texture = loader->load_threaded_get(path);
                // Only the texture matching default_enabled goes onto the sprite, so the icon
                // starts in the default state once that texture arrives.
                if (default_enabled) {
                    set_mic_texture(true);
                }
            } else {
                mic_off_texture = loader->load_threaded_get(path);
                if (!default_enabled) {
                    set_mic_texture(false);
                }
            }
            break;
        case ResourceLoader::THREAD_LOAD_INVALID_RESOURCE:
            if (is_on_texture) {
                SPDLOG_ERROR("Invalid resource path: {} when loading the mic on texture", path);
            } else {
                SPDLOG_ERROR("Invalid resource path: {} when loading the mic off texture", path);
            }
            break;
        case ResourceLoader::THREAD_LOAD_FAILED:
            if (is_on_texture) {
                SPDLOG_ERROR("Failed to load the mic on texture");
            } else {
                SPDLOG_ERROR("Failed to load the mic off texture");
            }
            break;
        // Still loading: the next frame polls again.
        case ResourceLoader::THREAD_LOAD_IN_PROGRESS:
            break;
    }
    return this;
}

void MicToggle::event_input(const Node *, const Ref<InputEvent> &event, int64_t) {
    const Ref<InputEventScreenTouch> touch = event;
    // The cast gives null for mouse or other events, which are ignored; releases and touches made
    // while push-to-talk is held are ignored as well.
    if (touch.is_null() || !touch->is_pressed() || holding_voice_chat_key) {
        return;
    }
    // Each accepted press flips the state: off, on, off.
    toggled = !toggled;
    show_and_announce(toggled);
}

void MicToggle::_input(const Ref<InputEvent> &event) {
    // While the user is typing, the shortcut is switched off through
    // set_process_mic_keybinding_shortcut.
    if (!process_mic_keybinding || event.is_null()) {
        return;
    }
    // Echoed presses are excluded, so holding the key announces on only once.
    if (event->is_action_pressed(VOICE_CHAT_ACTION, false, false)) {
        // Push-to-talk ends a tap-switched microphone: after the release it is off.
        toggled = false;
        holding_voice_chat_key = true;
        show_and_announce(true);
    } else if (event->is_action_released(VOICE_CHAT_ACTION, false)) {
        // Holding takes toggled's value, so a set_toggling_voice_icon(true) call during the hold
        // keeps the microphone on after the release.
        holding_voice_chat_key = toggled;
        show_and_announce(toggled);
    }
}

MicToggle *MicToggle::toggle_changed() {
    // Announces on while either the tapped state or push-to-talk is on.
    show_and_announce(toggled || holding_voice_chat_key);
    return this;
}

MicToggle *MicToggle::set_default_enabled(bool enabled) {
    // Only read when a texture finishes loading.
    default_enabled = enabled;
    return this;
}

MicToggle *MicToggle::set_process_mic_keybinding_shortcut(bool is_typing) {
    process_mic_keybinding = !is_typing;
    return this;
}

MicToggle *MicToggle::set_holding_down_voice_chat_key(bool holding) {
    holding_voice_chat_key = holding;
    return this;
}

// Sets the tapped state from outside; the announced value still counts a held key.
MicToggle *MicToggle::set_toggling_voice_icon(bool on) {
    toggled = on;
    show_and_announce(on || holding_voice_chat_key);
    return this;
}

MicToggle *MicToggle::set_mic_texture(bool on) {
    // Does nothing when the sprite node was not found in _ready.
    if (mic_sprite != nullptr) {
        mic_sprite->set_texture(on ? mic_on_texture : mic_off_texture);
    }
    return this;
}

void MicToggle::show_and_announce(bool enabled) {
    // The icon changes first, then the signal carries the same value.
    set_mic_texture(enabled);
    GDUtil::emit_signal(this, SIGNAL_MIC_CAPTURE_TOGGLE, enabled);
}
