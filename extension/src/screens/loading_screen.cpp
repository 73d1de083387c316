/*
 * Shows a loading screen while a target scene loads through Godot's threaded ResourceLoader, then
 * runs queued tasks on a std::thread before swapping the scene in. Screens call preload on entry
 * and unload on exit to request and collect the loading scene and their next scenes. switch_scene
 * instantiates the loading screen, queues the old non-global root children for freeing and makes
 * the new screen current. Each physics frame the screen polls the load and instantiates the scene
 * once it is loaded, then starts load_resource_background, which runs each task and defers the
 * label update and the final switch to the main thread. The static m_switchedScenes tells unload
 * that switch_scene has already collected the loading-scene request.
 */
#include "screens/loading_screen.h"

#include "util/enum_util.h"
#include "util/function_name_resolver.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/progress_bar.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/array.hpp>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <utility>

using namespace godot;

namespace {

template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<LoadingScreen, Method>();
}

// Dots after "Loading", cycling 0 to 3.
constexpr std::int32_t LOADING_PERIODS = 4;

// Shortcut to the engine's ResourceLoader singleton, which every request, status poll and
// collection here goes through.
ResourceLoader *loader() {
    return ResourceLoader::get_singleton();
}

void drop_request(const char *path) {
    // Collecting a request waits for its load; the result goes unused.
    [[maybe_unused]] const Ref<Resource> dropped = loader()->load_threaded_get(path);
}

} // namespace

// Set by switch_scene once it has collected SCENE_PATH, and reset by unload; this keeps unload
// from collecting that request a second time.
bool LoadingScreen::m_switchedScenes = false;

// on_timer_tick is reached through the timer's signal; the other two are called by name through
// call_deferred from the worker thread, so all three must be bound.
void LoadingScreen::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&LoadingScreen::on_timer_tick>()), &LoadingScreen::on_timer_tick);
    ClassDB::bind_method(D_METHOD(bound_name<&LoadingScreen::switch_to_next_scene>()),
                         &LoadingScreen::switch_to_next_scene);
    ClassDB::bind_method(D_METHOD(bound_name<&LoadingScreen::update_description_label>()),
                         &LoadingScreen::update_description_label);
}

LoadingScreen::LoadingScreen() = default;

// Joins the worker before anything else, because the worker reads loading_tasks and defers calls
// on this object. next_scene is still set here only if switch_to_next_scene never took it, so only
// an unplaced scene is deleted.
LoadingScreen::~LoadingScreen() {
    if (loading_thread && loading_thread->joinable()) {
        loading_thread->join();
    }
    if (next_scene != nullptr) {
        memdelete(next_scene);
    }
}

// Issues one threaded request for the loading scene and one for each path, with CACHE_MODE_REUSE
// so a resource that is already cached is shared rather than loaded again.
void LoadingScreen::preload(std::span<const char *const> paths) {
    loader()->load_threaded_request(SCENE_PATH, "", false, ResourceLoader::CACHE_MODE_REUSE);
    for (const char *path : paths) {
        loader()->load_threaded_request(path, "", false, ResourceLoader::CACHE_MODE_REUSE);
    }
}

// For example, on the home screen: preload requests SCENE_PATH and the next scenes, then Play runs
// switch_scene, which collects SCENE_PATH and sets the flag. Home's _exit_tree then skips
// SCENE_PATH, collects the rest and clears the flag for the next screen's preload/unload pair.
void LoadingScreen::unload(std::span<const char *const> paths) {
    if (!m_switchedScenes) {
        drop_request(SCENE_PATH);
    }
    for (const char *path : paths) {
        drop_request(path);
    }
    m_switchedScenes = false;
}

// Switches with no extra tasks, so the worker defers the final switch as soon as it starts.
void LoadingScreen::switch_scene(const char *target_path, SceneTree *tree) {
    switch_scene(target_path, tree, {});
}

