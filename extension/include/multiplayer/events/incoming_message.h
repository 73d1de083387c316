#pragma once

#include <schemas/game_message_generated.h>

#include <oneapi/tbb/scalable_allocator.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// One datagram received from a peer, on its way from the ICE thread that received it to the
// observer of its message kind. It alone owns a copy of the bytes; moves hand the bytes on
// without copying them, so the verified root stays valid in the new owner.
class IncomingMessage {
public:
    // Copies the bytes; an empty view allocates nothing. IncomingMessage(0, 0, {}) is the
    // empty holder that queues pop into.
    IncomingMessage(std::int64_t sender_player_id, std::int64_t sender_ice_request_id, const std::string_view &bytes);

    // Deep copy; the copy of a verified message is verified too.
    IncomingMessage(const IncomingMessage &other);
    IncomingMessage &operator=(const IncomingMessage &other);

    // The source is left empty: ids 0, no bytes, no message.
    IncomingMessage(IncomingMessage &&other) noexcept;
    IncomingMessage &operator=(IncomingMessage &&other) noexcept;

    ~IncomingMessage() = default;

    // Runs the FlatBuffers verifier (default limits) over the bytes; on success the root
    // becomes readable through get_message.
    bool deserialise();

    [[nodiscard]] std::int64_t get_player_id() const;

    // The bytes held, as received (a datagram may carry bytes beyond its message).
    [[nodiscard]] std::size_t get_size() const;

    // Null until deserialise succeeds.
    [[nodiscard]] const flatice::GameMessage *get_message() const;

private:
    // Datagrams arrive on ICE threads and are freed on others.
    using ScalableBytes = std::vector<std::uint8_t, tbb::scalable_allocator<std::uint8_t>>;

    // The root inside our own buffer, for a buffer already known to be valid.
    [[nodiscard]] const flatice::GameMessage *root_of_verified_buffer() const;

    std::int64_t player_id;
    std::int64_t ice_request_id;
    ScalableBytes buffer;
    const flatice::GameMessage *message = nullptr;
};
