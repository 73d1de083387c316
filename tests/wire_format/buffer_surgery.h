#pragma once

#include <flatbuffers/flatbuffers.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// Helpers that locate parts of a valid buffer through its accessors, so that tests can break
// exactly one rule of the format.
namespace buffer_surgery {

using Bytes = std::vector<std::uint8_t>;

// Byte position of an object that lies inside bytes.
inline std::size_t position_of(const Bytes &bytes, const void *inside) {
    const auto *address = static_cast<const std::uint8_t *>(inside);
    if (address < bytes.data() || address >= bytes.data() + bytes.size()) {
        throw std::out_of_range("object outside the buffer");
    }
    return static_cast<std::size_t>(address - bytes.data());
}

// Offset of a field inside its table; 0 when the table does not carry it.
template <typename GeneratedTable>
flatbuffers::voffset_t field_offset(const GeneratedTable &table, flatbuffers::voffset_t field) {
    // Generated tables derive privately from flatbuffers::Table, which holds no data of its own.
    return reinterpret_cast<const flatbuffers::Table &>(table).GetOptionalFieldOffset(field);
}

template <typename GeneratedTable> bool has_field(const GeneratedTable &table, flatbuffers::voffset_t field) {
    return field_offset(table, field) != 0;
}

// Byte position of a field that the table carries.
template <typename GeneratedTable>
std::size_t field_position(const Bytes &bytes, const GeneratedTable &table, flatbuffers::voffset_t field) {
    const flatbuffers::voffset_t offset = field_offset(table, field);
    if (offset == 0) {
        throw std::logic_error("field absent");
    }
    return position_of(bytes, &table) + offset;
}

inline std::uint32_t read_u32(const Bytes &bytes, std::size_t position) {
    return flatbuffers::ReadScalar<std::uint32_t>(bytes.data() + position);
}

inline void write_u32(Bytes &bytes, std::size_t position, std::uint32_t value) {
    flatbuffers::WriteScalar<std::uint32_t>(bytes.data() + position, value);
}

// Moves the target of the offset stored at position by delta bytes.
inline void shift_offset(Bytes &bytes, std::size_t position, std::int64_t delta) {
    write_u32(bytes, position, static_cast<std::uint32_t>(read_u32(bytes, position) + delta));
}

// Copies the vector that the offset field at field_position points to onto the end of the
// buffer, its length word on an 8-byte boundary and so its elements at 4 mod 8, and points
// the field at the copy.
inline void move_vector_elements_off_eight(Bytes &bytes, std::size_t field_position, std::size_t element_size) {
    const std::size_t vector = field_position + read_u32(bytes, field_position);
    const std::size_t length = sizeof(std::uint32_t) + read_u32(bytes, vector) * element_size;
    const Bytes copy(bytes.begin() + static_cast<std::ptrdiff_t>(vector),
                     bytes.begin() + static_cast<std::ptrdiff_t>(vector + length));
    const std::size_t target = (bytes.size() + 7) / 8 * 8;
    bytes.resize(target, 0);
    bytes.insert(bytes.end(), copy.begin(), copy.end());
    write_u32(bytes, field_position, static_cast<std::uint32_t>(target - field_position));
}

} // namespace buffer_surgery