// If the loading screen cannot be made, the method logs and returns, and the current screen stays
// in place.
void LoadingScreen::switch_scene(const char *target_path, SceneTree *tree, std::vector<LoadingTask> tasks) {
    m_switchedScenes = true;
    // Collecting waits for the preload if it is still loading; it also uses up the request that
    // preload issued for SCENE_PATH.
    const Ref<PackedScene> scene = loader()->load_threaded_get(SCENE_PATH);
    Node *instance = scene.is_valid() ? scene->instantiate() : nullptr;
    if (instance == nullptr) {
        SPDLOG_ERROR("Cannot switch to {}: no loading screen from {}", target_path, SCENE_PATH);
        return;
    }
    auto *loading_screen = Object::cast_to<LoadingScreen>(instance);
    if (loading_screen == nullptr) {
        // Checked before anything is freed, so the screen being left stays usable.
        SPDLOG_ERROR("Cannot switch to {}: {} holds no LoadingScreen", target_path, SCENE_PATH);
        memdelete(instance);
        return;
    }
    // Clears the old screen before add_child, so the new loading screen is not among the nodes
    // queued for freeing.
    clear_previous_screen(tree);
    // Must come before add_child, since adding the node runs _ready, which reads next_scene_path
    // to start the load.
    loading_screen->set_load_resource(String::utf8(target_path), std::move(tasks));
    tree->get_root()->add_child(loading_screen);
    tree->set_current_scene(loading_screen);
}

// Gathers every root child whose scene file does not lie under GLOBAL_NODES_FOLDER and then queues
// each one for freeing. Nodes under that folder survive every scene switch; the others are freed
// at the end of the frame, not at once.
void LoadingScreen::clear_previous_screen(SceneTree *tree) {
    Window *root = tree->get_root();
    std::vector<Node *> leaving;
    for (std::int32_t index = 0; index < root->get_child_count(); ++index) {
        Node *child = root->get_child(index);
        if (!child->get_scene_file_path().begins_with(GLOBAL_NODES_FOLDER)) {
            leaving.push_back(child);
        }
    }
    for (Node *node : leaving) {
        node->queue_free();
    }
}

// Takes the tasks by rvalue, so the caller's vector is moved in, not copied.
void LoadingScreen::set_load_resource(const String &path, std::vector<LoadingTask> &&tasks) {
    next_scene_path = path;
    loading_tasks = std::move(tasks);
}

void LoadingScreen::_enter_tree() {}

// Only the timer signal is connected here; with no target path nothing is requested, and
// _physics_process just spins the gear.
void LoadingScreen::_ready() {
    gear_icon = get_node<TextureRect>(GEAR_ICON_NAME);
    progress_bar = get_node<ProgressBar>(PROGRESS_BAR_NAME);
    loading_label = get_node<Label>(LOADING_LABEL_NAME);
    description_label = get_node<Label>(DESCRIPTION_LABEL_NAME);
    timer = get_node<Timer>(TIMER_NAME);
    GDUtil::connect(timer, "timeout", Callable(this, bound_name<&LoadingScreen::on_timer_tick>()), 0);
    if (next_scene_path) {
        // CACHE_MODE_IGNORE makes this load a fresh copy even if a preload already cached the
        // scene.
        loader()->load_threaded_request(*next_scene_path, "", false, ResourceLoader::CACHE_MODE_IGNORE);
    }
}

// The gear turns one degree per physics tick; the counter keeps growing rather than wrapping at
// 360.
void LoadingScreen::_physics_process(double) {
    gear_icon->set_rotation_degrees(static_cast<real_t>(gear_rotation));
    ++gear_rotation;
    if (next_scene_path) {
        process_background_loading();
    }
}

