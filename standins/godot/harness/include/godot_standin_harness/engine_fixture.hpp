#pragma once

#include <godot_standin_harness/log_capture.hpp>

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_standin/engine_host.hpp>
#include <godot_standin/error_output.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace godot::standin::testing {

// The engine for one test: starts the host, captures the engine's error prints and the
// library's log lines, and shuts everything down at the end (exit callbacks run, the tree and
// its nodes are freed, Engine and OS settings and the editor hint go back to their defaults).
//
//   EngineFixture engine;
//   engine.boot({ memnew(MyAutoload) }, memnew(MyScene));
//   engine.physics_ticks(3);
//   EXPECT_EQ(engine.count_engine_errors("Node not found"), 0u);
class EngineFixture {
public:
	struct Options {
		// Print engine errors to stderr too (they are captured either way).
		bool engine_errors_to_stderr = true;
	};

	EngineFixture();
	explicit EngineFixture(Options p_options);
	~EngineFixture();
	EngineFixture(const EngineFixture &) = delete;
	EngineFixture &operator=(const EngineFixture &) = delete;

	SceneTree *tree() const;
	Window *root() const;

	// Autoloads (named by the caller) and the main scene join the root before it enters the tree.
	void boot(const std::vector<Node *> &p_autoloads_in_order, Node *p_main_scene = nullptr);
	// Adds p_node under the root, booting an empty tree first if needed; returns p_node.
	template <typename T>
	T *add_to_root(T *p_node) {
		add_node_to_root(p_node);
		return p_node;
	}

	void physics_ticks(int p_count, double p_delta = EngineHost::DEFAULT_FRAME_DELTA);
	void process_frames(int p_count, double p_delta = EngineHost::DEFAULT_FRAME_DELTA);
	// Whole engine iterations (physics ticks due, then a process frame); false once quit.
	bool iterations(int p_count);
	void set_editor_hint(bool p_enabled);
	// Shuts the engine down now, so a test can check what the exit callbacks did. Captures stay.
	void shutdown();
	// A fresh engine: shutdown(), then start again (not booted).
	void restart();

	std::vector<std::string> engine_errors() const;
	size_t count_engine_errors(std::string_view p_text) const;
	std::vector<LogRecord> log_records() const { return logs.records(); }
	std::vector<std::string> log_messages() const { return logs.messages(); }
	size_t count_log_messages(std::string_view p_text, std::string_view p_level = {}) const {
		return logs.count(p_text, p_level);
	}
	void clear_captures();

	// The folder "user://" maps to for this fixture: a fresh temporary one, removed at the end.
	const std::filesystem::path &get_user_folder() const { return user_folder; }

private:
	static std::filesystem::path make_user_folder();
	void add_node_to_root(Node *p_node);

	Options options;
	std::filesystem::path user_folder;
	LogCapture logs;
	EngineMessageCapture engine_messages;
	bool booted = false;
};

// A GoogleTest fixture holding an EngineFixture named `engine`.
class EngineTest : public ::testing::Test {
protected:
	EngineFixture engine;
};

} // namespace godot::standin::testing
