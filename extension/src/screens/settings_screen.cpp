/*
 * Drives the voice chat settings screen: an enable switch, capture and playback device dropdowns,
 * microphone boost and playback volume sliders, a microphone tester and a playback tone test.
 * _enter_tree finds the VoiceChat node and stops its devices. _ready looks up the nested controls,
 * connects their signals, loads Settings and copies the stored values into both the controls and
 * VoiceChat. Control changes go straight to VoiceChat or the MicTester; Save copies the controls
 * into Settings, and exit, cancel and save all switch to the home scene. Each step checks its
 * nodes for null, and is_playback_testing is shared by the test button handlers and _process.
 */
#include "screens/settings_screen.h"

#include "autoload/settings.h"
#include "screens/loading_screen.h"
#include "screens/mic_tester.h"
#include "util/function_name_resolver.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"
#include "voice_chat/voice_chat.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/check_button.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/slider.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <spdlog/spdlog.h>

#include <optional>

using namespace godot;

namespace {

// Gives the registered name of a method, so _bind_methods and every connect_to call use the same
// string.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<SettingsScreen, Method>();
}

// Permission name handed to OS::request_permission.
constexpr const char *RECORD_AUDIO_PERMISSION = "RECORD_AUDIO";

// The scene's nodes, looked up level by level; under a missing parent there is nothing.
template <typename T> T *find_under(Node *parent, const char *name) {
    // Chaining these means a missing label makes every node below it null, and each later use
    // checks for that.
    return parent != nullptr ? GDUtil::find_node<T>(parent, name) : nullptr;
}

void fill_dropdown(OptionButton *dropdown, const std::vector<std::string> &names) {
    // Clearing first keeps repeated fills, such as the one after a reset, from adding duplicates.
    dropdown->clear();
    for (const std::string &name : names) {
        dropdown->add_item(GDStringUtil::to_string(name));
    }
    // An empty list gets one placeholder item, so the dropdown always has an index 0: {} gives the
    // single item DEFAULT_DEVICE_NAME, while {"A", "B"} gives A at 0 and B at 1.
    if (names.empty()) {
        dropdown->add_item(SettingsScreen::DEFAULT_DEVICE_NAME);
    }
}

// Boost and volume share one range and step.
void set_gain_range(Slider *slider) {
    slider->set_min(SettingsScreen::GAIN_MIN);
    slider->set_max(SettingsScreen::GAIN_MAX);
    slider->set_step(SettingsScreen::GAIN_STEP);
}

// One direction's fallback from the preferred device to the system default.
struct DeviceDirection {
    OptionButton *dropdown;
    Settings::Device preferred;
    std::optional<VoiceChat::Device> system_default;
    // Runtime format string filled with the preferred index and name, then the default index and
    // name.
    const char *missing_warning;
    // Runtime format string filled with DEFAULT_DEVICE_NAME.
    const char *none_warning;
};

// is_fallback is set when the system default replaced the preferred device, so the caller stores
// it.
struct Selection {
    VoiceChat::Device device;
    bool is_fallback;
};

// The device the dropdown shows: the preferred one while the list still holds it at its index,
// else the system default (logged); none when the system flags no device.
std::optional<Selection> select_device(const DeviceDirection &direction, const std::vector<std::string> &names) {
    const auto &[index, name] = direction.preferred;
    // Matching needs both index and name. With names {"Built-in", "USB"}, preferred (1, "USB") is
    // kept, while (0, "USB") falls back even though USB is listed.
    if (SettingsScreen::is_device_match(names, index, name)) {
        direction.dropdown->select(index);
        return Selection{direction.preferred, false};
    }
    if (direction.system_default.has_value()) {
        const auto &[default_index, default_name] = *direction.system_default;
        SPDLOG_WARN(fmt::runtime(direction.missing_warning), index, name, default_index, default_name);
        direction.dropdown->select(default_index);
        return Selection{*direction.system_default, true};
    }
    SPDLOG_WARN(fmt::runtime(direction.none_warning), SettingsScreen::DEFAULT_DEVICE_NAME);
    // Whatever the dropdown listed is replaced by the single placeholder item.
    fill_dropdown(direction.dropdown, {});
    return std::nullopt;
}

} // namespace

