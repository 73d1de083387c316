// Server buffers as the sync manager receives them: verified with the FlatBuffers verifier's
// default limits, then read in full when accepted.
#include "message_readers.h"

#include <flatbuffers/verifier.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    flatbuffers::Verifier verifier(data, size);
    if (!flatsync::VerifySyncMessageBuffer(verifier)) {
        return 0;
    }
    message_readers::Digest digest;
    message_readers::read(*flatsync::GetSyncMessage(data), digest);
    return 0;
}
