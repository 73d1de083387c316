#pragma once

#include <godot_cpp/classes/node.hpp>

#include <cstdint>
#include <string>
#include <utility>

namespace godot {
class ConfigFile;
}

// The player's voice chat settings ("/root/Settings"), kept in an engine ConfigFile and in the
// per-user settings file. Setters change memory only and chain; save_settings writes the file.
// A key absent from memory reads as its default, so defaults never land in the file unasked.
class Settings : public godot::Node {
    GDCLASS(Settings, godot::Node)

public:
    static constexpr const char *NODE_PATH = "/root/Settings";
    static constexpr const char *SAVE_LOCATION = "user://settings.cfg";

    using Device = std::pair<std::int32_t, std::string>;

    Settings();
    ~Settings() override;
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    void _ready() override;
    void _enter_tree() override;
    void _exit_tree() override;

    // True when the file was read, or when there is none yet (first start).
    bool load_settings();
    bool save_settings();
    // Memory only; the file keeps its content until the next save.
    Settings *clear_settings();

    [[nodiscard]] bool is_voice_chat_enabled() const;
    Settings *set_voice_chat_enabled(bool enabled);

    [[nodiscard]] Device get_preferred_capture_device() const;
    Settings *set_preferred_capture_device(std::int32_t index, const std::string &device_name);
    [[nodiscard]] Device get_preferred_playback_device() const;
    Settings *set_preferred_playback_device(std::int32_t index, const std::string &device_name);

    [[nodiscard]] double get_microphone_boost() const;
    Settings *set_microphone_boost(double boost);
    [[nodiscard]] double get_playback_amplification() const;
    Settings *set_playback_amplification(double amplification);

protected:
    static void _bind_methods();

private:
    [[nodiscard]] godot::Variant get_value(const char *key, const godot::Variant &default_value) const;
    void set_value(const char *key, const godot::Variant &value);
    [[nodiscard]] Device get_device(const char *index_key, const char *name_key) const;
    void set_device(const char *index_key, const char *name_key, std::int32_t index, const std::string &device_name);

    // Created with the node, owned and destroyed by it alone.
    godot::ConfigFile *config_file = nullptr;
};