// Each handler passed to connect_to must be bound here under its resolved name, or the Callable
// has no method to call.
void SettingsScreen::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&SettingsScreen::on_exit_clicked>()), &SettingsScreen::on_exit_clicked);
    ClassDB::bind_method(D_METHOD(bound_name<&SettingsScreen::on_save_clicked>()), &SettingsScreen::on_save_clicked);
    ClassDB::bind_method(D_METHOD(bound_name<&SettingsScreen::on_enabled_button_toggled>()),
                         &SettingsScreen::on_enabled_button_toggled);
    ClassDB::bind_method(D_METHOD(bound_name<&SettingsScreen::on_capture_device_selected>()),
                         &SettingsScreen::on_capture_device_selected);
    ClassDB::bind_method(D_METHOD(bound_name<&SettingsScreen::on_playback_device_selected>()),
                         &SettingsScreen::on_playback_device_selected);
    ClassDB::bind_method(D_METHOD(bound_name<&SettingsScreen::on_reset_to_default_clicked>()),
                         &SettingsScreen::on_reset_to_default_clicked);
    ClassDB::bind_method(D_METHOD(bound_name<&SettingsScreen::on_mic_boost_slider_changed>()),
                         &SettingsScreen::on_mic_boost_slider_changed);
    ClassDB::bind_method(D_METHOD(bound_name<&SettingsScreen::on_playback_test_clicked>()),
                         &SettingsScreen::on_playback_test_clicked);
    ClassDB::bind_method(D_METHOD(bound_name<&SettingsScreen::on_playback_volume_slider_changed>()),
                         &SettingsScreen::on_playback_volume_slider_changed);
    ClassDB::bind_method(D_METHOD(bound_name<&SettingsScreen::on_mic_test_started>()),
                         &SettingsScreen::on_mic_test_started);
}

void SettingsScreen::_enter_tree() {
    // In the editor the scene is only displayed, so no audio device or scene loading is touched.
    if (GDUtil::is_editor_mode()) {
        return;
    }
    // Found here because _enter_tree runs before _ready, which already uses voice_chat.
    voice_chat = GDUtil::find_node<VoiceChat>(this, VoiceChat::NODE_PATH);
    if (voice_chat != nullptr) {
        // The microphone test needs the microphone switch on; the lobby sets its own.
        voice_chat->stop_all_devices()->set_process_capture_data(true);
    }
    // Preloading here is paired with the unload in _exit_tree.
    LoadingScreen::preload(NEXT_SCENES);
}

void SettingsScreen::_exit_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    if (voice_chat != nullptr) {
        // Stops any tester or playback test still running when the screen goes away.
        voice_chat->stop_all_devices();
    }
    LoadingScreen::unload(NEXT_SCENES);
}

