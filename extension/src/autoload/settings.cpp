/*
 * Keeps voice-chat preferences in a Godot ConfigFile held in memory, all under one section. The
 * constructor loads the file from SAVE_LOCATION. Getters read a key and fall back to a default,
 * while setters change only the in-memory copy until save_settings writes the whole file back.
 * clear_settings likewise empties memory only. A device is stored as two keys, an index and a
 * name, which are written and read together.
 */
#include "autoload/settings.h"

#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/core/memory.hpp>
#include <spdlog/spdlog.h>

#include "util/enum_util.h"
#include "util/gd_string_util.h"

using namespace godot;

namespace {

constexpr const char *SECTION = "voice_chat";
constexpr const char *KEY_ENABLED = "enabled";
constexpr const char *KEY_CAPTURE_DEVICE_INDEX = "preferred_capture_device_index";
constexpr const char *KEY_CAPTURE_DEVICE = "preferred_capture_device";
constexpr const char *KEY_PLAYBACK_DEVICE_INDEX = "preferred_playback_device_index";
constexpr const char *KEY_PLAYBACK_DEVICE = "preferred_playback_device";
constexpr const char *KEY_MICROPHONE_BOOST = "microphone_boost";
constexpr const char *KEY_PLAYBACK_AMPLIFICATION = "playback_amplification";

// These defaults apply whenever a key is missing; for example, with no file, voice chat reads as
// off, both devices as index 0, and both gains as 1.0.
constexpr bool DEFAULT_ENABLED = false;
constexpr std::int32_t DEFAULT_DEVICE_INDEX = 0;
constexpr double DEFAULT_GAIN = 1.0;

} // namespace

void Settings::_bind_methods() {}

// The ConfigFile is allocated with memnew and freed with memdelete in the destructor; a failed
// load is only logged, so construction still succeeds.
Settings::Settings() : config_file(memnew(ConfigFile)) {
    load_settings();
}

Settings::~Settings() {
    memdelete(config_file);
}

void Settings::_ready() {
    set_process(false);
    set_process_input(false);
    set_physics_process(false);
}

void Settings::_enter_tree() {}

void Settings::_exit_tree() {}

bool Settings::load_settings() {
    if (!FileAccess::file_exists(SAVE_LOCATION)) {
        // A missing file counts as success. Nothing is written here; the file first appears when
        // save_settings succeeds.
        SPDLOG_WARN("No settings file found at {}. Creating a new one.", SAVE_LOCATION);
        return true;
    }
    const Error error = config_file->load(SAVE_LOCATION);
    if (error != OK) {
        SPDLOG_ERROR("Failed to load settings from {}. Reason: {}", SAVE_LOCATION, EnumUtil::to_string(error));
        return false;
    }
    const PackedStringArray sections = config_file->get_sections();
    // Counts keys in every section, not only voice_chat; for example, 3 keys in one section and 2
    // in another log a count of 5.
    std::int64_t settings_count = 0;
    for (const String &section : sections) {
        settings_count += config_file->get_section_keys(section).size();
    }
    SPDLOG_INFO("Successfully loaded settings from {}. Sections count: {}, Settings count: {}", SAVE_LOCATION,
                sections.size(), settings_count);
    return true;
}

bool Settings::save_settings() {
    // Writes every section held in memory to SAVE_LOCATION, so unsaved changes from the setters or
    // clear_settings reach disk only here.
    const Error error = config_file->save(SAVE_LOCATION);
    if (error != OK) {
        SPDLOG_ERROR("Failed to save settings to {}. Reason: {}", SAVE_LOCATION, EnumUtil::to_string(error));
        return false;
    }
    SPDLOG_INFO("Successfully saved settings to: {}", SAVE_LOCATION);
    return true;
}

Settings *Settings::clear_settings() {
    config_file->clear();
    return this;
}

bool Settings::is_voice_chat_enabled() const {
    // The stored Variant is converted to bool; when the key is missing, the default false is
    // returned.
    return static_cast<bool>(get_value(KEY_ENABLED, DEFAULT_ENABLED));
}

Settings *Settings::set_voice_chat_enabled(bool enabled) {
    set_value(KEY_ENABLED, enabled);
    return this;
}

Settings::Device Settings::get_preferred_capture_device() const {
    return get_device(KEY_CAPTURE_DEVICE_INDEX, KEY_CAPTURE_DEVICE);
}

Settings *Settings::set_preferred_capture_device(std::int32_t index, const std::string &device_name) {
    set_device(KEY_CAPTURE_DEVICE_INDEX, KEY_CAPTURE_DEVICE, index, device_name);
    return this;
}

Settings::Device Settings::get_preferred_playback_device() const {
    return get_device(KEY_PLAYBACK_DEVICE_INDEX, KEY_PLAYBACK_DEVICE);
}

Settings *Settings::set_preferred_playback_device(std::int32_t index, const std::string &device_name) {
    set_device(KEY_PLAYBACK_DEVICE_INDEX, KEY_PLAYBACK_DEVICE, index, device_name);
    return this;
}

double Settings::get_microphone_boost() const {
    return static_cast<double>(get_value(KEY_MICROPHONE_BOOST, DEFAULT_GAIN));
}

Settings *Settings::set_microphone_boost(double boost) {
    set_value(KEY_MICROPHONE_BOOST, boost);
    return this;
}

double Settings::get_playback_amplification() const {
    return static_cast<double>(get_value(KEY_PLAYBACK_AMPLIFICATION, DEFAULT_GAIN));
}

Settings *Settings::set_playback_amplification(double amplification) {
    set_value(KEY_PLAYBACK_AMPLIFICATION, amplification);
    return this;
}

Variant Settings::get_value(const char *key, const Variant &default_value) const {
    // Every key this class uses lives in the single SECTION.
    return config_file->get_value(SECTION, key, default_value);
}

void Settings::set_value(const char *key, const Variant &value) {
    config_file->set_value(SECTION, key, value);
}

Settings::Device Settings::get_device(const char *index_key, const char *name_key) const {
    // A missing index reads as 0 and a missing name as an empty string, which is converted to
    // std::string for the returned Device.
    const auto index = static_cast<std::int32_t>(get_value(index_key, DEFAULT_DEVICE_INDEX));
    const auto device_name = static_cast<String>(get_value(name_key, String()));
    return {index, GDStringUtil::to_string(device_name)};
}

void Settings::set_device(const char *index_key, const char *name_key, std::int32_t index,
                          const std::string &device_name) {
    // Both keys are written on each call, so the stored index and name come from the same call.
    set_value(index_key, index);
    set_value(name_key, GDStringUtil::to_string(device_name));
}
