/*
 * Tests engine-wide behavior of the scene harness. It covers a runtime class with and without the
 * editor hint, the root window's size and size_changed signal, and Engine and OS settings that
 * last until shutdown. It also covers the capture of log lines and engine errors. Each test works
 * through the engine object from SceneTest, restarting, booting or shutting it down where it needs
 * a fresh state.
 */
#include "scene_test_nodes.hpp"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin/class_access.hpp>

#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

using namespace godot;
using namespace scene_test;

namespace {

class SceneEngineTest : public SceneTest {};

// In the editor a runtime class is an inert placeholder: none of its code runs, its callbacks
// included. Outside the editor it is the class itself.
TEST_F(SceneEngineTest, RuntimeClassInTheEditorIsAnInertPlaceholder) {
	struct Case {
		bool editor;
		int constructed;
		int readied;
		int processed;
	};
	// Each case gives the editor flag and the counts expected after two frames: in the editor
	// nothing runs, and outside it the probe is constructed and readied once and processed on both
	// frames.
	for (const Case &expected : { Case{ true, 0, 0, 0 }, Case{ false, 1, 1, 2 } }) {
		SCOPED_TRACE(expected.editor);
		// Restarting and zeroing the static counters keep the two cases apart. The hint is set
		// before instantiation because construction itself is counted.
		engine.restart();
		engine.set_editor_hint(expected.editor);
		RuntimeProbe::constructed = RuntimeProbe::readied = RuntimeProbe::processed = 0;

		Node *node = Object::cast_to<Node>(ClassDB::instantiate("RuntimeProbe"));
		ASSERT_NE(node, nullptr);
		// The class reports its own name in both cases.
		EXPECT_EQ(node->get_class(), String("RuntimeProbe"));
		engine.add_to_root(node);
		engine.process_frames(2);

		EXPECT_EQ(RuntimeProbe::constructed, expected.constructed);
		EXPECT_EQ(RuntimeProbe::readied, expected.readied);
		EXPECT_EQ(RuntimeProbe::processed, expected.processed);
		EXPECT_EQ(node->is_processing(), !expected.editor);
	}
}

TEST_F(SceneEngineTest, RootWindowSizeIsTheVisibleRectAndResizingEmitsSizeChanged) {
	engine.boot({}, nullptr);
	Window *root = engine.root();
	// The default root size is 1152 by 648, and the visible rect starts at the origin.
	EXPECT_EQ(root->get_visible_rect(), Rect2(0, 0, 1152, 648));
	EXPECT_EQ(root->get_viewport(), root);
	int changes = 0;
	root->connect("size_changed", standin::make_function_callable([&](const Variant **, int) {
		++changes;
		return Variant();
	},
										  root));

	root->set_size(Vector2(720, 1280));
	// Setting the same size twice emits size_changed only once.
	root->set_size(Vector2(720, 1280));

	EXPECT_EQ(changes, 1);
	EXPECT_EQ(root->get_visible_rect(), Rect2(0, 0, 720, 1280));
}

TEST_F(SceneEngineTest, TestSettingsOfEngineAndOsLastUntilShutdown) {
	Engine *engine_singleton = Engine::get_singleton();
	OS *os = OS::get_singleton();
	for (const char *feature : { "mobile", "android", "ios" }) {
		EXPECT_FALSE(os->has_feature(feature)) << feature;
	}
	EXPECT_TRUE(os->request_permission("RECORD_AUDIO"));
	EXPECT_EQ(engine_singleton->get_frames_per_second(), 60.0);

	// The Access classes override the feature set, the permission answer and the frame rate for
	// this test.
	standin::OSAccess::set_feature(os, "mobile", true);
	standin::OSAccess::set_permission_answer(os, false);
	standin::EngineAccess::set_frames_per_second(engine_singleton, 42);
	engine.set_editor_hint(true);
	EXPECT_TRUE(os->has_feature("mobile"));
	EXPECT_FALSE(os->request_permission("RECORD_AUDIO"));
	EXPECT_EQ(engine_singleton->get_frames_per_second(), 42.0);
	EXPECT_TRUE(engine_singleton->is_editor_hint());

	// Shutdown restores each of the four values changed above to its default.
	engine.shutdown();
	EXPECT_FALSE(os->has_feature("mobile"));
	EXPECT_TRUE(os->request_permission("RECORD_AUDIO"));
	EXPECT_EQ(engine_singleton->get_frames_per_second(), 60.0);
	EXPECT_FALSE(engine_singleton->is_editor_hint());
}

TEST_F(SceneEngineTest, HarnessCapturesLogLinesAndEngineErrors) {
	SPDLOG_WARN("voice chat unavailable: {}", 3);
	SPDLOG_INFO("connected");
	ERR_PRINT("engine trouble");

	// Log lines are counted by text and level name, so a warning is never counted as an error.
	EXPECT_EQ(engine.count_log_messages("voice chat unavailable: 3", "WARNING"), 1u);
	EXPECT_EQ(engine.count_log_messages("voice chat unavailable", "ERROR"), 0u);
	const std::vector<standin::testing::LogRecord> records = engine.log_records();
	ASSERT_FALSE(records.empty());
	// Records keep only the base name of the source file.
	EXPECT_EQ(records.front().file, "scene_engine_test.cpp");
	EXPECT_EQ(engine.count_engine_errors("engine trouble"), 1u);

	// clear_captures empties both the log capture and the engine-error capture.
	engine.clear_captures();
	EXPECT_TRUE(engine.log_messages().empty());
	EXPECT_TRUE(engine.engine_errors().empty());
}

} // namespace
