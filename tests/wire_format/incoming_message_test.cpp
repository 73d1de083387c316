/*
 * Checks how IncomingMessage owns and verifies one datagram: construction copies the bytes into a
 * single buffer from the scalable allocator, deserialise() verifies that buffer and only then
 * exposes the root message, and copying, moving and assigning each decide whether bytes are
 * reallocated, freed or handed over. AllocatorBalance snapshots the probe's process-wide counters
 * when built, so each test creates it after its own setup and counts only the allocations and
 * frees of the step under test. The fixture keeps two sample game messages as std::string
 * datagrams.
 */
#include "multiplayer/events/incoming_message.h"
#include "sample_messages.h"
#include "scalable_allocator_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace {

using wire_samples::Bytes;

// Uses the pointer-and-length constructor, so zero bytes inside the FlatBuffers data are kept
// rather than ending the string early.
std::string as_string(const Bytes &bytes) {
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

// Takes and gives back from the scalable allocator between construction and now.
class AllocatorBalance {
public:
    // The probe's counters keep running for the whole process, so subtracting the snapshot
    // isolates the calls made since this object was built.
    [[nodiscard]] std::size_t allocations() const {
        return scalable_allocator_probe::counts().allocations - start.allocations;
    }
    [[nodiscard]] std::size_t frees() const { return scalable_allocator_probe::counts().frees - start.frees; }

private:
    // Default member initialiser: the snapshot is taken when the balance object is constructed,
    // which is why tests declare it right before the step they measure.
    scalable_allocator_probe::Counts start = scalable_allocator_probe::counts();
};

class IncomingMessageTest : public testing::Test {
protected:
    const std::string score_bytes =
        as_string(wire_samples::build_game_message(flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED));
    const std::string heartbeat_bytes =
        as_string(wire_samples::build_game_message(flatice::GAME_MESSAGE_TYPE_HEARTBEAT));
};

TEST_F(IncomingMessageTest, CopiesTheBytesIntoOneScalableBufferOfTheirSize) {
    std::string datagram = score_bytes;
    const AllocatorBalance balance;
    // Constructed after the balance, so the single allocation counted below is this copy of the
    // datagram.
    IncomingMessage message(11, 22, datagram);

    EXPECT_EQ(balance.allocations(), 1U);
    // The buffer is exactly the datagram's size, score_bytes.size(), with no padding or terminator
    // added.
    EXPECT_EQ(scalable_allocator_probe::counts().last_allocation_size, score_bytes.size());
    EXPECT_EQ(message.get_player_id(), 11);
    // Construction alone never verifies; the root stays null until deserialise() succeeds.
    EXPECT_EQ(message.get_message(), nullptr);

    // Zeroing the caller's string before verifying proves the message reads its own copy: the
    // score still comes back as wire_samples::SCORE.
    datagram.assign(datagram.size(), '\0');
    ASSERT_TRUE(message.deserialise());
    EXPECT_EQ(message.get_message()->message_as_GAME_SCORE_UPDATED()->score(), wire_samples::SCORE);
}

TEST_F(IncomingMessageTest, EmptyDatagramAllocatesNothingAndNeverVerifies) {
    const AllocatorBalance balance;
    // An empty datagram takes no buffer at all, and deserialise() then fails rather than verifying
    // zero bytes.
    IncomingMessage message(0, 0, std::string_view());

    EXPECT_EQ(balance.allocations(), 0U);
    EXPECT_FALSE(message.deserialise());
    EXPECT_EQ(message.get_message(), nullptr);
}

TEST_F(IncomingMessageTest, CopyOfAVerifiedMessageIsVerifiedInItsOwnBytes) {
    IncomingMessage original(11, 22, heartbeat_bytes);
    ASSERT_TRUE(original.deserialise());
    const AllocatorBalance balance;

    const IncomingMessage copy(original);

    EXPECT_EQ(balance.allocations(), 1U);
    EXPECT_EQ(copy.get_player_id(), 11);
    ASSERT_NE(copy.get_message(), nullptr);
    // The roots differ because the copy points into its own newly allocated bytes, not into the
    // original's buffer.
    EXPECT_NE(copy.get_message(), original.get_message());
    EXPECT_EQ(copy.get_message()->message_as_HEARTBEAT()->timestamp_ms(), wire_samples::TIMESTAMP_MS);
}

TEST_F(IncomingMessageTest, CopyOfAnUnverifiedMessageIsUnverified) {
    const IncomingMessage original(11, 22, heartbeat_bytes);

    // A copy of a message that was never deserialised stays unverified; deserialise() on the copy
    // then succeeds from its own bytes.
    IncomingMessage copy(original);

    EXPECT_EQ(copy.get_message(), nullptr);
    EXPECT_TRUE(copy.deserialise());
}

TEST_F(IncomingMessageTest, CopyAssignmentReplacesTheTargetsBytes) {
    IncomingMessage source(11, 22, heartbeat_bytes);
    ASSERT_TRUE(source.deserialise());
    IncomingMessage target(33, 44, score_bytes);
    ASSERT_TRUE(target.deserialise());
    const AllocatorBalance balance;

    // Copy assignment returns the target's old score buffer (one free) and allocates one new
    // buffer for the heartbeat bytes.
    target = source;

    EXPECT_EQ(balance.frees(), 1U);
    EXPECT_EQ(balance.allocations(), 1U);
    EXPECT_EQ(target.get_player_id(), 11);
    ASSERT_NE(target.get_message(), nullptr);
    EXPECT_NE(target.get_message(), source.get_message());
    EXPECT_EQ(target.get_message()->message_type(), flatice::GAME_MESSAGE_TYPE_HEARTBEAT);
}

TEST_F(IncomingMessageTest, CopyAssignmentFromAnEmptyMessageLeavesNoBytes) {
    const IncomingMessage empty(0, 0, std::string_view());
    IncomingMessage target(33, 44, score_bytes);
    ASSERT_TRUE(target.deserialise());
    const AllocatorBalance balance;

    // The old buffer is freed and nothing is allocated because the source has no bytes, so the
    // target can no longer verify.
    target = empty;

    EXPECT_EQ(balance.frees(), 1U);
    EXPECT_EQ(balance.allocations(), 0U);
    EXPECT_EQ(target.get_message(), nullptr);
    EXPECT_FALSE(target.deserialise());
}

TEST_F(IncomingMessageTest, SelfAssignmentChangesNothing) {
    IncomingMessage message(11, 22, score_bytes);
    ASSERT_TRUE(message.deserialise());
    const flatice::GameMessage *root = message.get_message();
    const AllocatorBalance balance;

    IncomingMessage &alias = message;
    // Copy and move self-assignment through an alias must neither free nor reallocate, and the
    // root keeps the same address.
    message = alias;
    message = std::move(alias);

    EXPECT_EQ(balance.allocations(), 0U);
    EXPECT_EQ(balance.frees(), 0U);
    EXPECT_EQ(message.get_player_id(), 11);
    EXPECT_EQ(message.get_message(), root);
}

TEST_F(IncomingMessageTest, MoveHandsOverTheBytesAndLeavesTheSourceEmpty) {
    IncomingMessage source(11, 22, score_bytes);
    ASSERT_TRUE(source.deserialise());
    const flatice::GameMessage *root = source.get_message();
    const AllocatorBalance balance;
    {
        IncomingMessage moved_from(std::move(source));
        // Two moves in a row pass the same buffer on, so target's root is the address source
        // verified.
        const IncomingMessage target(std::move(moved_from));

        EXPECT_EQ(target.get_player_id(), 11);
        EXPECT_EQ(target.get_message(), root);
        // A moved-from message reads as player 0 with no bytes, like one built from an empty
        // datagram.
        EXPECT_EQ(moved_from.get_player_id(), 0);
        EXPECT_EQ(moved_from.get_message(), nullptr);
        EXPECT_FALSE(moved_from.deserialise());
    }
    EXPECT_EQ(balance.allocations(), 0U);
    // The only free is target's buffer at the end of the block; moved_from held nothing by then,
    // and neither move allocated.
    EXPECT_EQ(balance.frees(), 1U);
}

TEST_F(IncomingMessageTest, MoveAssignmentFreesTheTargetsOldBytesOnly) {
    IncomingMessage source(11, 22, heartbeat_bytes);
    ASSERT_TRUE(source.deserialise());
    const flatice::GameMessage *root = source.get_message();
    IncomingMessage target(0, 0, std::string_view());
    IncomingMessage old_target(33, 44, score_bytes);
    const AllocatorBalance balance;

    // old_target's score buffer is freed here, the one free counted below; the heartbeat buffer
    // then moves on to target, whose empty state frees nothing.
    old_target = std::move(source);
    target = std::move(old_target);

    EXPECT_EQ(balance.allocations(), 0U);
    EXPECT_EQ(balance.frees(), 1U);
    EXPECT_EQ(target.get_player_id(), 11);
    EXPECT_EQ(target.get_message(), root);
    EXPECT_EQ(source.get_player_id(), 0);
    EXPECT_EQ(source.get_message(), nullptr);
    EXPECT_EQ(old_target.get_message(), nullptr);
}

TEST_F(IncomingMessageTest, FailedVerificationClearsAnEarlierResult) {
    IncomingMessage message(11, 22, score_bytes);
    ASSERT_TRUE(message.deserialise());
    // The first 11 bytes of the score message, which cannot verify.
    IncomingMessage truncated(11, 22, std::string_view(score_bytes).substr(0, 11));

    // Assigning the unverified, truncated message drops the earlier verified root along with the
    // old bytes.
    message = truncated;

    EXPECT_EQ(message.get_message(), nullptr);
    EXPECT_FALSE(message.deserialise());
}

} // namespace
