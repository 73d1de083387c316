/*
 * One player's row in the lobby list. The row's node name is its decimal player id, which lets the
 * list find it by path. Its kick, ready and owner buttons, taps on the avatar and the volume
 * slider become signals carrying that id, and the row does not change its own state in reaction.
 * State set from outside is written straight to the child controls, except the avatar and
 * microphone pictures: those are loaded in the background with load_threaded_request and picked up
 * by a refresh every IMAGE_UPDATE_PERIOD frames.
 */
#include "screen_ui/lobby_screen/lobby_player.h"

#include "autoload/settings.h"
#include "util/enum_util.h"
#include "util/function_name_resolver.h"
#include "util/gd_colours.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"

#include <fmt/format.h>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/slider.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <spdlog/spdlog.h>

#include <ios>

using namespace godot;

namespace {
// Gives the name a member function is bound under, so _bind_methods and the Callables in _ready
// use the same name for each handler.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<LobbyPlayer, Method>();
}

// Theme colour name overridden on the Labels to recolour their text.
constexpr const char *FONT_COLOR = "font_color";

// The resource path of the texture the rect shows; empty when it shows none.
std::string shown_path(const TextureRect *rect) {
    // A texture with no path yields an empty string, so it never matches a wanted image path and
    // the image is loaded again.
    const Ref<Texture2D> texture = rect->get_texture();
    return texture.is_null() ? std::string() : GDStringUtil::to_string(texture->get_path());
}
} // namespace

// These signal names and argument lists match the ones LobbyPlayersList declares, because it
// re-emits them unchanged.
void LobbyPlayer::_bind_methods() {
    ADD_SIGNAL(MethodInfo(SIGNAL_KICK_BUTTON_PRESSED, PropertyInfo(Variant::INT, "player_id")));
    ADD_SIGNAL(MethodInfo(SIGNAL_READY_BUTTON_PRESSED, PropertyInfo(Variant::INT, "player_id")));
    ADD_SIGNAL(MethodInfo(SIGNAL_OWNER_BUTTON_PRESSED, PropertyInfo(Variant::INT, "player_id")));
    ADD_SIGNAL(MethodInfo(SIGNAL_CHARACTER_CHANGED, PropertyInfo(Variant::INT, "player_id"),
                          PropertyInfo(Variant::INT, "character_id")));
    ADD_SIGNAL(MethodInfo(SIGNAL_MIC_VOLUME_CHANGED, PropertyInfo(Variant::INT, "player_id"),
                          PropertyInfo(Variant::FLOAT, "mic_volume")));

    ClassDB::bind_method(D_METHOD(bound_name<&LobbyPlayer::kick_button_pressed>()), &LobbyPlayer::kick_button_pressed);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyPlayer::ready_button_pressed>()),
                         &LobbyPlayer::ready_button_pressed);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyPlayer::owner_button_pressed>()),
                         &LobbyPlayer::owner_button_pressed);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyPlayer::character_input_event>()),
                         &LobbyPlayer::character_input_event);
    ClassDB::bind_method(D_METHOD(bound_name<&LobbyPlayer::microphone_value_changed>()),
                         &LobbyPlayer::microphone_value_changed);
}

void LobbyPlayer::_enter_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    // The Settings node is looked up on each tree entry. A missing node, or a node of another
    // type, leaves settings null, and set_default_boost_slider_value then changes nothing.
    settings = Object::cast_to<Settings>(get_node_or_null(NodePath(Settings::NODE_PATH)));
}

