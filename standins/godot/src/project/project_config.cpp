/*
 * Reads a project settings text into a ProjectConfig. load opens project.godot in the given
 * directory and puts the file path in front of errors, and parse takes the name and main scene,
 * the starred autoloads, the input actions, the viewport size and the physics settings from their
 * sections. A missing section or key gives an empty string, an empty list, nullopt or the field's
 * existing default, so only text that fails to parse is rejected. Most of the lookup helpers
 * accept a null section.
 */
#include <engine_text/text_file.hpp>

#include <godot_standin/project.hpp>

#include <text_format/parser.hpp>
#include <text_format/writer.hpp>

namespace godot::standin {

namespace {

// Autoload values starting with this are singletons; the marker is cut off to leave the script or
// scene path.
constexpr std::string_view singleton_marker = "*";

void fail(std::string *r_error, std::string p_message) {
	if (r_error != nullptr) {
		*r_error = std::move(p_message);
	}
}

// Gives an empty string both when the section is absent and when the key is missing or not a
// string.
std::string string_entry(const text::Section *p_section, std::string_view p_key) {
	if (p_section == nullptr) {
		return {};
	}
	const std::string *value = p_section->get<std::string>(p_key);
	return value != nullptr ? *value : std::string();
}

// Unlike the other helpers this one dereferences the section, so it is only called once the
// display section is known to exist.
std::optional<int64_t> integer_entry(const text::Section *p_section, std::string_view p_key) {
	const std::int64_t *value = p_section->get<std::int64_t>(p_key);
	return value != nullptr ? std::optional<int64_t>(*value) : std::nullopt;
}

std::vector<AutoloadEntry> read_autoloads(const text::Section *p_section) {
	std::vector<AutoloadEntry> autoloads;
	if (p_section == nullptr) {
		return autoloads;
	}
	for (const text::Entry &entry : p_section->entries) {
		const std::string *value = entry.value.get_if<std::string>();
		if (value == nullptr || !value->starts_with(singleton_marker)) {
			continue;
		}
		autoloads.push_back({ entry.key, value->substr(singleton_marker.size()) });
	}
	return autoloads;
}

// Linear search that returns the first entry whose key is a string equal to p_key; keys of any
// other type are passed over.
const text::Value *dictionary_value(const text::DictionaryValue &p_dictionary, std::string_view p_key) {
	for (const text::DictionaryEntry &entry : p_dictionary.entries) {
		const std::string *key = entry.key.get_if<std::string>();
		if (key != nullptr && *key == p_key) {
			return &entry.value;
		}
	}
	return nullptr;
}

// Each key becomes an action even when its value is not a dictionary; a deadzone that is not a
// real number keeps the default, and events are written back out as text rather than decoded.
std::vector<InputActionEntry> read_input_actions(const text::Section *p_section) {
	std::vector<InputActionEntry> actions;
	if (p_section == nullptr) {
		return actions;
	}
	for (const text::Entry &entry : p_section->entries) {
		InputActionEntry action;
		action.name = entry.key;
		if (const auto *dictionary = entry.value.get_if<text::DictionaryValue>()) {
			if (const text::Value *deadzone = dictionary_value(*dictionary, "deadzone")) {
				action.deadzone = deadzone->as_real().value_or(action.deadzone);
			}
			if (const text::Value *events = dictionary_value(*dictionary, "events")) {
				action.events_text = text::write_value(*events);
			}
		}
		actions.push_back(std::move(action));
	}
	return actions;
}

// Returns as_real of the first entry with a matching key, so a key that is present but not numeric
// gives whatever as_real gives and later duplicates are not consulted.
std::optional<double> real_entry(const text::Section *p_section, std::string_view p_key) {
	if (p_section == nullptr) {
		return std::nullopt;
	}
	for (const text::Entry &entry : p_section->entries) {
		if (entry.key == p_key) {
			return entry.value.as_real();
		}
	}
	return std::nullopt;
}

} // namespace

std::optional<ProjectConfig> ProjectConfig::parse(std::string_view p_text, std::string *r_error) {
	const auto parsed = text::parse_document(p_text);
	if (!parsed) {
		fail(r_error, parsed.error().describe());
		return std::nullopt;
	}
	const text::Document &document = parsed.value();
	ProjectConfig config;
	const text::Section *application = document.find_section("application");
	config.name = string_entry(application, "config/name");
	config.main_scene = string_entry(application, "run/main_scene");
	config.autoloads = read_autoloads(document.find_section("autoload"));
	config.input_actions = read_input_actions(document.find_section("input"));
	// The width and height keep their defaults when absent; integer_entry is used only inside this
	// block because it needs a section.
	if (const text::Section *display = document.find_section("display")) {
		config.viewport_width = integer_entry(display, "window/size/viewport_width").value_or(config.viewport_width);
		config.viewport_height = integer_entry(display, "window/size/viewport_height").value_or(config.viewport_height);
	}
	const text::Section *physics = document.find_section("physics");
	// Tick counts below 1 are ignored and fractions are cut off, so 59.9 gives 59 ticks.
	if (const std::optional<double> ticks = real_entry(physics, "common/physics_ticks_per_second"); ticks && *ticks >= 1) {
		config.physics_ticks_per_second = static_cast<int32_t>(*ticks);
	}
	// Stays nullopt when the key is absent, so callers can tell "not set" from any gravity value.
	config.default_gravity = real_entry(physics, "3d/default_gravity");
	return config;
}

std::optional<ProjectConfig> ProjectConfig::load(const std::filesystem::path &p_project_dir, std::string *r_error) {
	// The settings file name is fixed; p_project_dir is the project folder, not the file.
	const std::filesystem::path file = p_project_dir / "project.godot";
	const std::optional<std::string> text = read_text_file(file);
	if (!text) {
		fail(r_error, "Cannot open " + file.string());
		return std::nullopt;
	}
	std::string error;
	std::optional<ProjectConfig> config = parse(*text, &error);
	if (!config) {
		fail(r_error, file.string() + ": " + error);
	}
	return config;
}

} // namespace godot::standin
