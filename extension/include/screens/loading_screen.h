#pragma once

#include "screens/loading_task.h"

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace godot {
class Label;
class Node;
class ProgressBar;
class SceneTree;
class TextureRect;
class Timer;
} // namespace godot

// Every change of screen goes through here. The screen being left shows the loading screen at
// once and everything under the root window but the global service nodes is freed; the loading
// screen loads the next screen's scene on the engine's loader threads while its gear and dots
// move, runs the optional tasks on a worker thread of its own, then swaps the next screen in.
//
// Screens warm the loader up: `preload` the scenes they may switch to when they enter the tree,
// `unload` the same list when they leave it (one constant array of paths serves both).
//
// Threads: everything runs on the main thread except the tasks, which run on the worker; the
// worker shares only `description` (under its lock) and posts deferred calls.
class LoadingScreen : public godot::Control {
    GDCLASS(LoadingScreen, godot::Control)

public:
    static constexpr const char *SCENE_PATH = "res://screens/LoadingScreen.tscn";
    // Root children made from scenes under this folder are the global service nodes.
    static constexpr const char *GLOBAL_NODES_FOLDER = "res://autoload/";

    static constexpr const char *GEAR_ICON_NAME = "GearIcon";
    static constexpr const char *PROGRESS_BAR_NAME = "ProgressBar";
    static constexpr const char *LOADING_LABEL_NAME = "LoadingLabel";
    static constexpr const char *DESCRIPTION_LABEL_NAME = "DescriptionLabel";
    static constexpr const char *TIMER_NAME = "Timer";

    static constexpr const char *LOADING_TEXT = "Loading";

    LoadingScreen();
    // Joins a worker still running and frees a next screen that was never swapped in.
    ~LoadingScreen() override;

    LoadingScreen(const LoadingScreen &) = delete;
    LoadingScreen &operator=(const LoadingScreen &) = delete;

    // Requests the loading screen's own scene, then each path, reusing cached resources.
    static void preload(std::span<const char *const> paths);
    // Collects (waiting for) and drops what `preload` requested; the loading screen's own request
    // only when no switch has consumed it since.
    static void unload(std::span<const char *const> paths);

    static void switch_scene(const char *target_path, godot::SceneTree *tree);
    static void switch_scene(const char *target_path, godot::SceneTree *tree, std::vector<LoadingTask> tasks);
    // Queues every child of the root window but the global service nodes for freeing, in child
    // order.
    static void clear_previous_screen(godot::SceneTree *tree);

    // Keeps a copy of the path; takes the tasks over.
    void set_load_resource(const godot::String &path, std::vector<LoadingTask> &&tasks);

    void _enter_tree() override;
    void _ready() override;
    void _physics_process(double delta) override;
    void _exit_tree() override;

    void on_timer_tick();
    void switch_to_next_scene();
    void update_description_label();

protected:
    static void _bind_methods();

private:
    void process_background_loading();
    // Instantiates the loaded target into `next_scene`; false when it is no scene that builds a
    // node.
    bool take_next_scene();
    // Worker thread.
    void load_resource_background();

    // Set by a switch, which consumes the loading screen's pending request; cleared by `unload`.
    static bool m_switchedScenes;

    // Main thread only, from here to `loading_tasks`.
    godot::TextureRect *gear_icon = nullptr;
    godot::Label *loading_label = nullptr;
    godot::Label *description_label = nullptr;
    godot::ProgressBar *progress_bar = nullptr;
    godot::Timer *timer = nullptr;
    // Owned here until it is swapped in.
    godot::Node *next_scene = nullptr;
    std::uint32_t gear_rotation = 0;
    // Empty when there is nothing (more) to poll.
    std::optional<godot::String> next_scene_path;
    // Handed to the worker when it starts; untouched by the main thread from then on.
    std::vector<LoadingTask> loading_tasks;

    // Written by the worker, read by the main thread, both under description_mutex.
    std::string description = LOADING_TEXT;
    std::mutex description_mutex;

    std::unique_ptr<std::thread> loading_thread;
};
