/*
 * Checks the counting semaphore from SemaphoreFactory. Wait must block until a post, posts and the
 * initial count each let one wait through, and posts balance waits across many threads. Sleeps can
 * only catch a wait that returns too early, not prove that it blocks.
 */
#include "util/semaphore_factory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(SemaphoreTest, WaitBlocksUntilAnotherThreadPosts) {
    const auto semaphore = SemaphoreFactory::create_semaphore(0);
    std::atomic<bool> passed{false};
    std::thread waiter{[&] {
        semaphore->wait();
        passed = true;
    }};

    // Gives a broken wait the chance to return early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Still false here means wait had not returned before the post.
    EXPECT_FALSE(passed);

    semaphore->post();
    waiter.join();
    EXPECT_TRUE(passed);
}

TEST(SemaphoreTest, TwoPostsLetTwoWaitsThrough) {
    const auto semaphore = SemaphoreFactory::create_semaphore(0);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            semaphore->wait();
            ++passed;
        });
    }
    // Posts may come before either waiter reaches wait, so each post must be remembered.
    semaphore->post();
    semaphore->post();
    for (auto &waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(passed, 2);
}

// Three waits use up the initial count without blocking. The fourth must then wait for the post.
TEST(SemaphoreTest, InitialCountLetsThatManyWaitsThroughWithoutPosts) {
    const auto semaphore = SemaphoreFactory::create_semaphore(3);
    for (int i = 0; i < 3; ++i) {
        semaphore->wait();
    }
    std::atomic<bool> passed{false};
    std::thread waiter{[&] {
        semaphore->wait();
        passed = true;
    }};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(passed);
    semaphore->post();
    // The join returns only once the post has released the waiter.
    waiter.join();
}

// Every post is consumed by exactly one wait, however the threads interleave.
TEST(SemaphoreTest, ManyProducersAndConsumersBalance) {
    constexpr int threads_per_side = 4;
    constexpr int operations_per_thread = 2000;
    const auto semaphore = SemaphoreFactory::create_semaphore(0);
    std::atomic<int> consumed{0};
    std::vector<std::thread> threads;
    // Each round starts one consumer and one producer, so posts equal waits (4 × 2000 = 8000). A
    // lost post would leave a consumer blocked and its join would hang.
    for (int i = 0; i < threads_per_side; ++i) {
        threads.emplace_back([&] {
            for (int op = 0; op < operations_per_thread; ++op) {
                semaphore->wait();
                ++consumed;
            }
        });
        threads.emplace_back([&] {
            for (int op = 0; op < operations_per_thread; ++op) {
                semaphore->post();
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(consumed, threads_per_side * operations_per_thread);
}

} // namespace
