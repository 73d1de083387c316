#include "temp_user_folder.hpp"

#include <godot_cpp/classes/file_access.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin/user_folder.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

using namespace godot;
using godot::standin::ProjectFolder;
using godot::standin::UserFolder;
using os_test::TempUserFolder;

namespace {

// Converts a Godot String to std::string through its UTF-8 bytes, so text can be compared with
// file contents on disk and with std::filesystem path strings.
std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

// Sets an environment variable for one test and puts the old value back.
class EnvironmentVariable {
public:
	// The name pointer is kept, not copied, so p_name must stay valid until destruction; a null
	// p_value unsets the variable, which lets a case test its absence.
	EnvironmentVariable(const char *p_name, const char *p_value) :
			name(p_name) {
		// The old value is saved only when the variable is set, so the destructor can tell an
		// unset variable, which it unsets again, from one set to an empty string.
		if (const char *old = std::getenv(p_name)) {
			previous = old;
		}
		if (p_value != nullptr) {
			::setenv(p_name, p_value, 1);
		} else {
			::unsetenv(p_name);
		}
	}
	~EnvironmentVariable() {
		if (previous) {
			::setenv(name, previous->c_str(), 1);
		} else {
			::unsetenv(name);
		}
	}
	// Copying is deleted so that exactly one object restores the old value.
	EnvironmentVariable(const EnvironmentVariable &) = delete;
	EnvironmentVariable &operator=(const EnvironmentVariable &) = delete;

private:
	const char *name;
	std::optional<std::string> previous;
};

struct DefaultFolderCase {
	const char *name;
	const char *xdg_data_home;
	const char *project_name; // nullptr: no project folder
	const char *expected;
};

// Lets GoogleTest print a failing case by its name instead of its raw bytes.
void PrintTo(const DefaultFolderCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class DefaultUserFolder : public ::testing::TestWithParam<DefaultFolderCase> {
protected:
	// Clears the current project after each case, since ProjectFolder::set_current keeps its
	// setting beyond the test.
	void TearDown() override { ProjectFolder::clear(); }
};

TEST_P(DefaultUserFolder, FollowsTheEngineLayout) {
	// HOME is fixed so the fallback under .local/share has a known base; XDG_DATA_HOME comes from
	// the case and may be unset.
	const EnvironmentVariable home("HOME", "/home/player");
	const EnvironmentVariable xdg("XDG_DATA_HOME", GetParam().xdg_data_home);
	resources_test::TempProject project;
	if (GetParam().project_name != nullptr) {
		// The folder's last part comes from config/name in this minimal project.godot.
		project.write("project.godot", std::string("config_version=5\n\n[application]\n\nconfig/name=\"") + GetParam().project_name + "\"\n");
		ProjectFolder::set_current(project.path());
	}

	EXPECT_EQ(UserFolder::get().string(), GetParam().expected);
	EXPECT_EQ(UserFolder::to_file_path("user://settings.cfg")->string(), std::string(GetParam().expected) + "/settings.cfg");

	// An explicit folder overrides the derived one until reset, which goes back to the same
	// derived path.
	UserFolder::set("/tmp/chosen");
	EXPECT_EQ(UserFolder::get().string(), "/tmp/chosen");
	UserFolder::reset();
	EXPECT_EQ(UserFolder::get().string(), GetParam().expected);
}

// A relative XDG_DATA_HOME falls back to HOME like an unset one; ':' and '?' in the name become
// '-', so "Quill: moor?" gives "Quill- moor-"; without a project the name is [unnamed project].
INSTANTIATE_TEST_SUITE_P(Environments, DefaultUserFolder,
		::testing::Values(
				DefaultFolderCase{ "XdgDataHome", "/data", "Quillmoor", "/data/godot/app_userdata/Quillmoor" },
				DefaultFolderCase{ "RelativeXdgIsIgnored", "relative", "Quillmoor",
						"/home/player/.local/share/godot/app_userdata/Quillmoor" },
				DefaultFolderCase{ "NoXdg", nullptr, "Quillmoor", "/home/player/.local/share/godot/app_userdata/Quillmoor" },
				DefaultFolderCase{ "UnsafeCharacters", "/data", "Quill: moor?", "/data/godot/app_userdata/Quill- moor-" },
				DefaultFolderCase{ "NoProject", "/data", nullptr, "/data/godot/app_userdata/[unnamed project]" }),
		[](const ::testing::TestParamInfo<DefaultFolderCase> &p_info) { return std::string(p_info.param.name); });

TEST(FileAccessUser, WritesAndReadsBackUtf8) {
	const TempUserFolder user_folder;
	// Non-ASCII text makes the byte length differ from the character count.
	const String text = String::utf8("Gerät — ü\nzwei");
	{
		const Ref<FileAccess> file = FileAccess::open("user://notes.txt", FileAccess::WRITE);
		ASSERT_TRUE(file.is_valid());
		EXPECT_EQ(FileAccess::get_open_error(), OK);
		EXPECT_TRUE(file->store_string(text));
	}
	EXPECT_TRUE(FileAccess::file_exists("user://notes.txt"));
	// The bytes on disk are the UTF-8 encoding of the text.
	EXPECT_EQ(user_folder.read("notes.txt"), utf8(text));

	const Ref<FileAccess> file = FileAccess::open("user://notes.txt", FileAccess::READ);
	ASSERT_TRUE(file.is_valid());
	// Length counts bytes, not characters.
	EXPECT_EQ(file->get_length(), utf8(text).size());
	EXPECT_EQ(utf8(file->get_path_absolute()), (user_folder.path() / "notes.txt").string());
	file->seek(3);
	EXPECT_EQ(file->get_as_text(), text);
	EXPECT_EQ(file->get_position(), 3U); // get_as_text reads the whole file and keeps the position

	// Asking for 1000 bytes from position 3 yields only the remaining bytes and sets eof.
	EXPECT_EQ(file->get_buffer(1000).size(), static_cast<int64_t>(utf8(text).size()) - 3);
	EXPECT_TRUE(file->eof_reached());
	EXPECT_FALSE(file->store_string("read only")); // opened for reading
}

TEST(FileAccessUser, WritingCreatesTheUserFolder) {
	const TempUserFolder scratch;
	// Two folder levels that do not exist yet under the scratch folder.
	const std::filesystem::path user_dir = scratch.path() / "app_userdata" / "Quillmoor";
	UserFolder::set(user_dir);

	EXPECT_FALSE(FileAccess::file_exists("user://settings.cfg"));
	// Opening for writing creates the missing folders before the file.
	EXPECT_TRUE(FileAccess::open("user://settings.cfg", FileAccess::WRITE).is_valid());
	EXPECT_TRUE(std::filesystem::is_regular_file(user_dir / "settings.cfg"));
}

TEST(FileAccessResource, ProjectFilesAreReadOnly) {
	resources_test::TempProject project;
	project.write("data/info.txt", "original");
	ProjectFolder::set_current(project.path());

	const Ref<FileAccess> reader = FileAccess::open("res://data/info.txt", FileAccess::READ);
	ASSERT_TRUE(reader.is_valid());
	EXPECT_EQ(utf8(reader->get_as_text()), "original");

	// Each mode that writes is refused with ERR_FILE_CANT_OPEN; the streamed mode labels which one
	// failed.
	for (const FileAccess::ModeFlags mode : { FileAccess::WRITE, FileAccess::READ_WRITE, FileAccess::WRITE_READ }) {
		EXPECT_TRUE(FileAccess::open("res://data/info.txt", mode).is_null()) << mode;
		EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CANT_OPEN) << mode;
	}
	// The failed opens leave the project file unchanged.
	EXPECT_EQ(utf8(FileAccess::open("res://data/info.txt", FileAccess::READ)->get_as_text()), "original");
	// Cleared by hand, as this test has no fixture TearDown.
	ProjectFolder::clear();
}

struct OpenFailureCase {
	const char *name;
	const char *path;
	Error expected;
};

void PrintTo(const OpenFailureCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class FileAccessOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(FileAccessOpenFailure, ReportsTheEngineError) {
	const TempUserFolder user_folder;
	user_folder.write("folder/inside.txt", "x");

	EXPECT_TRUE(FileAccess::open(GetParam().path, FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), GetParam().expected);
	// file_exists is false for each of these paths, the directory included.
	EXPECT_FALSE(FileAccess::file_exists(GetParam().path));
}

INSTANTIATE_TEST_SUITE_P(Paths, FileAccessOpenFailure,
		::testing::Values(OpenFailureCase{ "MissingFile", "user://missing.txt", ERR_FILE_NOT_FOUND },
				OpenFailureCase{ "Folder", "user://folder", ERR_FILE_CANT_OPEN },
				OpenFailureCase{ "ResourceWithoutProject", "res://anything.txt", ERR_FILE_NOT_FOUND },
				OpenFailureCase{ "UnknownScheme", "http://example.org/file", ERR_FILE_NOT_FOUND }),
		[](const ::testing::TestParamInfo<OpenFailureCase> &p_info) { return std::string(p_info.param.name); });

} // namespace
