/*
 * Checks that ClassDB stays usable from several threads while the main thread registers a new
 * class. Three workers repeatedly exercise built-in engine classes, and once LateNode exists they
 * use it fully. The main thread waits until every worker has finished at least one round before
 * registering, so the registration overlaps live look-ups. It then joins the workers and
 * unregisters LateNode so the class is gone again.
 */
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/class_db_introspection.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace godot;

namespace {

// Registered by the main thread while workers look classes up.
class LateNode : public Node {
	GDCLASS(LateNode, Node)

public:
	void ping() {}
	void set_level(int64_t p_level) { level = p_level; }
	int64_t get_level() const { return level; }

protected:
	// Binds a method, a signal and a property backed by set_level/get_level; use_late_class checks
	// a method, the signal and the property, so any of them missing when the class becomes visible
	// fails the test.
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("ping"), &LateNode::ping);
		ClassDB::bind_method(D_METHOD("set_level", "level"), &LateNode::set_level);
		ClassDB::bind_method(D_METHOD("get_level"), &LateNode::get_level);
		ADD_SIGNAL(MethodInfo("pinged"));
		ADD_PROPERTY(PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
	}

private:
	// 7 is the value use_late_class expects to read back through the "level" property.
	int64_t level = 7;
};

// What a loader thread does with the engine classes: look-ups, instances and property reads.
void use_engine_classes() {
	EXPECT_TRUE(ClassDB::class_exists("Timer"));
	EXPECT_TRUE(ClassDB::is_parent_class("Window", "Node"));
	EXPECT_EQ(ClassDB::get_parent_class("Timer"), StringName("Node"));
	EXPECT_NE(ClassDB::get_method("Timer", "start"), nullptr);
	EXPECT_TRUE(ClassDB::has_signal("Timer", "timeout"));
	Object *timer = ClassDB::instantiate("Timer");
	ASSERT_NE(timer, nullptr);
	EXPECT_EQ(timer->get("wait_time"), Variant(1.0));
	memdelete(timer);
}

// Once a worker sees the class at all, it sees it whole.
void use_late_class() {
	EXPECT_TRUE(ClassDB::is_parent_class("LateNode", "Node"));
	EXPECT_TRUE(ClassDB::has_method("LateNode", "ping"));
	EXPECT_TRUE(ClassDB::has_signal("LateNode", "pinged"));
	Object *late = ClassDB::instantiate("LateNode");
	ASSERT_NE(late, nullptr);
	EXPECT_EQ(late->get("level"), Variant(int64_t(7)));
	memdelete(late);
}

TEST(CoreClassDBThreaded, WorkersLookUpAndInstantiateWhileTheMainThreadRegisters) {
	// Precondition: LateNode must not exist yet, or workers could count late uses before the
	// registration below.
	ASSERT_FALSE(ClassDB::class_exists("LateNode"));
	constexpr int worker_count = 3;
	constexpr int late_uses_per_worker = 50;
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	std::atomic<int> workers_running{ 0 };
	std::vector<int> late_uses(worker_count, 0);
	std::vector<std::thread> workers;
	for (int index = 0; index < worker_count; ++index) {
		workers.emplace_back([&, index] {
			bool counted = false;
			// Each worker stops after 50 late-class uses or at the 30-second deadline, and writes
			// only its own slot of late_uses.
			while (late_uses[index] < late_uses_per_worker && std::chrono::steady_clock::now() < deadline) {
				use_engine_classes();
				// Counts the worker once, after its first full round of engine-class use, which
				// the main thread waits for.
				if (!counted) {
					counted = true;
					workers_running.fetch_add(1);
				}
				if (ClassDB::class_exists("LateNode")) {
					use_late_class();
					++late_uses[index];
				}
			}
		});
	}
	// The deadline keeps a worker that never finishes a round from hanging the test here.
	while (workers_running.load() < worker_count && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::yield();
	}

	GDREGISTER_CLASS(LateNode);

	for (std::thread &worker : workers) {
		worker.join();
	}
	standin::ClassDBIntrospection::unregister_extension_class("LateNode");
	EXPECT_EQ(workers_running.load(), worker_count);
	// Every worker must reach 50 uses; a worker that stopped at the deadline leaves a smaller
	// count and fails this check.
	EXPECT_EQ(late_uses, std::vector<int>(worker_count, late_uses_per_worker));
}

} // namespace
