#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

// A copy of one outgoing message, waiting in the write queue until its write completes. The
// block comes from the scalable allocator: it is filled on the main thread and freed on the
// network thread.
class OutgoingMessage {
public:
    // Copies `bytes`; a failed allocation raises std::bad_alloc.
    explicit OutgoingMessage(std::string_view bytes);

    // A moved-from message holds no bytes.
    OutgoingMessage(OutgoingMessage &&other) noexcept;
    OutgoingMessage &operator=(OutgoingMessage &&other) noexcept;
    OutgoingMessage(const OutgoingMessage &) = delete;
    OutgoingMessage &operator=(const OutgoingMessage &) = delete;
    ~OutgoingMessage() = default;

    [[nodiscard]] std::string_view bytes() const;

private:
    struct ScalableFree {
        void operator()(char *block) const;
    };

    std::unique_ptr<char[], ScalableFree> block;
    std::size_t size = 0;
};