void LobbyPlayer::_ready() {
    kick_button = GDUtil::find_node<Button>(this, KICK_BUTTON_NAME);
    ready_button = GDUtil::find_node<Button>(this, READY_BUTTON_NAME);
    owner_button = GDUtil::find_node<Button>(this, OWNER_BUTTON_NAME);
    avatar_image = GDUtil::find_node<TextureRect>(this, AVATAR_IMAGE_NAME);
    if (kick_button != nullptr) {
        GDUtil::connect(kick_button, "pressed", Callable(this, bound_name<&LobbyPlayer::kick_button_pressed>()), 0);
    }
    if (ready_button != nullptr) {
        GDUtil::connect(ready_button, "pressed", Callable(this, bound_name<&LobbyPlayer::ready_button_pressed>()), 0);
    }
    if (owner_button != nullptr) {
        GDUtil::connect(owner_button, "pressed", Callable(this, bound_name<&LobbyPlayer::owner_button_pressed>()), 0);
    }
    if (avatar_image != nullptr) {
        GDUtil::connect(avatar_image, "gui_input", Callable(this, bound_name<&LobbyPlayer::character_input_event>()),
                        0);
    }

    lobby_owner_image = GDUtil::find_node<TextureRect>(this, LOBBY_OWNER_IMAGE_NAME);
    status_label = GDUtil::find_node<Label>(this, STATUS_LABEL_NAME);
    player_name_label = GDUtil::find_node<Label>(this, PLAYER_NAME_LABEL_NAME);
    player_level_label = GDUtil::find_node<Label>(this, PLAYER_LEVEL_LABEL_NAME);
    mic_image = GDUtil::find_node<TextureRect>(this, MIC_IMAGE_PATH);
    output_boost_slider = GDUtil::find_node<Slider>(this, OUTPUT_BOOST_SLIDER_PATH);
    if (output_boost_slider != nullptr) {
        // Range and step are set in code, so they replace whatever the scene file holds.
        output_boost_slider->set_min(BOOST_MIN);
        output_boost_slider->set_step(BOOST_STEP);
        output_boost_slider->set_max(BOOST_MAX);
        GDUtil::connect(output_boost_slider, "value_changed",
                        Callable(this, bound_name<&LobbyPlayer::microphone_value_changed>()), 0);
    }
    output_boost_label = GDUtil::find_node<Label>(this, OUTPUT_BOOST_LABEL_PATH);
}

void LobbyPlayer::_process(double) {
    // All rows read the same counter, so they all refresh in the same frames.
    if (Engine::get_singleton()->get_process_frames() % IMAGE_UPDATE_PERIOD == 0) {
        // With a period of 10 this refreshes on frames 0, 10, 20 and so on, and a load that
        // finishes in between is shown at the next of these frames.
        update_images();
    }
}

void LobbyPlayer::_exit_tree() {}

void LobbyPlayer::kick_button_pressed() {
    GDUtil::emit_signal(this, SIGNAL_KICK_BUTTON_PRESSED, player_id);
}

void LobbyPlayer::ready_button_pressed() {
    GDUtil::emit_signal(this, SIGNAL_READY_BUTTON_PRESSED, player_id);
}

void LobbyPlayer::owner_button_pressed() {
    GDUtil::emit_signal(this, SIGNAL_OWNER_BUTTON_PRESSED, player_id);
}

void LobbyPlayer::character_input_event(const Ref<InputEvent> &event) {
    const Ref<InputEventScreenTouch> touch = event;
    // Only touch presses count; releases and all other event types are ignored.
    if (touch.is_null() || !touch->is_pressed()) {
        return;
    }
    // Wide arithmetic and a non-negative remainder: any stored id gives a character of the set.
    std::int64_t next = (static_cast<std::int64_t>(character_id) + 1) % CHARACTER_COUNT;
    // With CHARACTER_COUNT 4, id 3 gives 0. Id -6 gives -5 % 4 = -1, which is raised to 3.
    if (next < 0) {
        next += CHARACTER_COUNT;
    }
    // This is only a request: character_id stays as it is until the owner calls set_character_id.
    GDUtil::emit_signal(this, SIGNAL_CHARACTER_CHANGED, player_id, static_cast<std::int32_t>(next));
}

void LobbyPlayer::microphone_value_changed(float value) {
    GDUtil::emit_signal(this, SIGNAL_MIC_VOLUME_CHANGED, player_id, value);
}

std::int64_t LobbyPlayer::get_player_id() const {
    return player_id;
}

LobbyPlayer *LobbyPlayer::set_player_id(std::int64_t id) {
    player_id = id;
    // The node name is the id in base 10, so id 42 gives "42"; LobbyPlayersList looks rows up by
    // that name.
    set_name(String::num_int64(id, 10));
    return this;
}

LobbyPlayer *LobbyPlayer::set_player_name(const String &player_name) {
    if (player_name_label != nullptr) {
        player_name_label->set_text(player_name);
    }
    return this;
}

String LobbyPlayer::get_player_name() const {
    // The name is read back from the label, so without a label it is empty.
    return player_name_label != nullptr ? player_name_label->get_text() : String();
}

LobbyPlayer *LobbyPlayer::set_player_name_text_colour(const Color &colour) {
    if (player_name_label != nullptr) {
        player_name_label->add_theme_color_override(FONT_COLOR, colour);
    }
    return this;
}

LobbyPlayer *LobbyPlayer::set_player_level(std::int32_t level) {
    if (player_level_label != nullptr) {
        player_level_label->set_text(String::num_int64(level));
    }
    return this;
}

