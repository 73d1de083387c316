/*
 * Wraps an engine object id as a 64-bit number in which zero means no object; it compares, orders
 * and converts like the raw number, so it can key both ordered and hashed containers.
 */
#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace godot {

class ObjectID {
public:
	constexpr ObjectID() = default;
	constexpr explicit ObjectID(uint64_t p_id) :
			id(p_id) {}

	constexpr bool is_valid() const { return id != 0; }
	constexpr bool is_null() const { return id == 0; }
	constexpr operator uint64_t() const { return id; }

	constexpr bool operator==(const ObjectID &p_other) const = default;
	constexpr std::strong_ordering operator<=>(const ObjectID &p_other) const = default;

private:
	uint64_t id = 0;
};

} // namespace godot

template <>
struct std::hash<godot::ObjectID> {
	// Hashes the raw id through the implicit conversion to uint64_t.
	size_t operator()(const godot::ObjectID &p_id) const noexcept { return std::hash<uint64_t>()(p_id); }
};
