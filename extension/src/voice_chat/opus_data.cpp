/*
 * Owns one Opus packet buffer of MAX_PACKET_SIZE bytes from TBB's scalable allocator, released
 * through ScalableFree, plus the count of bytes in use. Moving hands the buffer over and resets
 * the source's size to 0.
 */
#include "voice_chat/opus_data.h"

#include <oneapi/tbb/scalable_allocator.h>

#include <new>
#include <utility>

namespace {

// Throws std::bad_alloc instead of returning null, so construction either yields a buffer or
// fails.
std::uint8_t *allocate_packet_buffer() {
    void *bytes = scalable_malloc(OpusData::MAX_PACKET_SIZE);
    if (bytes == nullptr) {
        throw std::bad_alloc();
    }
    return static_cast<std::uint8_t *>(bytes);
}

} // namespace

void OpusData::ScalableFree::operator()(std::uint8_t *bytes) const {
    scalable_free(bytes);
}

OpusData::OpusData() : buffer(allocate_packet_buffer()) {}

OpusData::OpusData(OpusData &&other) noexcept : buffer(std::move(other.buffer)), size(std::exchange(other.size, 0)) {}

OpusData &OpusData::operator=(OpusData &&other) noexcept {
    if (this != &other) {
        buffer = std::move(other.buffer);
        size = std::exchange(other.size, 0);
    }
    return *this;
}

std::uint8_t *OpusData::get_data() {
    return buffer.get();
}

const std::uint8_t *OpusData::get_data() const {
    return buffer.get();
}

std::int32_t OpusData::get_size() const {
    return size;
}

// Stores n even when it is zero or negative. The return tells whether the packet holds any bytes:
// 0 or -3 gives false, 40 gives true.
bool OpusData::set_size(std::int32_t n) {
    size = n;
    return n > 0;
}
