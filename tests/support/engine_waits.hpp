#pragma once

#include "bounded_wait.hpp"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include <chrono>
#include <functional>
#include <thread>

// Bounded waits on the engine's own progress: the tests run the main loop themselves, so a wait
// is whole engine iterations until its condition holds.
namespace test_support {

// Whole engine iterations until `done` holds; false when it still does not after `limit`.
inline bool iterate_until(godot::standin::testing::EngineFixture &engine, const std::function<bool()> &done,
                          Clock::duration limit) {
    const Clock::time_point deadline = deadline_in(limit);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        engine.iterations(1);
        // Leaves the loaders' and the network's threads a moment between frames.
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
    return true;
}

// Until the current scene is the root of `scene_path`.
inline bool iterate_until_current(godot::standin::testing::EngineFixture &engine, const char *scene_path,
                                  Clock::duration limit) {
    return iterate_until(
        engine,
        [&] {
            const godot::Node *scene = engine.tree()->get_current_scene();
            return scene != nullptr && scene->get_scene_file_path() == godot::String(scene_path);
        },
        limit);
}

} // namespace test_support
