/*
 * Implements String over a UTF-32 buffer, text. It covers UTF-8 decoding and encoding, number
 * formatting and parsing, searching, slicing, splitting, replacing and ASCII case mapping.
 * Searches return -1 instead of npos, and left and right take negative lengths as counted from the
 * end. Invalid UTF-8 becomes U+FFFD and an error is printed. NodePath is parsed here too: the text
 * is cut at its first colon into slash-separated names and colon-separated subnames, and printing
 * rebuilds that form.
 */
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace godot {

namespace {

// Substituted for each byte that begins an invalid UTF-8 sequence.
constexpr char32_t replacement_character = 0xFFFD;

bool is_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

bool is_blank(char32_t p_char) {
	// Treats every control character as blank, as well as the space, so any code up to 0x20
	// counts.
	return p_char <= ' ';
}

// Appends the decoded text; false when some sequence was invalid (replaced by U+FFFD).
bool decode_utf8(const char *p_utf8, int64_t p_length, std::u32string &r_text) {
	const auto *bytes = reinterpret_cast<const unsigned char *>(p_utf8);
	// A negative length means the input is NUL-terminated. Otherwise embedded NUL bytes are
	// decoded as U+0000.
	const size_t length = p_length < 0 ? std::char_traits<char>::length(p_utf8) : static_cast<size_t>(p_length);
	bool valid = true;
	size_t i = 0;
	while (i < length) {
		const unsigned char lead = bytes[i];
		if (lead == 0 && p_length < 0) {
			break;
		}
		int continuation = 0;
		char32_t code = 0;
		// The lead byte's high bits give the number of continuation bytes: 110xxxxx one, 1110xxxx
		// two, 11110xxx three.
		if (lead < 0x80) {
			code = lead;
		} else if ((lead & 0xE0) == 0xC0) {
			continuation = 1;
			code = lead & 0x1F;
		} else if ((lead & 0xF0) == 0xE0) {
			continuation = 2;
			code = lead & 0x0F;
		} else if ((lead & 0xF8) == 0xF0) {
			continuation = 3;
			code = lead & 0x07;
		} else {
			// Stray continuation bytes (10xxxxxx) and leads 0xF8–0xFF land here.
			valid = false;
			r_text.push_back(replacement_character);
			++i;
			continue;
		}
		// The sequence is cut off by the end of input. Only the lead byte is replaced, and
		// decoding resumes at the next byte.
		if (continuation > 0 && i + static_cast<size_t>(continuation) >= length) {
			valid = false;
			r_text.push_back(replacement_character);
			++i;
			continue;
		}
		bool sequence_ok = true;
		for (int k = 1; k <= continuation; ++k) {
			const unsigned char next = bytes[i + static_cast<size_t>(k)];
			if ((next & 0xC0) != 0x80) {
				sequence_ok = false;
				break;
			}
			// Each continuation byte adds its low six bits.
			code = (code << 6) | (next & 0x3F);
		}
		// An overlong form uses more bytes than the code needs. Example: C0 80 decodes to 0 with
		// one continuation byte, so it is rejected.
		const bool overlong = (continuation == 1 && code < 0x80) || (continuation == 2 && code < 0x800) ||
				(continuation == 3 && code < 0x10000);
		// Also rejects codes above U+10FFFF and UTF-16 surrogates. Only the lead byte is consumed,
		// so the following bytes are examined again as new sequences.
		if (!sequence_ok || overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
			valid = false;
			r_text.push_back(replacement_character);
			++i;
			continue;
		}
		r_text.push_back(code);
		i += static_cast<size_t>(continuation) + 1;
	}
	return valid;
}

void encode_utf8(char32_t p_code, std::string &r_bytes) {
	// Chooses 1 to 4 bytes by code range. Example: U+00E9 gives 0xC0|3 = C3, then 0x80|0x29 = A9.
	if (p_code < 0x80) {
		r_bytes.push_back(static_cast<char>(p_code));
	} else if (p_code < 0x800) {
		r_bytes.push_back(static_cast<char>(0xC0 | (p_code >> 6)));
		r_bytes.push_back(static_cast<char>(0x80 | (p_code & 0x3F)));
	} else if (p_code < 0x10000) {
		r_bytes.push_back(static_cast<char>(0xE0 | (p_code >> 12)));
		r_bytes.push_back(static_cast<char>(0x80 | ((p_code >> 6) & 0x3F)));
		r_bytes.push_back(static_cast<char>(0x80 | (p_code & 0x3F)));
	} else {
		r_bytes.push_back(static_cast<char>(0xF0 | (p_code >> 18)));
		r_bytes.push_back(static_cast<char>(0x80 | ((p_code >> 12) & 0x3F)));
		r_bytes.push_back(static_cast<char>(0x80 | ((p_code >> 6) & 0x3F)));
		r_bytes.push_back(static_cast<char>(0x80 | (p_code & 0x3F)));
	}
}

} // namespace

String::String(const char *p_latin1) {
	if (p_latin1 == nullptr) {
		return;
	}
	// Each byte maps to the code point of equal value, so bytes above 0x7F are read as Latin-1,
	// not UTF-8.
	for (const char *c = p_latin1; *c != 0; ++c) {
		text.push_back(static_cast<unsigned char>(*c));
	}
}

String::String(const char32_t *p_text) {
	if (p_text != nullptr) {
		text = p_text;
	}
}

String::String(const char32_t *p_text, int64_t p_length) {
	if (p_text != nullptr) {
		// Copies exactly p_length code points, including any NULs among them.
		text.assign(p_text, static_cast<size_t>(p_length));
	}
}

String String::utf8(const char *p_utf8, int64_t p_length) {
	String result;
	result.parse_utf8(p_utf8, p_length);
	return result;
}

Error String::parse_utf8(const char *p_utf8, int64_t p_length) {
	// Clears first, so a null pointer leaves an empty string and returns OK.
	text.clear();
	if (p_utf8 == nullptr) {
		return OK;
	}
	// The decoded text is kept even on error, with the replacements in place.
	if (!decode_utf8(p_utf8, p_length, text)) {
		ERR_PRINT("Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): Invalid UTF-8 sequence");
		return ERR_INVALID_DATA;
	}
	return OK;
}

String String::chr(char32_t p_char) {
	String result;
	result.text.push_back(p_char);
	return result;
}

CharString String::utf8() const {
	std::string bytes;
	// Reserves one byte per code point, the size of ASCII-only text; longer sequences grow the
	// buffer.
	bytes.reserve(text.size());
	for (char32_t code : text) {
		encode_utf8(code, bytes);
	}
	return CharString(std::move(bytes));
}

CharString String::ascii() const {
	std::string bytes;
	bytes.reserve(text.size());
	for (char32_t code : text) {
		// Each non-ASCII code point becomes a single '?'.
		bytes.push_back(code < 0x80 ? static_cast<char>(code) : '?');
	}
	return CharString(std::move(bytes));
}

String String::num(double p_number, int p_decimals) {
	if (std::isnan(p_number)) {
		return "nan";
	}
	if (std::isinf(p_number)) {
		return std::signbit(p_number) ? "-inf" : "inf";
	}
	if (p_decimals < 0) {
		// About 14 significant digits: fewer decimals for larger numbers.
		p_decimals = 14;
		const double magnitude = std::fabs(p_number);
		if (magnitude > 10) {
			p_decimals -= static_cast<int>(std::floor(std::log10(magnitude)));
		}
	}
	// Values of 1e16 and above would get negative counts and are clamped to 0 decimals.
	p_decimals = std::clamp(p_decimals, 0, 16);
	// %f output for any double has at most 309 integer digits plus sign, point and 16 decimals, so
	// it fits in 512 bytes.
	char buffer[512];
	std::snprintf(buffer, sizeof(buffer), "%.*f", p_decimals, p_number);
	std::string formatted(buffer);
	// Trailing zeros are trimmed only after a point, so "100" keeps its zeros. "2.500" becomes
	// "2.5" and "3.000" becomes "3".
	if (formatted.find('.') != std::string::npos) {
		while (!formatted.empty() && formatted.back() == '0') {
			formatted.pop_back();
		}
		if (!formatted.empty() && formatted.back() == '.') {
			formatted.pop_back();
		}
	}
	// Small negatives that round to zero print as "-0" and are shown as "0".
	if (formatted == "-0") {
		formatted = "0";
	}
	return String(formatted.c_str());
}

String String::num_uint64(uint64_t p_number, int p_base, bool p_capitalize_hex) {
	// Digits run 0–9 then a–z, so bases outside 2..36 fall back to 10.
	if (p_base < 2 || p_base > 36) {
		p_base = 10;
	}
	std::u32string digits;
	// do-while so that zero still yields "0". Digits come out least significant first and are
	// reversed afterwards.
	do {
		const int digit = static_cast<int>(p_number % static_cast<uint64_t>(p_base));
		char32_t c = digit < 10 ? U'0' + static_cast<char32_t>(digit)
								: (p_capitalize_hex ? U'A' : U'a') + static_cast<char32_t>(digit - 10);
		digits.push_back(c);
		p_number /= static_cast<uint64_t>(p_base);
	} while (p_number != 0);
	std::reverse(digits.begin(), digits.end());
	return String(digits.c_str());
}

String String::num_int64(int64_t p_number, int p_base, bool p_capitalize_hex) {
	if (p_number < 0) {
		// Negate in unsigned arithmetic: INT64_MIN has no positive counterpart.
		const uint64_t magnitude = 0 - static_cast<uint64_t>(p_number);
		return String("-") + num_uint64(magnitude, p_base, p_capitalize_hex);
	}
	return num_uint64(static_cast<uint64_t>(p_number), p_base, p_capitalize_hex);
}

String String::operator+(const String &p_other) const {
	String result(*this);
	result.text += p_other.text;
	return result;
}

String String::operator+(const char *p_other) const {
	return *this + String(p_other);
}

String String::operator+(char32_t p_char) const {
	String result(*this);
	result.text.push_back(p_char);
	return result;
}

String &String::operator+=(const String &p_other) {
	text += p_other.text;
	return *this;
}

String &String::operator+=(const char *p_other) {
	return *this += String(p_other);
}

String &String::operator+=(char32_t p_char) {
	text.push_back(p_char);
	return *this;
}

String operator+(const char *p_left, const String &p_right) {
	return String(p_left) + p_right;
}

String operator+(const char32_t *p_left, const String &p_right) {
	return String(p_left) + p_right;
}

bool String::begins_with(const String &p_prefix) const {
	return text.starts_with(p_prefix.text);
}

bool String::ends_with(const String &p_suffix) const {
	return text.ends_with(p_suffix.text);
}

int64_t String::find(const String &p_what, int64_t p_from) const {
	// An empty needle or a start outside 0..length() gives -1. Starting at length() can never
	// match.
	if (p_from < 0 || p_from > length() || p_what.is_empty()) {
		return -1;
	}
	const size_t position = text.find(p_what.text, static_cast<size_t>(p_from));
	return position == std::u32string::npos ? -1 : static_cast<int64_t>(position);
}

int64_t String::find_char(char32_t p_char, int64_t p_from) const {
	if (p_from < 0 || p_from > length()) {
		return -1;
	}
	const size_t position = text.find(p_char, static_cast<size_t>(p_from));
	return position == std::u32string::npos ? -1 : static_cast<int64_t>(position);
}

int64_t String::rfind(const String &p_what, int64_t p_from) const {
	if (p_what.is_empty()) {
		return -1;
	}
	// A negative p_from searches back from the end.
	const size_t start = p_from < 0 ? std::u32string::npos : static_cast<size_t>(p_from);
	const size_t position = text.rfind(p_what.text, start);
	return position == std::u32string::npos ? -1 : static_cast<int64_t>(position);
}

String String::substr(int64_t p_from, int64_t p_length) const {
	// A negative p_length takes everything to the end. Starting at or past length() gives an empty
	// string.
	if (p_from < 0 || p_from >= length() || p_length == 0) {
		return String();
	}
	const size_t count = p_length < 0 ? std::u32string::npos : static_cast<size_t>(p_length);
	String result;
	result.text = text.substr(static_cast<size_t>(p_from), count);
	return result;
}

String String::left(int64_t p_length) const {
	if (p_length < 0) {
		// A negative length drops that many characters from the end: "hello".left(-2) is "hel".
		p_length = std::max<int64_t>(0, length() + p_length);
	}
	return substr(0, p_length);
}

String String::right(int64_t p_length) const {
	if (p_length < 0) {
		// A negative length drops that many from the start: "hello".right(-2) is substr(2), "llo".
		p_length = std::max<int64_t>(0, length() + p_length);
	}
	if (p_length >= length()) {
		return *this;
	}
	return substr(length() - p_length);
}

PackedStringArray String::split(const String &p_delimiter, bool p_allow_empty, int64_t p_maxsplit) const {
	PackedStringArray parts;
	if (p_delimiter.is_empty()) {
		// Like the engine: an empty delimiter splits into single characters.
		for (char32_t c : text) {
			parts.push_back(chr(c));
		}
		return parts;
	}
	size_t from = 0;
	while (true) {
		// p_maxsplit caps the pieces kept before the remainder, which is then appended whole.
		// Example: "a,b,c" with maxsplit 1 gives ["a", "b,c"]. Dropped empty pieces do not count
		// toward the cap.
		const bool limit_reached = p_maxsplit > 0 && parts.size() >= p_maxsplit;
		const size_t position = limit_reached ? std::u32string::npos : text.find(p_delimiter.text, from);
		String part;
		part.text = text.substr(from, position == std::u32string::npos ? std::u32string::npos : position - from);
		// With p_allow_empty false, empty pieces between adjacent delimiters or at either end are
		// dropped.
		if (p_allow_empty || !part.is_empty()) {
			parts.push_back(part);
		}
		if (position == std::u32string::npos) {
			break;
		}
		from = position + p_delimiter.text.size();
	}
	return parts;
}

String String::strip_edges(bool p_left, bool p_right) const {
	size_t begin = 0;
	size_t end = text.size();
	if (p_left) {
		while (begin < end && is_blank(text[begin])) {
			++begin;
		}
	}
	if (p_right) {
		while (end > begin && is_blank(text[end - 1])) {
			--end;
		}
	}
	String result;
	result.text = text.substr(begin, end - begin);
	return result;
}

String String::replace(const String &p_what, const String &p_forwhat) const {
	if (p_what.is_empty()) {
		// An empty pattern would match at every position, so the string is returned unchanged.
		return *this;
	}
	String result;
	size_t from = 0;
	while (true) {
		const size_t position = text.find(p_what.text, from);
		if (position == std::u32string::npos) {
			result.text += text.substr(from);
			break;
		}
		result.text += text.substr(from, position - from);
		result.text += p_forwhat.text;
		// Resumes after the match, so inserted text is never rescanned and overlapping matches are
		// skipped: "aaa" with "aa" replaces once.
		from = position + p_what.text.size();
	}
	return result;
}

String String::to_lower() const {
	String result(*this);
	for (char32_t &c : result.text) {
		// Only ASCII letters change; every other code point is kept.
		if (c >= 'A' && c <= 'Z') {
			c = c - U'A' + U'a';
		}
	}
	return result;
}

String String::to_upper() const {
	String result(*this);
	for (char32_t &c : result.text) {
		if (c >= 'a' && c <= 'z') {
			c = c - U'a' + U'A';
		}
	}
	return result;
}

int64_t String::to_int() const {
	// Digits after the first '.' are ignored, so "3.9" gives 3.
	const int64_t stop = find_char('.') >= 0 ? find_char('.') : length();
	int64_t value = 0;
	int64_t sign = 1;
	for (int64_t i = 0; i < stop; ++i) {
		const char32_t c = text[static_cast<size_t>(i)];
		// Other characters are skipped rather than ending the parse, so "1a2" gives 12.
		if (is_digit(c)) {
			const int64_t digit = c - U'0';
			const int64_t limit = std::numeric_limits<int64_t>::max() / 10;
			// limit is 922337203685477580, so at that value the last digit may be at most 7 for a
			// positive result (INT64_MAX ends …807) or 8 for a negative one (INT64_MIN ends …808).
			const bool overflow = value > limit || (value == limit && digit > (sign == 1 ? 7 : 8));
			if (overflow) {
				ERR_PRINT("Cannot represent " + *this + " as a 64-bit signed integer, since the value is " +
						(sign == 1 ? "too big." : "too small."));
				return sign == 1 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
			}
			// INT64_MIN's magnitude has no positive int64, so it is returned before value * 10 +
			// digit could overflow.
			if (sign == -1 && value == limit && digit == 8) {
				return std::numeric_limits<int64_t>::min();
			}
			value = value * 10 + digit;
		} else if (value == 0 && c == '-') {
			sign = -sign;
		}
	}
	return value * sign;
}

double String::to_float() const {
	const CharString bytes = utf8();
	// strtod stops at the first character it cannot parse and returns 0 when nothing parses.
	return std::strtod(bytes.get_data(), nullptr);
}

bool String::is_valid_int() const {
	if (text.empty()) {
		return false;
	}
	size_t from = 0;
	// A lone "+" or "-" is tested as a digit and fails. Otherwise one leading sign is skipped.
	if (text.size() != 1 && (text[0] == '+' || text[0] == '-')) {
		from = 1;
	}
	return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), is_digit);
}

