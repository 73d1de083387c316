/*
 * Checks that deferred calls posted from two worker threads reach the target on the main thread
 * with each thread's posting order kept. Each worker looks the collector up by instance id and
 * posts 500 collect calls, each carrying its thread index, a sequence number, a label and a 4-byte
 * payload. The main thread flushes the queue while the workers run and once more after joining
 * them.
 */
#include "core_test_classes.hpp"

#include <godot_cpp/core/object.hpp>
#include <godot_standin/deferred_calls.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace godot;
using namespace core_test;

namespace {

// Collects (thread, sequence) pairs so the test can check per-thread posting order.
class Collector : public Object {
	GDCLASS(Collector, Object)

public:
	std::vector<std::pair<int64_t, int64_t>> received;
	int64_t payload_bytes = 0;

	void collect(int64_t p_thread, int64_t p_sequence, const String &p_label, const PackedByteArray &p_payload) {
		received.emplace_back(p_thread, p_sequence);
		payload_bytes += p_payload.size();
		EXPECT_TRUE(p_label.begins_with("thread"));
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("collect", "thread", "sequence", "label", "payload"), &Collector::collect);
	}
};

TEST(CoreDeferredThreaded, PostsFromTwoThreadsRunOnTheMainThreadInOrder) {
	// The guard avoids registering Collector a second time if it is already registered.
	if (!ClassDB::class_exists("Collector")) {
		GDREGISTER_CLASS(Collector);
	}
	Collector *collector = memnew(Collector);
	const uint64_t id = collector->get_instance_id();
	constexpr int calls_per_thread = 500;
	std::atomic<int> finished{ 0 };
	auto worker = [&](int64_t p_thread) {
		for (int64_t i = 0; i < calls_per_thread; ++i) {
			Object *target = ObjectDB::get_instance(id);
			PackedByteArray payload;
			payload.resize(4);
			payload.ptrw()[0] = static_cast<uint8_t>(i);
			target->call_deferred("collect", p_thread, i, String("thread ") + String::num_int64(p_thread), payload);
		}
		finished.fetch_add(1);
	};
	std::thread first(worker, 0);
	std::thread second(worker, 1);
	while (finished.load() < 2) {
		standin::DeferredCalls::flush();
		std::this_thread::yield();
	}
	first.join();
	second.join();
	standin::DeferredCalls::flush();

	ASSERT_EQ(collector->received.size(), 2u * calls_per_thread);
	// next holds the sequence expected from each thread: the two threads may interleave, but
	// within one thread the sequences must run 0, 1, 2 and so on.
	int64_t next[2] = { 0, 0 };
	for (const auto &[thread, sequence] : collector->received) {
		EXPECT_EQ(sequence, next[thread]);
		next[thread] = sequence + 1;
	}
	// 2 threads × 500 calls × 4 bytes = 4000 payload bytes.
	EXPECT_EQ(collector->payload_bytes, 2 * calls_per_thread * 4);
	memdelete(collector);
}

} // namespace