void SettingsScreen::_ready() {
    const bool in_game = !GDUtil::is_editor_mode();
    error_label = GDUtil::find_node<Label>(this, ERROR_LABEL_NAME);
    if (in_game) {
        settings = GDUtil::find_node<Settings>(this, Settings::NODE_PATH);
        // A failed load only shows an error; the pointer is kept and later steps still use it.
        if (settings == nullptr || !settings->load_settings()) {
            show_error(LOAD_FAILED_TEXT);
        }
    }

    // Controls sit under labels, so each one is found under its parent; connect_to skips any that
    // is null.
    auto *voice_chat_label = find_under<Label>(this, VOICE_CHAT_LABEL_NAME);
    enabled_button = find_under<CheckButton>(voice_chat_label, ENABLED_BUTTON_NAME);
    connect_to(enabled_button, "toggled", bound_name<&SettingsScreen::on_enabled_button_toggled>());
    auto *capture_devices_label = find_under<Label>(voice_chat_label, CAPTURE_DEVICES_LABEL_NAME);
    capture_devices_dropdown = find_under<OptionButton>(capture_devices_label, CAPTURE_DEVICES_DROPDOWN_NAME);
    connect_to(capture_devices_dropdown, "item_selected", bound_name<&SettingsScreen::on_capture_device_selected>());
    mic_tester = find_under<MicTester>(capture_devices_label, MIC_TESTER_NAME);
    connect_to(mic_tester, MicTester::SIGNAL_MIC_TEST_STARTED, bound_name<&SettingsScreen::on_mic_test_started>());
    auto *playback_devices_label = find_under<Label>(voice_chat_label, PLAYBACK_DEVICES_LABEL_NAME);
    playback_devices_dropdown = find_under<OptionButton>(playback_devices_label, PLAYBACK_DEVICES_DROPDOWN_NAME);
    connect_to(playback_devices_dropdown, "item_selected", bound_name<&SettingsScreen::on_playback_device_selected>());
    mic_boost_slider =
        find_under<Slider>(find_under<Label>(capture_devices_label, BOOST_LABEL_NAME), MIC_BOOST_SLIDER_NAME);
    volume_slider =
        find_under<Slider>(find_under<Label>(playback_devices_label, VOLUME_LABEL_NAME), VOLUME_SLIDER_NAME);
    exit_button = find_under<Button>(this, EXIT_BUTTON_NAME);
    save_button = find_under<Button>(this, SAVE_BUTTON_NAME);
    reset_button = find_under<Button>(this, RESET_BUTTON_NAME);
    playback_test_button = find_under<Button>(playback_devices_label, PLAYBACK_TEST_BUTTON_NAME);
    playback_activity_rect = find_under<ColorRect>(playback_test_button, PLAYBACK_ACTIVITY_RECT_NAME);

    // Each slider passes its value on at once.
    if (mic_boost_slider != nullptr) {
        set_gain_range(mic_boost_slider);
        connect_to(mic_boost_slider, "value_changed", bound_name<&SettingsScreen::on_mic_boost_slider_changed>());
        // Called once by hand so VoiceChat starts with the slider's scene value even before any
        // change.
        on_mic_boost_slider_changed(static_cast<float>(mic_boost_slider->get_value()));
    }
    if (volume_slider != nullptr) {
        set_gain_range(volume_slider);
        connect_to(volume_slider, "value_changed", bound_name<&SettingsScreen::on_playback_volume_slider_changed>());
        on_playback_volume_slider_changed(static_cast<float>(volume_slider->get_value()));
    }

    if (in_game) {
        // The device lists must be fetched before the controls are filled; if that fails, the
        // controls keep their scene values and an error shows.
        if (voice_chat != nullptr && voice_chat->update_device_info()) {
            // The sliders and switch are already connected, so the values set here also run their
            // handlers.
            update_control_nodes_from_config();
        } else {
            show_error(VOICE_CHAT_FAILED_TEXT);
        }
    }

    connect_to(exit_button, "pressed", bound_name<&SettingsScreen::on_exit_clicked>());
    connect_to(save_button, "pressed", bound_name<&SettingsScreen::on_save_clicked>());
    connect_to(reset_button, "pressed", bound_name<&SettingsScreen::on_reset_to_default_clicked>());
    connect_to(playback_test_button, "pressed", bound_name<&SettingsScreen::on_playback_test_clicked>());
    // Processing drives the activity rectangle, and input catches the cancel action.
    set_process(true);
    set_process_input(true);
    set_physics_process(false);
}

void SettingsScreen::_process(double) {
    if (GDUtil::is_editor_mode() || playback_activity_rect == nullptr) {
        return;
    }
    // The rectangle shows the playback level during the tone test or while the tester plays back;
    // otherwise it shows level 0.
    const bool playing = is_playback_testing || (mic_tester != nullptr && mic_tester->is_playing());
    const float level = playing && voice_chat != nullptr ? voice_chat->get_average_playback_activity_level() : 0.0F;
    MicTester::update_device_activity_rect(level, playback_activity_rect);
}