std::int32_t LobbyPlayer::get_level() const {
    // The level is read back from the label text. An empty or non-numeric text logs an error and
    // gives 1.
    const String text = player_level_label != nullptr ? player_level_label->get_text() : String();
    if (text.is_valid_int()) {
        return GDStringUtil::to_int32(text);
    }
    SPDLOG_ERROR("Failed to convert the player level string '{}' to int. Assuming level is 1",
                 GDStringUtil::to_string(text));
    return 1;
}

bool LobbyPlayer::is_lobby_owner() const {
    // Owner state lives only in the visibility of the owner image, so a row without that image
    // never reports being owner.
    return lobby_owner_image != nullptr && lobby_owner_image->is_visible();
}

LobbyPlayer *LobbyPlayer::set_is_lobby_owner(bool lobby_owner) {
    if (lobby_owner_image != nullptr) {
        lobby_owner_image->set_visible(lobby_owner);
    }
    return this;
}

LobbyPlayer *LobbyPlayer::set_status_text(const String &text) {
    if (status_label != nullptr) {
        status_label->set_text(text);
    }
    return this;
}

LobbyPlayer *LobbyPlayer::set_status_text_colour(const Color &colour) {
    if (status_label != nullptr) {
        status_label->add_theme_color_override(FONT_COLOR, colour);
    }
    return this;
}

bool LobbyPlayer::is_ready() const {
    return player_ready;
}

LobbyPlayer *LobbyPlayer::set_is_ready(bool is_ready) {
    player_ready = is_ready;
    // The status label shows the state, while the ready button's caption changes only in
    // update_ready_button_text.
    set_status_text(is_ready ? READY_TEXT : NOT_READY_TEXT);
    return set_status_text_colour(is_ready ? GDColours::GREEN : GDColours::RED);
}

LobbyPlayer *LobbyPlayer::toggle_ready() {
    return set_is_ready(!player_ready);
}

LobbyPlayer *LobbyPlayer::update_ready_button_text() {
    if (ready_button != nullptr) {
        // The caption names the action the button will take, so a ready player sees the not-ready
        // caption.
        ready_button->set_text(player_ready ? READY_BUTTON_NOT_READY_TEXT : READY_BUTTON_READY_TEXT);
    }
    return this;
}

std::int32_t LobbyPlayer::get_character_id() const {
    return character_id;
}

LobbyPlayer *LobbyPlayer::set_character_id(std::int32_t id) {
    // The same id returns at once, so no image is requested.
    if (id == character_id) {
        return this;
    }
    character_id = id;
    const std::string path = get_avatar_image(id);
    // Changed back before the last change showed: the picture is there and nothing would take it.
    if (avatar_image == nullptr || shown_path(avatar_image) != path) {
        // The request only starts the load; update_images shows the picture at a later refresh.
        request_image(path);
    }
    return this;
}

LobbyPlayer *LobbyPlayer::set_is_speaking(bool speaking) {
    // Only the state is stored; the mic picture follows at the next periodic refresh.
    microphone_state = speaking ? MIC_ACTIVE : MIC_IDLE;
    return this;
}

LobbyPlayer *LobbyPlayer::boost_slider_value(double value) {
    if (output_boost_slider != nullptr) {
        output_boost_slider->set_value(value);
    }
    return this;
}

LobbyPlayer *LobbyPlayer::set_local_authority(bool local) {
    local_authority = local;
    return this;
}

bool LobbyPlayer::is_local_authority() const {
    return local_authority;
}

LobbyPlayer *LobbyPlayer::enable_kick_button(bool enabled) {
    if (kick_button != nullptr) {
        kick_button->set_disabled(!enabled);
    }
    return this;
}

LobbyPlayer *LobbyPlayer::enable_ready_button(bool enabled) {
    if (ready_button != nullptr) {
        ready_button->set_disabled(!enabled);
    }
    return this;
}

LobbyPlayer *LobbyPlayer::enable_make_owner_button(bool enabled) {
    if (owner_button != nullptr) {
        owner_button->set_disabled(!enabled);
    }
    return this;
}

LobbyPlayer *LobbyPlayer::update_microphone_ui() {
    if (output_boost_label != nullptr) {
        output_boost_label->set_text(VOLUME_TEXT);
    }
    return this;
}

LobbyPlayer *LobbyPlayer::set_default_boost_slider_value() {
    // Without Settings the slider is left as it is. With voice chat off it goes to 0, which
    // update_images shows as the disabled microphone. Otherwise the local row takes the stored
    // microphone boost and each remote row takes 1.0.
    if (settings == nullptr) {
        return this;
    }
    if (!settings->is_voice_chat_enabled()) {
        return boost_slider_value(0.0);
    }
    return boost_slider_value(local_authority ? settings->get_microphone_boost() : 1.0);
}

