#pragma once

// A throw-away folder that "user://" stands for during one test.

#include "temp_project.hpp"

#include <godot_standin/user_folder.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace os_test {

class TempUserFolder {
public:
	TempUserFolder() { godot::standin::UserFolder::set(folder.path()); }
	~TempUserFolder() { godot::standin::UserFolder::reset(); }
	TempUserFolder(const TempUserFolder &) = delete;
	TempUserFolder &operator=(const TempUserFolder &) = delete;

	const std::filesystem::path &path() const { return folder.path(); }

	// The bytes of a file under the folder, empty when it cannot be read.
	std::string read(const std::string &p_relative_path) const {
		std::ifstream stream(folder.path() / p_relative_path, std::ios::binary);
		std::ostringstream content;
		content << stream.rdbuf();
		return content.str();
	}
	void write(const std::string &p_relative_path, std::string_view p_content) const {
		folder.write(p_relative_path, p_content);
	}

private:
	resources_test::TempProject folder;
};

} // namespace os_test
