// libFuzzer entry point: no input may crash the parser, and whatever parses must survive a
// write and re-read unchanged (compared as written text, since NaN never equals itself).

#include "text_format/parser.hpp"
#include "text_format/writer.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace godot::standin::text;

void check_document_round_trip(std::string_view input) {
	const auto parsed = parse_document(input);
	if (!parsed.ok()) {
		return;
	}
	const std::string written = write_document(parsed.value());
	const auto reread = parse_document(written);
	if (!reread.ok() || write_document(reread.value()) != written) {
		__builtin_trap();
	}
}

void check_value_round_trip(std::string_view input) {
	const auto parsed = parse_value(input);
	if (!parsed.ok()) {
		return;
	}
	const std::string written = write_value(parsed.value());
	const auto reread = parse_value(written);
	if (!reread.ok() || write_value(reread.value()) != written) {
		__builtin_trap();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string_view input(reinterpret_cast<const char *>(data), size);
	check_document_round_trip(input);
	check_value_round_trip(input);
	return 0;
}