void SettingsScreen::_input(const Ref<InputEvent> &event) {
    // Cancel leaves without saving, as Exit does; echoed presses are ignored.
    if (event.is_valid() && event->is_action_pressed(CANCEL_ACTION, false)) {
        on_exit_clicked();
    }
}

void SettingsScreen::on_exit_clicked() {
    leave_to_home();
}

void SettingsScreen::on_save_clicked() {
    // A missing service node skips only the steps that need it; the screen still goes home.
    if (settings != nullptr) {
        save_controls();
    }
    leave_to_home();
}

void SettingsScreen::save_controls() {
    // Needs settings to be non-null, which on_save_clicked checks. A missing switch saves voice
    // chat as off.
    settings->set_voice_chat_enabled(enabled_button != nullptr && enabled_button->is_pressed());
    if (voice_chat != nullptr) {
        // A missing dropdown gives -1, which get_or_default maps to DEFAULT_DEVICE_NAME, so (-1,
        // default name) is stored.
        const int capture = capture_devices_dropdown != nullptr ? capture_devices_dropdown->get_selected() : -1;
        const int playback = playback_devices_dropdown != nullptr ? playback_devices_dropdown->get_selected() : -1;
        // When the list was empty the dropdown holds only the placeholder at 0, so
        // get_or_default(names, 0) also stores DEFAULT_DEVICE_NAME. The boost is read back from
        // VoiceChat, which the slider handler keeps current.
        settings->set_preferred_capture_device(capture, get_or_default(voice_chat->get_capture_device_names(), capture))
            ->set_preferred_playback_device(playback,
                                            get_or_default(voice_chat->get_playback_device_names(), playback))
            ->set_microphone_boost(voice_chat->get_mic_boost());
    } else if (mic_boost_slider != nullptr) {
        // Without the voice chat the dropdowns list no device, so the stored ones stay; the boost
        // is the one the slider shows.
        settings->set_microphone_boost(mic_boost_slider->get_value());
    }
    if (volume_slider != nullptr) {
        settings->set_playback_amplification(volume_slider->get_value());
    }
    // Writes everything out once, after all the values are set.
    settings->save_settings();
}

void SettingsScreen::on_enabled_button_toggled(bool on) {
    // Switching off takes effect when saved.
    if (on) {
        // Switching on asks for the microphone permission at once, before any save.
        android_request_record_audio_permission();
    }
}

void SettingsScreen::on_capture_device_selected(int index) {
    if (mic_tester != nullptr) {
        // The tester uses the new device straight away; Settings only changes on Save.
        mic_tester->set_capture_device_index(index);
    }
}

void SettingsScreen::on_playback_device_selected(int index) {
    // A running playback test keeps its device.
    if (mic_tester != nullptr) {
        mic_tester->set_playback_device_index(index);
    }
}

void SettingsScreen::on_reset_to_default_clicked() {
    // Needs both nodes; without them the click does nothing.
    if (settings == nullptr || voice_chat == nullptr) {
        return;
    }
    // The order is: clear the stored values, stop the tester and the tone test, stop every device
    // and clear VoiceChat, then refill the controls.
    settings->clear_settings();
    if (mic_tester != nullptr) {
        mic_tester->stop();
    }
    show_playback_test_stopped();
    voice_chat->stop_playback_device()->reset_activity_levels();
    voice_chat->stop_all_devices()->clear();
    // The device fallback then stores the default devices and saves, the cleared values with them.
    update_control_nodes_from_config();
    // The error label follows whether VoiceChat is still initialised after the clear.
    if (voice_chat->is_initialised()) {
        hide_error();
    } else {
        show_error(VOICE_CHAT_FAILED_TEXT);
    }
}

void SettingsScreen::on_mic_boost_slider_changed(float value) {
    if (voice_chat != nullptr) {
        voice_chat->set_mic_boost(value);
    }
}

