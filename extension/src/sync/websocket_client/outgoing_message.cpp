/*
 * Owns a private copy of an outgoing message's bytes in a block from TBB's scalable allocator,
 * released by a matching deleter, and hands out a view of that copy.
 */
#include "sync/websocket_client/outgoing_message.h"

#include <oneapi/tbb/scalable_allocator.h>

#include <algorithm>
#include <new>
#include <utility>

namespace {

char *copy_to_scalable_block(std::string_view bytes) {
    // One byte at least: scalable_malloc(0) may answer null, which is no allocation failure.
    void *block = scalable_malloc(std::max<std::size_t>(bytes.size(), 1));
    // Failure throws, so a constructed message never holds a null block.
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    auto *characters = static_cast<char *>(block);
    std::copy(bytes.begin(), bytes.end(), characters);
    return characters;
}

} // namespace

void OutgoingMessage::ScalableFree::operator()(char *block) const {
    scalable_free(block);
}

// The copy lets the caller's buffer go away before the message is written.
OutgoingMessage::OutgoingMessage(std::string_view bytes) : block(copy_to_scalable_block(bytes)), size(bytes.size()) {}

// The source is left with size 0, so its bytes() is an empty view.
OutgoingMessage::OutgoingMessage(OutgoingMessage &&other) noexcept
    : block(std::move(other.block)), size(std::exchange(other.size, 0)) {}

OutgoingMessage &OutgoingMessage::operator=(OutgoingMessage &&other) noexcept {
    if (this != &other) {
        block = std::move(other.block);
        size = std::exchange(other.size, 0);
    }
    return *this;
}

std::string_view OutgoingMessage::bytes() const {
    return {block.get(), size};
}
