#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;

namespace {

std::vector<std::string> &heard() {
	static std::vector<std::string> lines;
	return lines;
}

// Two levels of extension classes, each with its own _notification, and one level without.
class OuterListener : public Node {
	GDCLASS(OuterListener, Node)

protected:
	static void _bind_methods() {}
	void _notification(int p_what) { heard().push_back("outer " + std::to_string(p_what)); }
};

class SilentMiddle : public OuterListener {
	GDCLASS(SilentMiddle, OuterListener)

protected:
	static void _bind_methods() {}
};

class InnerListener : public SilentMiddle {
	GDCLASS(InnerListener, SilentMiddle)

protected:
	static void _bind_methods() {}
	void _notification(int p_what) { heard().push_back("inner " + std::to_string(p_what)); }
};

class SceneNotificationTest : public godot::standin::testing::EngineTest {
protected:
	void SetUp() override {
		if (!ClassDB::class_exists("OuterListener")) {
			GDREGISTER_CLASS(OuterListener);
			GDREGISTER_CLASS(SilentMiddle);
			GDREGISTER_CLASS(InnerListener);
		}
		heard().clear();
	}
};

// As in the engine: the topmost class first, the most derived first when reversed, and a
// class without its own _notification is not called a second time through its parent's.
TEST_F(SceneNotificationTest, EachExtensionClassHearsOnceInClassOrder) {
	InnerListener *node = memnew(InnerListener);
	node->notification(Node::NOTIFICATION_READY);
	EXPECT_EQ(heard(), (std::vector<std::string>{ "outer 13", "inner 13" }));
	heard().clear();
	node->notification(Node::NOTIFICATION_EXIT_TREE, true);
	EXPECT_EQ(heard(), (std::vector<std::string>{ "inner 11", "outer 11" }));
	memdelete(node);
}

TEST_F(SceneNotificationTest, TreeAndFrameNotificationsReachTheExtension) {
	OuterListener *node = engine.add_to_root(memnew(OuterListener));
	EXPECT_EQ(heard(), (std::vector<std::string>{ "outer 18", "outer 10", "outer 27", "outer 13" }));
	heard().clear();
	node->set_process(true);
	engine.process_frames(1);
	EXPECT_EQ(heard(), std::vector<std::string>{ "outer 17" });
	heard().clear();
	engine.root()->remove_child(node);
	EXPECT_EQ(heard(), (std::vector<std::string>{ "outer 11", "outer 19" }));
	memdelete(node);
}

} // namespace
