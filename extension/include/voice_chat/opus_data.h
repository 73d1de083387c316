#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One encoded voice packet on its way from the capture path to the broadcast thread. The
// buffer comes from the scalable allocator because it is freed on another thread than the
// one that filled it; moving a packet never copies its bytes.
class OpusData {
public:
    // The largest packet the encoder may write.
    static constexpr std::size_t MAX_PACKET_SIZE = 3828;

    OpusData();

    OpusData(OpusData &&other) noexcept;
    OpusData &operator=(OpusData &&other) noexcept;
    OpusData(const OpusData &) = delete;
    OpusData &operator=(const OpusData &) = delete;

    ~OpusData() = default;

    // MAX_PACKET_SIZE bytes; null after the packet was moved away.
    [[nodiscard]] std::uint8_t *get_data();
    [[nodiscard]] const std::uint8_t *get_data() const;

    [[nodiscard]] std::int32_t get_size() const;

    // Stores the encoder's result; a zero or negative one (an encoder error) answers false.
    bool set_size(std::int32_t n);

private:
    struct ScalableFree {
        void operator()(std::uint8_t *bytes) const;
    };

    std::unique_ptr<std::uint8_t[], ScalableFree> buffer;
    std::int32_t size = 0;
};
