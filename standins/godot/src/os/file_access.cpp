/*
 * Implements FileAccess over POSIX file descriptors. open() maps a path's scheme to a host file
 * through locate(), checks write rights, opens the descriptor and stores the outcome in a
 * per-thread last error that get_open_error() reads. The returned object keeps the descriptor,
 * mode and both paths. Reads and writes loop over partial transfers and record failures in the
 * object's error field. The destructor closes the descriptor.
 */
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/engine_classes.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin/user_folder.hpp>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace godot {

namespace {

constexpr std::string_view user_scheme = "user://";
constexpr std::string_view resource_scheme = "res://";
constexpr const char *not_open_message = "File must be opened before use.";

// Kept per thread, so a failed open on one thread does not change what get_open_error() reports on
// another; every open() call overwrites it.
thread_local Error last_open_error = OK;

// Where a path lands on the host and what open() allows there: read_only refuses any writing mode,
// and in_user_folder makes a write create the user folder first.
struct FileLocation {
	std::filesystem::path file;
	bool read_only = false;
	bool in_user_folder = false;
};

std::string to_utf8(const String &p_text) {
	const CharString bytes = p_text.utf8();
	return std::string(bytes.get_data(), static_cast<size_t>(bytes.length()));
}

String from_utf8(const std::string &p_bytes) {
	return String::utf8(p_bytes.data(), static_cast<int64_t>(p_bytes.size()));
}

// "res://" is the packed game and so read-only; other schemes and "res://" without a project
// folder name no file.
std::optional<FileLocation> locate(std::string_view p_path) {
	// Dereferenced without a check because UserFolder::to_file_path returns nullopt only for a
	// path without the scheme, and this branch has already ruled that out.
	if (p_path.starts_with(user_scheme)) {
		return FileLocation{ *standin::UserFolder::to_file_path(p_path), false, true };
	}
	if (p_path.starts_with(resource_scheme)) {
		const std::optional<std::filesystem::path> file = standin::ProjectFolder::to_file_path(p_path);
		if (!file) {
			return std::nullopt;
		}
		return FileLocation{ *file, true, false };
	}
	// Any other scheme names no file. A plain path without "://" is taken as a host path, relative
	// to the working directory.
	if (p_path.find("://") != std::string_view::npos) {
		return std::nullopt;
	}
	return FileLocation{ std::filesystem::path(p_path), false, false };
}

// Only WRITE and WRITE_READ create and truncate, so READ_WRITE on a missing file fails with
// ENOENT.
int open_flags(FileAccess::ModeFlags p_flags) {
	switch (p_flags) {
		case FileAccess::READ:
			return O_RDONLY;
		case FileAccess::WRITE:
			return O_WRONLY | O_CREAT | O_TRUNC;
		case FileAccess::READ_WRITE:
			return O_RDWR;
		case FileAccess::WRITE_READ:
			return O_RDWR | O_CREAT | O_TRUNC;
	}
	// Reached only for a value outside the four modes, which falls back to read-only.
	return O_RDONLY;
}

// The engine's Unix backend tells only a missing file apart.
Error open_error_from_errno(int p_errno) {
	return p_errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
}

bool is_folder(int p_descriptor) {
	struct stat status {};
	return ::fstat(p_descriptor, &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

FileAccess::~FileAccess() {
	close();
}

Ref<FileAccess> FileAccess::open(const String &p_path, ModeFlags p_flags) {
	const std::string path_text = to_utf8(p_path);
	const std::optional<FileLocation> location = locate(path_text);
	if (!location) {
		last_open_error = ERR_FILE_NOT_FOUND;
		return Ref<FileAccess>();
	}
	// The WRITE bit is tested, so any mode whose flags include it counts as writing.
	const bool writing = (p_flags & WRITE) != 0;
	if (writing && location->read_only) {
		last_open_error = ERR_FILE_CANT_OPEN;
		return Ref<FileAccess>();
	}
	if (writing && location->in_user_folder) {
		std::error_code ignored; // a folder that cannot be made fails the open below
		std::filesystem::create_directories(standin::UserFolder::get(), ignored);
	}

	// O_CLOEXEC keeps the descriptor out of child processes; 0666 is the mode for a new file
	// before the process umask applies.
	const int descriptor = ::open(location->file.c_str(), open_flags(p_flags) | O_CLOEXEC, 0666);
	if (descriptor < 0) {
		last_open_error = open_error_from_errno(errno);
		return Ref<FileAccess>();
	}
	// Opening a directory read-only succeeds, so it is checked afterwards and refused like any
	// other path that cannot be opened.
	if (is_folder(descriptor)) {
		::close(descriptor);
		last_open_error = ERR_FILE_CANT_OPEN;
		return Ref<FileAccess>();
	}

	Ref<FileAccess> opened(memnew(FileAccess));
	opened->descriptor = descriptor;
	opened->mode = p_flags;
	opened->path = p_path;
	std::error_code ignored;
	// Made absolute against the working directory, with "." and ".." folded away; an error from
	// absolute() is ignored.
	opened->path_absolute = from_utf8(std::filesystem::absolute(location->file, ignored).lexically_normal().string());
	last_open_error = OK;
	return opened;
}

Error FileAccess::get_open_error() {
	return last_open_error;
}

bool FileAccess::file_exists(const String &p_path) {
	const std::optional<FileLocation> location = locate(to_utf8(p_path));
	std::error_code ignored;
	// False for a missing file, a folder, or a path locate() refuses. File system errors also
	// count as not existing.
	return location && std::filesystem::is_regular_file(location->file, ignored);
}

void FileAccess::close() {
	// The guard lets close() run more than once; the destructor calls it again after an explicit
	// close.
	if (descriptor >= 0) {
		::close(descriptor);
		descriptor = -1;
	}
}

bool FileAccess::is_readable() const {
	return is_open() && (mode & READ) != 0;
}

bool FileAccess::is_writable() const {
	return is_open() && (mode & WRITE) != 0;
}

uint64_t FileAccess::get_length() const {
	// The size comes from fstat, so it reflects the file on disk now and not the position. It is 0
	// both when the file is closed and when fstat fails.
	ERR_FAIL_COND_V_MSG(!is_open(), 0, not_open_message);
	struct stat status {};
	if (::fstat(descriptor, &status) != 0) {
		return 0;
	}
	return static_cast<uint64_t>(status.st_size);
}

uint64_t FileAccess::get_position() const {
	ERR_FAIL_COND_V_MSG(!is_open(), 0, not_open_message);
	// Seeking by 0 from the current place reads the offset without moving it.
	const off_t position = ::lseek(descriptor, 0, SEEK_CUR);
	return position < 0 ? 0 : static_cast<uint64_t>(position);
}

void FileAccess::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(!is_open(), not_open_message);
	// A seek clears the end-of-file flag even when it fails. A failed seek records
	// ERR_FILE_CANT_READ.
	eof = false;
	if (::lseek(descriptor, static_cast<off_t>(p_position), SEEK_SET) < 0) {
		error = ERR_FILE_CANT_READ;
	}
}

bool FileAccess::eof_reached() const {
	return eof;
}

PackedByteArray FileAccess::get_buffer(int64_t p_length) const {
	ERR_FAIL_COND_V_MSG(p_length < 0, PackedByteArray(), "Length of buffer cannot be smaller than 0.");
	ERR_FAIL_COND_V_MSG(!is_readable(), PackedByteArray(),
			"File must be opened before use, or is lacking read-write permission.");
	// The buffer is sized to the request and trimmed to what was read. For example, asking for 10
	// bytes with 4 left returns 4 bytes and sets eof.
	std::vector<uint8_t> bytes(static_cast<size_t>(p_length));
	size_t filled = 0;
	while (filled < bytes.size()) {
		const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
		// A read interrupted by a signal is retried instead of counting as a failure.
		if (got < 0 && errno == EINTR) {
			continue;
		}
		if (got < 0) {
			error = ERR_FILE_CANT_READ;
			break;
		}
		// A read of 0 bytes is the end of the file: it sets the eof flag and records ERR_FILE_EOF.
		if (got == 0) {
			eof = true;
			error = ERR_FILE_EOF;
			break;
		}
		filled += static_cast<size_t>(got);
	}
	bytes.resize(filled);
	return PackedByteArray(std::move(bytes));
}

String FileAccess::get_as_text() const {
	ERR_FAIL_COND_V_MSG(!is_readable(), String(),
			"File must be opened before use, or is lacking read-write permission.");
	// pread leaves the position where it was.
	std::string bytes(static_cast<size_t>(get_length()), '\0');
	// Reads from offset 0 up to the length fstat gave. A file that shrinks meanwhile ends the loop
	// early, and one that grows is cut at the old length.
	size_t filled = 0;
	while (filled < bytes.size()) {
		const ssize_t got = ::pread(descriptor, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
		if (got < 0 && errno == EINTR) {
			continue;
		}
		// Errors and end of file both just stop the loop. The text holds whatever was read, and no
		// error is recorded.
		if (got <= 0) {
			break;
		}
		filled += static_cast<size_t>(got);
	}
	bytes.resize(filled);
	return from_utf8(bytes);
}

// Shared by the store methods. It loops until every byte is out and retries on EINTR. A write of 0
// bytes or an error stops with ERR_FILE_CANT_WRITE, and bytes written before that stay in the
// file.
bool FileAccess::write_bytes(const void *p_data, size_t p_size) {
	ERR_FAIL_COND_V_MSG(!is_writable(), false, "File must be opened before use, or is lacking read-write permission.");
	const auto *bytes = static_cast<const char *>(p_data);
	size_t written = 0;
	while (written < p_size) {
		const ssize_t put = ::write(descriptor, bytes + written, p_size - written);
		if (put < 0 && errno == EINTR) {
			continue;
		}
		if (put <= 0) {
			error = ERR_FILE_CANT_WRITE;
			return false;
		}
		written += static_cast<size_t>(put);
	}
	return true;
}

bool FileAccess::store_string(const String &p_string) {
	// Written as UTF-8 without the terminating null and without any length prefix.
	const CharString bytes = p_string.utf8();
	return write_bytes(bytes.get_data(), static_cast<size_t>(bytes.length()));
}

bool FileAccess::store_buffer(const PackedByteArray &p_buffer) {
	return write_bytes(p_buffer.ptr(), static_cast<size_t>(p_buffer.size()));
}

} // namespace godot
