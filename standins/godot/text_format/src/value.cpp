/*
 * Reads a double, or an int64 widened to double, as a real; other kinds give nullopt.
 */
#include "text_format/value.hpp"

namespace godot::standin::text {

std::optional<double> Value::as_real() const {
	if (const auto *real = get_if<double>()) {
		return *real;
	}
	if (const auto *integer = get_if<std::int64_t>()) {
		return static_cast<double>(*integer);
	}
	return std::nullopt;
}

} // namespace godot::standin::text
