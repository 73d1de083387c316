#pragma once

#include "screens/screen_scenes.h"

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input_event.hpp>

#include <array>
#include <string>
#include <vector>

namespace godot {
class Button;
class CheckButton;
class ColorRect;
class Label;
class OptionButton;
class Slider;
} // namespace godot

class MicTester;
class Settings;
class VoiceChat;

// The voice chat settings: on or off, capture and playback device, microphone boost and playback
// volume, the microphone test and a playback test with the voice chat's test tone. Boost and
// volume act on the voice chat at once; only the save button writes the settings file (and the
// fallback to the default device when a preferred one is gone). Save, exit and "ui_cancel" lead
// home.
class SettingsScreen : public godot::Control {
    GDCLASS(SettingsScreen, godot::Control)

public:
    // Requested on entering the tree, released on leaving it.
    static constexpr std::array<const char *, 1> NEXT_SCENES{screen_scenes::HOME};

    // Shown and saved when there is no device to name.
    static constexpr const char *DEFAULT_DEVICE_NAME = "Default";

    static constexpr const char *ERROR_LABEL_NAME = "ErrorLabel";
    static constexpr const char *EXIT_BUTTON_NAME = "ExitButton";
    static constexpr const char *SAVE_BUTTON_NAME = "SaveButton";
    static constexpr const char *RESET_BUTTON_NAME = "ResetButton";
    static constexpr const char *VOICE_CHAT_LABEL_NAME = "VoiceChatLabel";
    // Under VOICE_CHAT_LABEL_NAME.
    static constexpr const char *ENABLED_BUTTON_NAME = "EnabledButton";
    static constexpr const char *CAPTURE_DEVICES_LABEL_NAME = "CaptureDevicesLabel";
    static constexpr const char *PLAYBACK_DEVICES_LABEL_NAME = "PlaybackDevicesLabel";
    // Under CAPTURE_DEVICES_LABEL_NAME.
    static constexpr const char *CAPTURE_DEVICES_DROPDOWN_NAME = "CaptureDevicesDropdown";
    static constexpr const char *MIC_TESTER_NAME = "MicTester";
    static constexpr const char *BOOST_LABEL_NAME = "BoostLabel";
    // Under BOOST_LABEL_NAME.
    static constexpr const char *MIC_BOOST_SLIDER_NAME = "MicBoostSlider";
    // Under PLAYBACK_DEVICES_LABEL_NAME.
    static constexpr const char *PLAYBACK_DEVICES_DROPDOWN_NAME = "PlaybackDevicesDropdown";
    static constexpr const char *VOLUME_LABEL_NAME = "VolumeLabel";
    static constexpr const char *PLAYBACK_TEST_BUTTON_NAME = "PlaybackTestButton";
    // Under VOLUME_LABEL_NAME.
    static constexpr const char *VOLUME_SLIDER_NAME = "VolumeSlider";
    // Under PLAYBACK_TEST_BUTTON_NAME.
    static constexpr const char *PLAYBACK_ACTIVITY_RECT_NAME = "PlaybackActivityRect";

    static constexpr const char *LOAD_FAILED_TEXT = "Failed to load settings";
    static constexpr const char *VOICE_CHAT_FAILED_TEXT = "Failed to initialise voice chat";
    static constexpr const char *PERMISSION_REFUSED_TEXT =
        "Please grant the microphone permission to use the voice chat feature";
    static constexpr const char *PLAYBACK_FAILED_TEXT = "Failed to start playback device";
    static constexpr const char *PLAYBACK_TEST_TEXT = "Test";
    static constexpr const char *PLAYBACK_STOP_TEXT = "Stop";

    static constexpr double GAIN_MIN = 0.0;
    static constexpr double GAIN_MAX = 2.5;
    static constexpr double GAIN_STEP = 0.5;

    static constexpr const char *CANCEL_ACTION = "ui_cancel";

    void _enter_tree() override;
    void _exit_tree() override;
    void _ready() override;
    void _process(double delta) override;
    void _input(const godot::Ref<godot::InputEvent> &event) override;

    void on_exit_clicked();
    void on_save_clicked();
    void on_enabled_button_toggled(bool on);
    void on_capture_device_selected(int index);
    void on_playback_device_selected(int index);
    void on_reset_to_default_clicked();
    void on_mic_boost_slider_changed(float value);
    void on_playback_test_clicked();
    void on_playback_volume_slider_changed(float value);
    void on_mic_test_started();

    void update_control_nodes_from_config();
    void populate_and_select_device_dropdowns();
    // The preferred device when the list still holds it at its index, else the system default,
    // stored and saved in its place.
    void select_capture_devices_or_save_defaults(const std::vector<std::string> &names);
    void select_playback_devices_or_save_defaults(const std::vector<std::string> &names);
    bool android_request_record_audio_permission();
    void start_playback_test();
    void stop_playback_test();

    // The index lies within the names and names exactly `name` there.
    static bool is_device_match(const std::vector<std::string> &names, int index, const std::string &name);
    // The name at the index, or DEFAULT_DEVICE_NAME when there is none there.
    static std::string get_or_default(const std::vector<std::string> &names, int index);

protected:
    static void _bind_methods();

private:
    // A found node's signal to one of this screen's bound methods.
    void connect_to(godot::Object *source, const char *signal, const char *method);
    void show_error(const char *text);
    void hide_error();
    void show_playback_test_stopped();
    void leave_to_home();
    // The controls' values into the settings, in the settings' order, then the file written.
    void save_controls();

    Settings *settings = nullptr;
    VoiceChat *voice_chat = nullptr;
    godot::CheckButton *enabled_button = nullptr;
    godot::Button *exit_button = nullptr;
    godot::Button *save_button = nullptr;
    godot::Button *reset_button = nullptr;
    godot::OptionButton *capture_devices_dropdown = nullptr;
    MicTester *mic_tester = nullptr;
    godot::OptionButton *playback_devices_dropdown = nullptr;
    godot::ColorRect *playback_activity_rect = nullptr;
    godot::Slider *mic_boost_slider = nullptr;
    godot::Button *playback_test_button = nullptr;
    godot::Slider *volume_slider = nullptr;
    godot::Label *error_label = nullptr;
    bool is_playback_testing = false;
};