bool LobbyPlayer::operator<(const LobbyPlayer &other) const {
    const bool lobby_owner = is_lobby_owner();
    if (lobby_owner != other.is_lobby_owner()) {
        // Owners sort before everyone else, then ids ascend. An owner with id 9 comes before id 2,
        // and id 2 comes before id 5.
        return lobby_owner;
    }
    return player_id < other.player_id;
}

std::ostream &operator<<(std::ostream &out, const LobbyPlayer &player) {
    const String status = player.status_label != nullptr ? player.status_label->get_text() : String();
    // boolalpha stays set on the stream after this call.
    return out << std::boolalpha << "LobbyPlayer{player_id=" << player.player_id << ", name='"
               << GDStringUtil::to_string(player.get_player_name()) << "', level=" << player.get_level()
               << ", character_id=" << player.character_id << ", is_ready=" << player.player_ready
               << ", is_lobby_owner=" << player.is_lobby_owner() << ", status='" << GDStringUtil::to_string(status)
               << "'}";
}

void LobbyPlayer::update_image(TextureRect *rect, std::string_view path) {
    if (rect == nullptr || shown_path(rect) == path) {
        return;
    }
    const String engine_path = GDStringUtil::to_string(path);
    ResourceLoader *loader = ResourceLoader::get_singleton();
    // This only polls the status. load_threaded_get is called only once the status is loaded, so
    // it does not wait. While the load is in progress the rect is left unchanged, and the next
    // refresh tries again.
    const ResourceLoader::ThreadLoadStatus status = loader->load_threaded_get_status(engine_path);
    switch (status) {
        case ResourceLoader::THREAD_LOAD_LOADED:
            rect->set_texture(loader->load_threaded_get(engine_path));
            break;
        case ResourceLoader::THREAD_LOAD_INVALID_RESOURCE:
        case ResourceLoader::THREAD_LOAD_FAILED:
            SPDLOG_ERROR("Failed to load resource: {}. Status: {}", path, EnumUtil::to_string(status));
            break;
        case ResourceLoader::THREAD_LOAD_IN_PROGRESS:
            break;
    }
}

std::string_view LobbyPlayer::get_microphone_image(MicrophoneState mic_state) {
    switch (mic_state) {
        case MIC_ACTIVE:
            return MIC_ACTIVE_IMAGE;
        case MIC_DISABLED:
            return MIC_DISABLED_IMAGE;
        case MIC_IDLE:
            // MIC_IDLE falls through to the idle picture below, which also covers any value
            // outside the listed states.
            break;
    }
    return MIC_IDLE_IMAGE;
}

std::string LobbyPlayer::get_avatar_image(std::int32_t id) {
    return fmt::format("res://images/avatars/{}.png", id);
}

void LobbyPlayer::update_images() {
    // The avatar is tried again at every refresh until it shows the picture for the current
    // character.
    show_image(avatar_image, get_avatar_image(character_id));

    if (mic_image == nullptr || output_boost_slider == nullptr) {
        return;
    }
    // A slider at 0 or below shows the disabled picture whatever the speaking state.
    const MicrophoneState shown_state = output_boost_slider->get_value() <= 0.0 ? MIC_DISABLED : microphone_state;
    const std::string path(get_microphone_image(shown_state));
    if (path != shown_path(mic_image)) {
        // While the path is still pending the request is skipped, so repeated refreshes poll the
        // same load until show_image can display it.
        request_image(path);
        show_image(mic_image, path);
    }
}

void LobbyPlayer::request_image(const std::string &path) {
    // A path that is already pending is not requested twice.
    if (requested_images.contains(path)) {
        return;
    }
    const Error error = ResourceLoader::get_singleton()->load_threaded_request(GDStringUtil::to_string(path), String(),
                                                                               false, ResourceLoader::CACHE_MODE_REUSE);
    if (error != OK) {
        SPDLOG_ERROR("Failed to request the image {}. Reason: {}", path, EnumUtil::to_string(error));
        return;
    }
    // The path is recorded only on success, so a failed request is tried again on the next call.
    requested_images.insert(path);
}

void LobbyPlayer::show_image(TextureRect *rect, const std::string &path) {
    if (rect == nullptr || shown_path(rect) == path) {
        return;
    }
    update_image(rect, path);
    if (shown_path(rect) == path) {
        // Once shown, the path leaves the pending set, so a later switch back to it makes a fresh
        // request.
        requested_images.erase(path);
    }
}
