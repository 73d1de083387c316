/*
 * Reads an extension configuration text into an ExtensionConfig. load reads the file and puts the
 * file path in front of any error, then hands the text to parse, which requires
 * configuration/entry_symbol, the linux.x86_64 library entry and
 * configuration/compatibility_minimum. resolve_library later turns the library string into a
 * filesystem path, and is_compatible_with_engine compares the minimum version with the fixed
 * engine version. Failures return nullopt and, when r_error is given, one message saying why.
 */
#include <engine_text/text_file.hpp>

#include <godot_standin/project.hpp>

#include <text_format/parser.hpp>

#include <array>
#include <charconv>

namespace godot::standin {

namespace {

// The engine version this stand-in answers for.
constexpr std::array<int, 3> engine_version{ 4, 4, 0 };
// The only key looked up in the libraries section, so a file without a linux.x86_64 entry is
// rejected even if it lists other platforms.
constexpr std::string_view library_feature_key = "linux.x86_64";

// Callers may pass a null r_error; the message is then dropped and only the nullopt result reports
// the failure.
void fail(std::string *r_error, std::string p_message) {
	if (r_error != nullptr) {
		*r_error = std::move(p_message);
	}
}

// "4.4" or "4.4.1"; nullopt for anything else.
std::optional<std::array<int, 3>> parse_version(std::string_view p_text) {
	// Components that are not given stay zero, so "4.4" becomes {4, 4, 0}.
	std::array<int, 3> version{ 0, 0, 0 };
	size_t component = 0;
	const char *cursor = p_text.data();
	const char *const end = p_text.data() + p_text.size();
	while (true) {
		// from_chars reads one integer into the current slot; no digits (as after a trailing dot
		// in "4.") or an overflowing value rejects the whole text.
		const auto [next, error] = std::from_chars(cursor, end, version[component]);
		if (error != std::errc() || next == cursor) {
			return std::nullopt;
		}
		cursor = next;
		++component;
		if (cursor == end) {
			break;
		}
		if (*cursor != '.' || component == version.size()) {
			return std::nullopt;
		}
		++cursor;
	}
	// A lone number such as "4" ends with component 1 and is refused, since at least major and
	// minor are required.
	return component >= 2 ? std::optional(version) : std::nullopt;
}

} // namespace

// Keys are checked in the order entry symbol, library, minimum version, and parsing stops at the
// first one missing, so r_error names only that key.
std::optional<ExtensionConfig> ExtensionConfig::parse(std::string_view p_text, std::string *r_error) {
	const auto parsed = text::parse_document(p_text);
	if (!parsed) {
		fail(r_error, parsed.error().describe());
		return std::nullopt;
	}
	const text::Document &document = parsed.value();
	const text::Section *configuration = document.find_section("configuration");
	const std::string *entry_symbol = configuration != nullptr ? configuration->get<std::string>("entry_symbol") : nullptr;
	if (entry_symbol == nullptr) {
		fail(r_error, "No \"configuration/entry_symbol\" key.");
		return std::nullopt;
	}
	const text::Section *libraries = document.find_section("libraries");
	const std::string *library = libraries != nullptr ? libraries->get<std::string>(library_feature_key) : nullptr;
	if (library == nullptr) {
		fail(r_error, "No GDExtension library found for current OS and architecture (linux.x86_64).");
		return std::nullopt;
	}
	// Required since the engine's 4.1: it keeps extensions built for older versions out.
	const std::string *minimum = configuration->get<std::string>("compatibility_minimum");
	// configuration is not null here, because a null section already failed the entry_symbol check
	// above.
	if (minimum == nullptr) {
		fail(r_error, "GDExtension configuration file must contain a \"configuration/compatibility_minimum\" key.");
		return std::nullopt;
	}
	ExtensionConfig config;
	config.entry_symbol = *entry_symbol;
	config.compatibility_minimum = *minimum;
	config.library = *library;
	return config;
}

// Parses into a local string so the path can lead the message, as in "/p/x.gdextension: No
// \"configuration/entry_symbol\" key."
std::optional<ExtensionConfig> ExtensionConfig::load(const std::filesystem::path &p_file, std::string *r_error) {
	const std::optional<std::string> text = read_text_file(p_file);
	if (!text) {
		fail(r_error, "Cannot open " + p_file.string());
		return std::nullopt;
	}
	std::string error;
	std::optional<ExtensionConfig> config = parse(*text, &error);
	if (!config) {
		fail(r_error, p_file.string() + ": " + error);
	}
	return config;
}

std::filesystem::path ExtensionConfig::resolve_library(const std::filesystem::path &p_project_dir,
		const std::filesystem::path &p_extension_file) const {
	constexpr std::string_view resource_scheme = "res://";
	if (std::string_view(library).starts_with(resource_scheme)) {
		return p_project_dir / library.substr(resource_scheme.size());
	}
	const std::filesystem::path path(library);
	if (path.is_absolute()) {
		return path;
	}
	return p_extension_file.parent_path() / path;
}

// std::array compares element by element, so "4.3.9" ({4, 3, 9}) passes against {4, 4, 0} while
// "4.5" fails; a minimum that does not parse counts as incompatible.
bool ExtensionConfig::is_compatible_with_engine() const {
	const std::optional<std::array<int, 3>> minimum = parse_version(compatibility_minimum);
	return minimum && *minimum <= engine_version;
}

} // namespace godot::standin
