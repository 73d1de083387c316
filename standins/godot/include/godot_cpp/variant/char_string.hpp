#pragma once

#include <cstdint>
#include <string>

namespace godot {

// Bytes of an encoded String (UTF-8 or ASCII), always NUL-terminated.
class CharString {
public:
	CharString() = default;
	explicit CharString(std::string p_bytes) :
			bytes(std::move(p_bytes)) {}

	const char *get_data() const { return bytes.c_str(); }
	const char *ptr() const { return bytes.c_str(); }
	int64_t length() const { return static_cast<int64_t>(bytes.size()); }
	int64_t size() const { return static_cast<int64_t>(bytes.size()) + 1; }

	bool operator==(const CharString &p_other) const = default;

private:
	std::string bytes;
};

} // namespace godot
