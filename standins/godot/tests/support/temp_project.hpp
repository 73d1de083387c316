/*
 * Creates a uniquely named folder under the system temp directory, removing any leftover of that
 * name first, and deletes it on destruction. write() places files under it and creates their
 * parent folders. Copying is deleted so that only one owner removes the folder.
 */
#pragma once

// A throw-away project folder for tests that read files through "res://".

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace resources_test {

class TempProject {
public:
	TempProject() {
		// The process id plus a per-process counter keep both concurrent test processes and
		// several projects in one process from sharing a folder.
		static std::atomic<int> serial{ 0 };
		dir = std::filesystem::temp_directory_path() /
				("quillmoor-project-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
		std::filesystem::remove_all(dir);
		std::filesystem::create_directories(dir);
	}
	~TempProject() {
		std::error_code ignored;
		// The error_code overload reports failures through ignored instead of throwing from the
		// destructor.
		std::filesystem::remove_all(dir, ignored);
	}
	TempProject(const TempProject &) = delete;
	TempProject &operator=(const TempProject &) = delete;

	const std::filesystem::path &path() const { return dir; }

	// p_relative_path as under "res://".
	void write(const std::string &p_relative_path, std::string_view p_content) const {
		const std::filesystem::path file = dir / p_relative_path;
		std::filesystem::create_directories(file.parent_path());
		std::ofstream stream(file, std::ios::binary);
		stream << p_content;
		ASSERT_TRUE(stream.good()) << file;
	}

private:
	std::filesystem::path dir;
};

} // namespace resources_test