void SettingsScreen::on_playback_test_clicked() {
    if (voice_chat == nullptr) {
        return;
    }
    // The same button starts and stops: a second click while testing stops the test.
    if (is_playback_testing) {
        stop_playback_test();
        return;
    }
    voice_chat->set_audio_process_mode(AudioProcessManager::PLAYBACK_LOCAL);
    start_playback_test();
}

void SettingsScreen::on_playback_volume_slider_changed(float value) {
    if (voice_chat != nullptr) {
        voice_chat->set_playback_amplification(value);
    }
}

void SettingsScreen::on_mic_test_started() {
    // The mic test and the tone test exclude each other: a starting mic test stops the tone, and
    // start_playback_test stops the tester.
    if (voice_chat != nullptr) {
        voice_chat->stop_playback_device();
    }
    stop_playback_test();
}

void SettingsScreen::update_control_nodes_from_config() {
    // Both are needed; without them the controls keep their current values.
    if (settings == nullptr || voice_chat == nullptr) {
        return;
    }
    if (enabled_button != nullptr) {
        // Raises "toggled" as a click would: switching on asks for the microphone permission.
        enabled_button->set_pressed(settings->is_voice_chat_enabled());
    }
    const double boost = settings->get_microphone_boost();
    const double amplification = settings->get_playback_amplification();
    if (mic_boost_slider != nullptr) {
        // set_value emits value_changed when the value differs, so the connected handlers update
        // VoiceChat too; the direct call below covers missing sliders and unchanged values.
        mic_boost_slider->set_value(boost);
    }
    if (volume_slider != nullptr) {
        volume_slider->set_value(amplification);
    }
    voice_chat->set_mic_boost(boost).set_playback_amplification(amplification);
    // Devices are chosen last, after the stored gains have been applied.
    populate_and_select_device_dropdowns();
}

void SettingsScreen::populate_and_select_device_dropdowns() {
    if (capture_devices_dropdown == nullptr || playback_devices_dropdown == nullptr || voice_chat == nullptr) {
        return;
    }
    const std::vector<std::string> &capture_names = voice_chat->get_capture_device_names();
    const std::vector<std::string> &playback_names = voice_chat->get_playback_device_names();
    // Both lists are filled before either selection, since select_device selects an index in the
    // filled list.
    fill_dropdown(capture_devices_dropdown, capture_names);
    fill_dropdown(playback_devices_dropdown, playback_names);
    select_capture_devices_or_save_defaults(capture_names);
    select_playback_devices_or_save_defaults(playback_names);
}

void SettingsScreen::select_capture_devices_or_save_defaults(const std::vector<std::string> &names) {
    const std::optional<Selection> selected = select_device(
        {capture_devices_dropdown, settings->get_preferred_capture_device(), voice_chat->get_default_capture_device(),
         "Preferred capture device of index {} and name {} not found. Using default device index {} and name {}",
         "No capture devices found. Using default device name: {}"},
        names);
    // When no device is found, nothing is stored and the tester keeps its device.
    if (!selected.has_value()) {
        return;
    }
    const auto &[index, device_name] = selected->device;
    if (mic_tester != nullptr) {
        mic_tester->set_capture_device_index(index);
    }
    // A fallback is saved at once, not only on Save, so the stored preference names a listed
    // device.
    if (selected->is_fallback) {
        settings->set_preferred_capture_device(index, device_name)->save_settings();
    }
}

void SettingsScreen::select_playback_devices_or_save_defaults(const std::vector<std::string> &names) {
    const std::optional<Selection> selected = select_device(
        {playback_devices_dropdown, settings->get_preferred_playback_device(),
         voice_chat->get_default_playback_device(),
         "Preferred playback device of index {} and name {} not found. Using default device index {} and name {}",
         "No playback devices found. Using default device name: {}"},
        names);
    if (!selected.has_value()) {
        return;
    }
    const auto &[index, device_name] = selected->device;
    if (mic_tester != nullptr) {
        mic_tester->set_playback_device_index(index);
    }
    // Same fallback save as for capture.
    if (selected->is_fallback) {
        settings->set_preferred_playback_device(index, device_name)->save_settings();
    }
}

