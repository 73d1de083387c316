#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstddef>
#include <cstdint>

namespace godot {

// One open file on disk, reached through "res://" (read-only), "user://" or a plain file path.
// Only open() creates one. Failed opens report ENOENT as ERR_FILE_NOT_FOUND and every other
// failure as ERR_FILE_CANT_OPEN, as the engine's Unix backend does; writing under "res://"
// fails with ERR_FILE_CANT_OPEN. Opening "user://" for writing creates the user folder first,
// which the engine does at start-up.
class FileAccess : public RefCounted {
	GDSTANDIN_ENGINE_CLASS(FileAccess, RefCounted)

public:
	enum ModeFlags {
		READ = 1,
		WRITE = 2,
		READ_WRITE = 3,
		WRITE_READ = 7,
	};

	~FileAccess() override;

	// Null on failure; get_open_error() then tells why. WRITE and WRITE_READ truncate.
	static Ref<FileAccess> open(const String &p_path, ModeFlags p_flags);
	// The result of the calling thread's last open().
	static Error get_open_error();
	// True for a regular file only (a folder is not a file).
	static bool file_exists(const String &p_path);

	bool is_open() const { return descriptor >= 0; }
	void close();
	// Writes go straight to the file; nothing is buffered here.
	void flush() {}
	String get_path() const { return path; }
	String get_path_absolute() const { return path_absolute; }
	// ERR_FILE_EOF once a read ran past the end, ERR_FILE_CANT_READ/WRITE after a failed access.
	Error get_error() const { return error; }

	uint64_t get_length() const;
	uint64_t get_position() const;
	void seek(uint64_t p_position);
	bool eof_reached() const;

	// The whole file as UTF-8, whatever the position; the position is kept.
	String get_as_text() const;
	PackedByteArray get_buffer(int64_t p_length) const;
	// UTF-8 bytes, no terminator. False when the file is not writable or the write failed.
	bool store_string(const String &p_string);
	bool store_buffer(const PackedByteArray &p_buffer);

protected:
	static void _bind_methods() {}

private:
	FileAccess() = default;

	bool is_readable() const;
	bool is_writable() const;
	bool write_bytes(const void *p_data, size_t p_size);

	int descriptor = -1;
	String path;
	String path_absolute;
	ModeFlags mode = READ;
	// Reads on a const file still move the position and set the error, as in the engine.
	mutable Error error = OK;
	mutable bool eof = false;
};

} // namespace godot