bool String::is_valid_float() const {
	if (text.empty()) {
		return false;
	}
	const CharString bytes = utf8();
	char *end = nullptr;
	std::strtod(bytes.get_data(), &end);
	// True only if strtod consumed at least one byte and reached the terminator, so trailing
	// spaces make it false. strtod forms such as "inf" and hex floats pass.
	return end != nullptr && *end == 0 && end != bytes.get_data();
}

uint32_t String::hash() const {
	// djb2 over the code points.
	uint32_t value = 5381;
	for (char32_t c : text) {
		// value * 33 + c, wrapping modulo 2^32.
		value = ((value << 5) + value) + static_cast<uint32_t>(c);
	}
	return value;
}

String itos(int64_t p_value) {
	return String::num_int64(p_value);
}

String rtos(double p_value) {
	return String::num(p_value);
}

// NodePath.

NodePath::NodePath(const String &p_path) {
	// An empty path leaves names and subnames empty and absolute unset here.
	if (p_path.is_empty()) {
		return;
	}
	String path = p_path;
	// Everything after the first colon becomes subnames, with empty ones dropped. Example:
	// "/a/b:c:d" gives absolute, names a and b, and subnames c and d.
	const int64_t colon = path.find_char(':');
	if (colon >= 0) {
		const PackedStringArray sub = path.substr(colon + 1).split(":", false);
		for (const String &name : sub) {
			subnames.emplace_back(name);
		}
		path = path.substr(0, colon);
	}
	absolute = path.begins_with("/");
	// Empty segments from "//" or a trailing slash are dropped.
	for (const String &name : path.split("/", false)) {
		names.emplace_back(name);
	}
}

StringName NodePath::get_name(int64_t p_index) const {
	// An out-of-range index is reported and an empty StringName returned.
	ERR_FAIL_INDEX_V(p_index, get_name_count(), StringName());
	return names[static_cast<size_t>(p_index)];
}

StringName NodePath::get_subname(int64_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, get_subname_count(), StringName());
	return subnames[static_cast<size_t>(p_index)];
}

StringName NodePath::get_concatenated_names() const {
	String result = absolute ? "/" : "";
	for (size_t i = 0; i < names.size(); ++i) {
		if (i > 0) {
			result += "/";
		}
		result += String(names[i]);
	}
	return result;
}

StringName NodePath::get_concatenated_subnames() const {
	String result;
	for (size_t i = 0; i < subnames.size(); ++i) {
		if (i > 0) {
			result += ":";
		}
		result += String(subnames[i]);
	}
	return result;
}

NodePath::operator String() const {
	String result = String(get_concatenated_names());
	// The colon is written only when subnames exist, so "/a/b:c:d" prints back as itself.
	if (!subnames.empty()) {
		result += ":";
		result += String(get_concatenated_subnames());
	}
	return result;
}

} // namespace godot
