#pragma once

#include <schemas/game_message_generated.h>
#include <schemas/sync_message_generated.h>

#include <bit>
#include <cstdint>
#include <string_view>

// Read every field a verified message carries, through the generated accessors, the way the
// handlers do. Anything the verifier let through but the accessors cannot read safely shows
// up as a sanitizer report.
namespace message_readers {

class Digest {
public:
    template <typename Scalar> void add(Scalar value) { total = total * 31 + static_cast<std::uint64_t>(value); }

    // Any bit pattern, NaN included, arrives from the network.
    void add(float value) { add(std::bit_cast<std::uint32_t>(value)); }

    void add(const flatbuffers::String *text) {
        if (text == nullptr) {
            return;
        }
        for (const char character : text->string_view()) {
            add(character);
        }
    }

    [[nodiscard]] std::uint64_t value() const { return total; }

private:
    std::uint64_t total = 0;
};

void read(const flatsync::SyncMessage &message, Digest &digest);
void read(const flatice::GameMessage &message, Digest &digest);

} // namespace message_readers
