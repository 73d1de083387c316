/*
 * Checks OpusData's buffer ownership: a packet takes one buffer of the maximum packet size from
 * the scalable allocator when built and returns it when destroyed, set_size() stores the value it
 * is given but reports success only for positive sizes, and moves pass the same buffer pointer
 * along without allocating, leaving the source with a null buffer and size 0.
 */
#include "scalable_allocator_probe.h"
#include "voice_chat/opus_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <utility>

namespace {

TEST(OpusData, TakesTheLargestPacketFromTheScalableAllocator) {
    const auto before = scalable_allocator_probe::counts();
    {
        OpusData packet;

        EXPECT_EQ(scalable_allocator_probe::counts().allocations, before.allocations + 1);
        // The size requested must match MAX_PACKET_SIZE, since the memset below writes that many
        // bytes into the buffer.
        EXPECT_EQ(scalable_allocator_probe::counts().last_allocation_size, 3828U);
        ASSERT_NE(packet.get_data(), nullptr);
        EXPECT_EQ(packet.get_size(), 0);
        // Fills every byte up to MAX_PACKET_SIZE, which would overrun a buffer smaller than that
        // constant.
        std::memset(packet.get_data(), 0xab, OpusData::MAX_PACKET_SIZE);
    }
    // The destructor's free is counted only after the block closes.
    EXPECT_EQ(scalable_allocator_probe::counts().frees, before.frees + 1);
}

struct SizeCase {
    std::int32_t size;
    bool accepted;
};

// GoogleTest calls this to name each case in its output, for example "size -3".
void PrintTo(const SizeCase &size_case, std::ostream *out) {
    *out << "size " << size_case.size;
}

class OpusDataSize : public testing::TestWithParam<SizeCase> {};

TEST_P(OpusDataSize, StoresTheSizeAndAcceptsOnlyPositiveOnes) {
    OpusData packet;

    EXPECT_EQ(packet.set_size(GetParam().size), GetParam().accepted);
    // The stored size is the value passed even when rejected: size -3 returns false and still
    // reads back as -3.
    EXPECT_EQ(packet.get_size(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(EncoderResults, OpusDataSize,
                         testing::Values(SizeCase{0, false}, SizeCase{-3, false}, SizeCase{1, true}, SizeCase{57, true},
                                         SizeCase{3828, true}));

TEST(OpusData, MoveHandsOverTheBufferWithoutCopying) {
    OpusData source;
    source.get_data()[0] = 0x5a;
    source.set_size(57);
    const std::uint8_t *bytes = source.get_data();
    const auto before = scalable_allocator_probe::counts();
    {
        const OpusData target(std::move(source));

        // Same address and same contents: the buffer moved rather than being copied.
        EXPECT_EQ(target.get_data(), bytes);
        EXPECT_EQ(target.get_data()[0], 0x5a);
        EXPECT_EQ(target.get_size(), 57);
        EXPECT_EQ(source.get_data(), nullptr);
        EXPECT_EQ(source.get_size(), 0);
    }
    EXPECT_EQ(scalable_allocator_probe::counts().allocations, before.allocations);
    // The single free is target's at the end of the block; the moved-from source frees nothing.
    EXPECT_EQ(scalable_allocator_probe::counts().frees, before.frees + 1);
}

TEST(OpusData, MoveAssignmentReturnsTheTargetsOwnBufferFirst) {
    OpusData source;
    source.set_size(9);
    const std::uint8_t *bytes = source.get_data();
    OpusData target;
    const auto before = scalable_allocator_probe::counts();

    target = std::move(source);

    // The target's own buffer is freed during the assignment, before source's buffer takes its
    // place.
    EXPECT_EQ(scalable_allocator_probe::counts().frees, before.frees + 1);
    EXPECT_EQ(target.get_data(), bytes);
    EXPECT_EQ(target.get_size(), 9);
    EXPECT_EQ(source.get_data(), nullptr);
    EXPECT_EQ(source.get_size(), 0);
}

} // namespace