bool SettingsScreen::android_request_record_audio_permission() {
    if (voice_chat == nullptr) {
        return false;
    }
    // Permission already granted: there is nothing to ask, and the audio context is kept.
    if (voice_chat->has_record_audio_permission()) {
        return true;
    }
    // A refused request shows the permission error and leaves VoiceChat as it is.
    if (!OS::get_singleton()->request_permission(RECORD_AUDIO_PERMISSION)) {
        show_error(PERMISSION_REFUSED_TEXT);
        return false;
    }
    hide_error();
    // The audio context was made without the microphone: make it again.
    voice_chat->set_has_record_audio_permission(true)->stop_all_devices()->clear().reset_activity_levels();
    // Returns whether VoiceChat came back up with the microphone.
    return voice_chat->reinitialise();
}

void SettingsScreen::start_playback_test() {
    // The flag is set first so _process starts showing the level and a second click stops the
    // test.
    is_playback_testing = true;
    if (playback_test_button != nullptr) {
        playback_test_button->set_text(PLAYBACK_STOP_TEXT);
    }
    if (mic_tester != nullptr) {
        // Stopping the tester keeps it from playing back alongside the tone.
        mic_tester->stop();
    }
    // The tone runs through the capture path into the loopback voice, so boost and volume apply.
    voice_chat->set_is_using_wave_form(true)->clear();
    // Gives -1 when the dropdown is missing; start_playback_device receives it as is.
    const int playback = playback_devices_dropdown != nullptr ? playback_devices_dropdown->get_selected() : -1;
    if (voice_chat->start_playback_device(playback)) {
        hide_error();
        return;
    }
    // A failed start undoes the flag and the button text and stops the device before showing the
    // error.
    show_playback_test_stopped();
    voice_chat->stop_playback_device()->reset_activity_levels();
    show_error(PLAYBACK_FAILED_TEXT);
}

void SettingsScreen::stop_playback_test() {
    show_playback_test_stopped();
    if (voice_chat != nullptr) {
        // The tone stays on until the next stop_all_devices.
        voice_chat->stop_playback_device()->reset_activity_levels();
    }
}

bool SettingsScreen::is_device_match(const std::vector<std::string> &names, int index, const std::string &name) {
    // The bounds check runs before indexing, so a stored -1, or an index past a shorter list,
    // never matches. With names {"A", "B"}, (1, "B") matches, while (2, "B") and (1, "A") do not.
    return index >= 0 && static_cast<std::size_t>(index) < names.size() &&
           names[static_cast<std::size_t>(index)] == name;
}

std::string SettingsScreen::get_or_default(const std::vector<std::string> &names, int index) {
    // With names {"A"}, index 0 gives "A", and index -1 or 1 gives DEFAULT_DEVICE_NAME.
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) {
        return DEFAULT_DEVICE_NAME;
    }
    return names[static_cast<std::size_t>(index)];
}

void SettingsScreen::connect_to(Object *source, const char *signal, const char *method) {
    // A null source is skipped, so a missing control leaves its signal unconnected instead of
    // failing.
    if (source != nullptr) {
        GDUtil::connect(source, signal, Callable(this, method), 0);
    }
}

void SettingsScreen::show_error(const char *text) {
    // Both show_error and hide_error do nothing when the label is missing.
    if (error_label != nullptr) {
        error_label->set_text(text);
        error_label->show();
    }
}

void SettingsScreen::hide_error() {
    if (error_label != nullptr) {
        error_label->hide();
    }
}

// Only resets the flag and the button text; the callers stop the device.
void SettingsScreen::show_playback_test_stopped() {
    is_playback_testing = false;
    if (playback_test_button != nullptr) {
        playback_test_button->set_text(PLAYBACK_TEST_TEXT);
    }
}

void SettingsScreen::leave_to_home() {
    // Used by Exit, Save and cancel alike.
    LoadingScreen::switch_scene(screen_scenes::HOME, get_tree());
}