// In progress, progress[0] holds the loader's ratio for the bar. When loaded, the scene is
// instantiated and the worker started. On a failed or invalid load, the error is logged on every
// poll while the path stays set.
void LoadingScreen::process_background_loading() {
    Array progress;
    const ResourceLoader::ThreadLoadStatus status = loader()->load_threaded_get_status(*next_scene_path, progress);
    switch (status) {
        case ResourceLoader::THREAD_LOAD_IN_PROGRESS:
            if (!progress.is_empty()) {
                progress_bar->set_value(static_cast<double>(progress[0]));
            }
            return;
        case ResourceLoader::THREAD_LOAD_LOADED:
            progress_bar->set_value(1.0);
            if (!take_next_scene()) {
                // The path stays: its request is gone, so the next polls report the failure.
                return;
            }
            // The worker starts only after next_scene exists, because its final deferred switch
            // places that node.
            loading_thread = std::make_unique<std::thread>(&LoadingScreen::load_resource_background, this);
            // Clearing the path stops the polling, so this branch cannot run again and start a
            // second thread.
            next_scene_path.reset();
            return;
        case ResourceLoader::THREAD_LOAD_INVALID_RESOURCE:
        case ResourceLoader::THREAD_LOAD_FAILED:
            SPDLOG_ERROR("Failed to load resource: {}. Status: {}", GDStringUtil::to_string(*next_scene_path),
                         EnumUtil::to_string(status));
            return;
    }
}

// Collects the finished request. A resource that is not a PackedScene becomes a null Ref, so both
// that and a scene that cannot be instantiated leave next_scene null and return false.
bool LoadingScreen::take_next_scene() {
    const Ref<Resource> resource = loader()->load_threaded_get(*next_scene_path);
    const Ref<PackedScene> scene = resource;
    next_scene = scene.is_valid() && scene->can_instantiate() ? scene->instantiate() : nullptr;
    if (next_scene == nullptr) {
        SPDLOG_ERROR("Loaded resource {} is not a scene that can be instantiated",
                     GDStringUtil::to_string(*next_scene_path));
        return false;
    }
    return true;
}

// Runs on the worker thread. Each task's description is moved out under the mutex, then a label
// update is deferred to the main thread and the task runs here; when no tasks are queued, the
// switch is deferred at once. Because the update is deferred, the label shows whichever
// description is current when the call runs.
void LoadingScreen::load_resource_background() {
    for (LoadingTask &task : loading_tasks) {
        {
            const std::lock_guard lock(description_mutex);
            description = std::move(task.get_description());
        }
        call_deferred(bound_name<&LoadingScreen::update_description_label>());
        task.get_loading_task()();
    }
    call_deferred(bound_name<&LoadingScreen::switch_to_next_scene>());
}

// Copies the description under the lock, then sets the label outside it, so the worker is blocked
// only for the copy.
void LoadingScreen::update_description_label() {
    std::string shown;
    {
        const std::lock_guard lock(description_mutex);
        shown = description;
    }
    description_label->set_text(GDStringUtil::to_string(shown));
}

// Runs on the main thread through call_deferred. std::exchange hands the node to the tree and
// nulls the member, so the destructor will not delete a scene the tree now owns.
void LoadingScreen::switch_to_next_scene() {
    if (next_scene == nullptr) {
        return;
    }
    SceneTree *scene_tree = get_tree();
    clear_previous_screen(scene_tree);
    Node *scene = std::exchange(next_scene, nullptr);
    scene_tree->get_root()->add_child(scene);
    scene_tree->set_current_scene(scene);
}

// Starting at 3, the first tick gives 4 % 4 = 0 dots, then 1, 2, 3 and 0 again.
void LoadingScreen::on_timer_tick() {
    // Shared by every loading screen of the process, so the dots carry on from screen to screen.
    static std::int32_t loadingPeriods = 3;
    ++loadingPeriods;
    String text(LOADING_TEXT);
    for (std::int32_t dot = 0; dot < loadingPeriods % LOADING_PERIODS; ++dot) {
        text += ".";
    }
    loading_label->set_text(text);
}

// Joins here so the worker is finished before the node leaves the tree; reset makes the
// destructor's join check find nothing.
void LoadingScreen::_exit_tree() {
    if (loading_thread) {
        loading_thread->join();
        loading_thread.reset();
    }
}
