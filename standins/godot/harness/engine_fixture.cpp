#include <godot_standin/class_access.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/user_folder.hpp>

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace godot::standin::testing {

EngineFixture::EngineFixture() :
		EngineFixture(Options{}) {}

EngineFixture::EngineFixture(Options p_options) :
		options(p_options), user_folder(make_user_folder()) {
	// "user://" of a test never reaches the real user's files.
	UserFolder::set(user_folder);
	set_engine_messages_to_stderr(options.engine_errors_to_stderr);
	EngineHost::get().start();
}

EngineFixture::~EngineFixture() {
	shutdown();
	// Stderr printing goes back on, the Options default, whatever this fixture chose.
	set_engine_messages_to_stderr(true);
	UserFolder::reset();
	std::error_code ignored;
	// The error_code overload keeps a failed removal from throwing out of the destructor.
	std::filesystem::remove_all(user_folder, ignored);
}

std::filesystem::path EngineFixture::make_user_folder() {
	// The process id and a per-process serial keep folders apart, both across fixtures and across
	// concurrent test processes: godot-test-user-4242-0, then -1.
	static std::atomic<int> serial{ 0 };
	return std::filesystem::temp_directory_path() /
			("godot-test-user-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
}

SceneTree *EngineFixture::tree() const {
	return EngineHost::get().get_tree();
}

Window *EngineFixture::root() const {
	SceneTree *current = tree();
	return current != nullptr ? current->get_root() : nullptr;
}

void EngineFixture::boot(const std::vector<Node *> &p_autoloads_in_order, Node *p_main_scene) {
	EngineHost::get().boot(p_autoloads_in_order, p_main_scene);
	booted = true;
}

void EngineFixture::add_node_to_root(Node *p_node) {
	if (!booted) {
		boot({}, nullptr);
	}
	// When there is no root, the macro reports the error and returns without adding the node.
	ERR_FAIL_NULL(root());
	root()->add_child(p_node);
}

void EngineFixture::physics_ticks(int p_count, double p_delta) {
	for (int i = 0; i < p_count; ++i) {
		EngineHost::get().physics_tick(p_delta);
	}
}

void EngineFixture::process_frames(int p_count, double p_delta) {
	for (int i = 0; i < p_count; ++i) {
		EngineHost::get().process_frame(p_delta);
	}
}

bool EngineFixture::iterations(int p_count) {
	for (int i = 0; i < p_count; ++i) {
		// Stops at the first iteration that reports false and skips the rest.
		if (!EngineHost::get().iteration()) {
			return false;
		}
	}
	return true;
}

void EngineFixture::set_editor_hint(bool p_enabled) {
	standin::EngineAccess::set_editor_hint(Engine::get_singleton(), p_enabled);
}

void EngineFixture::shutdown() {
	EngineHost::get().shutdown();
	booted = false;
}

void EngineFixture::restart() {
	// booted ends false, so a later add_to_root boots an empty tree again.
	shutdown();
	EngineHost::get().start();
}

std::vector<std::string> EngineFixture::engine_errors() const {
	return engine_messages.error_texts();
}

size_t EngineFixture::count_engine_errors(std::string_view p_text) const {
	const std::vector<std::string> errors = engine_errors();
	// Counts errors containing the text, so an error containing it twice counts once.
	return static_cast<size_t>(std::count_if(errors.begin(), errors.end(),
			[&](const std::string &p_error) { return p_error.find(p_text) != std::string::npos; }));
}

void EngineFixture::clear_captures() {
	logs.clear();
	engine_messages.clear();
}

} // namespace godot::standin::testing
