#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace godot::standin {

// The whole file as bytes; nullopt when it cannot be opened.
inline std::optional<std::string> read_text_file(const std::filesystem::path &p_file) {
	std::ifstream stream(p_file, std::ios::binary);
	if (!stream) {
		return std::nullopt;
	}
	std::ostringstream content;
	content << stream.rdbuf();
	return std::move(content).str();
}

} // namespace godot::standin
