// Peer datagrams through the received-message envelope: copied, verified, read in full when
// accepted, then copied and moved on as the coordinator and the observers do. The envelope's
// buffer comes from malloc here (scalable_allocator_probe.cpp), so AddressSanitizer guards it.
#include "message_readers.h"
#include "multiplayer/events/incoming_message.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::uint64_t digest_of(const IncomingMessage &message) {
    message_readers::Digest digest;
    message_readers::read(*message.get_message(), digest);
    return digest.value();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    IncomingMessage message(1, 2, std::string_view(reinterpret_cast<const char *>(data), size));
    const bool verified = message.deserialise();
    require(verified == (message.get_message() != nullptr));
    if (!verified) {
        return 0;
    }
    const std::uint64_t digest = digest_of(message);

    const IncomingMessage copy(message);
    require(copy.get_message() != nullptr && digest_of(copy) == digest);

    const IncomingMessage moved(std::move(message));
    require(message.get_message() == nullptr && message.get_player_id() == 0);
    require(moved.get_message() != nullptr && digest_of(moved) == digest);
    return 0;
}
