// Scene switching through the loading screen, on the project's scenes and global service nodes:
// loads held, made to fail or of the wrong kind, what is freed and kept, the animation, and the
// tasks run on the worker thread.
#include "screens/loading_screen.h"
#include "screens/loading_task.h"

#include "screens_fixture.hpp"

#include <gmock/gmock.h>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/progress_bar.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace godot;
using godot::standin::ThreadedLoadControl;
using screens_test::ScreensTest;
using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr const char *TARGET_SCENE = "res://tests/screens/target_screen.tscn";
constexpr const char *PROBE_SCENE = "res://tests/screens/probe_screen.tscn";
constexpr const char *MISSING_SCENE = "res://tests/screens/missing_screen.tscn";
// A picture: loads, but is no scene.
constexpr const char *NOT_A_SCENE = "res://screens/images/gear.png";
// A scene whose root is of no known class: it builds nothing.
constexpr const char *UNBUILDABLE_SCENE = "res://tests/screens/unbuildable_screen.tscn";

// Nodes note here when they leave the tree, in order.
std::vector<std::string> &exits() {
    static std::vector<std::string> journal;
    return journal;
}

// A node that a screen added straight to the root window, such as a soldier.
class ExitProbe : public Node {
    GDCLASS(ExitProbe, Node)

public:
    void _exit_tree() override { exits().push_back(GDStringUtil::to_string(get_name())); }

protected:
    static void _bind_methods() {}
};

// A screen as the real ones behave: requests the scenes it may switch to (the loading screen's
// own with them) on entering the tree and releases them on leaving it.
class ScreenProbe : public Control {
    GDCLASS(ScreenProbe, Control)

public:
    // Every probe's list; a test sets it before any probe enters the tree.
    static std::vector<const char *> &next_scenes() {
        static std::vector<const char *> paths;
        return paths;
    }

    void _enter_tree() override { LoadingScreen::preload(next_scenes()); }
    void _exit_tree() override {
        LoadingScreen::unload(next_scenes());
        exits().push_back(GDStringUtil::to_string(get_name()));
    }

protected:
    static void _bind_methods() {}
};

template <typename T> T *named(const char *name) {
    T *node = memnew(T);
    node->set_name(name);
    return node;
}

class LoadingScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        test_support::register_classes<ExitProbe, ScreenProbe>();
        exits().clear();
        ScreenProbe::next_scenes().clear();
    }

    // The project's global nodes and a screen probe as the current scene.
    void boot_on_probe(std::vector<const char *> next_scenes = {}) {
        ScreenProbe::next_scenes() = std::move(next_scenes);
        first_screen = named<ScreenProbe>("FirstScreen");
        boot_project(first_screen);
    }

    LoadingScreen *loading_screen() const { return Object::cast_to<LoadingScreen>(current_scene()); }

    // The loading screen's child `name`; null once there is no loading screen.
    template <typename T> T *part(const char *name) const {
        const LoadingScreen *screen = loading_screen();
        return screen != nullptr ? screen->get_node<T>(name) : nullptr;
    }

    ScreenProbe *first_screen = nullptr;
};

// --- A switch from start to end ---------------------------------------------------------------

TEST_F(LoadingScreenTest, AHeldLoadShowsItsProgressThenTheTargetReplacesTheLoadingScreen) {
    // The first screen does not request the target: leaving, it would wait for the held load.
    boot_on_probe();
    ThreadedLoadControl::hold(TARGET_SCENE);
    ThreadedLoadControl::set_progress(TARGET_SCENE, 0.25F);

    LoadingScreen::switch_scene(TARGET_SCENE, tree());
    LoadingScreen *screen = loading_screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->get_scene_file_path(), String(LoadingScreen::SCENE_PATH));
    const ObjectID screen_id(screen->get_instance_id());

    engine.iterations(1);
    EXPECT_EQ(exits(), std::vector<std::string>{"FirstScreen"});
    EXPECT_EQ(loading_screen(), screen);
    EXPECT_DOUBLE_EQ(part<ProgressBar>("ProgressBar")->get_value(), 0.25);

    ThreadedLoadControl::set_progress(TARGET_SCENE, 0.5F);
    engine.physics_ticks(1);
    EXPECT_DOUBLE_EQ(part<ProgressBar>("ProgressBar")->get_value(), 0.5);
    EXPECT_EQ(screen->get_child_count(), 5);

    ThreadedLoadControl::release(TARGET_SCENE);
    ASSERT_TRUE(iterate_until_current(TARGET_SCENE));
    EXPECT_EQ(text_of(current_scene(), "Title"), "Target");
    // Freed at the end of the frame of the swap, its worker joined on leaving the tree.
    EXPECT_FALSE(is_alive(screen_id));
    EXPECT_EQ(count_all_errors(), 0u);
}

TEST_F(LoadingScreenTest, TheGearTurnsOneDegreePerPhysicsFrame) {
    boot_on_probe();
    ThreadedLoadControl::hold(TARGET_SCENE);
    LoadingScreen::switch_scene(TARGET_SCENE, tree());
    ASSERT_NE(loading_screen(), nullptr);

    std::vector<double> angles;
    for (int frame = 0; frame < 4; ++frame) {
        engine.physics_ticks(1);
        angles.push_back(part<TextureRect>("GearIcon")->get_rotation_degrees());
    }
    EXPECT_THAT(angles, ElementsAre(0.0, 1.0, 2.0, 3.0));
    // Process frames alone do not turn it.
    engine.process_frames(3);
    EXPECT_DOUBLE_EQ(part<TextureRect>("GearIcon")->get_rotation_degrees(), 3.0);
}

// The dots count is shared by the process's loading screens: each timer tick adds a dot, the
// fourth goes back to none, and the next loading screen carries on where the last one stopped.
TEST_F(LoadingScreenTest, EachTimerTickAddsADotAndTheCountCarriesOnToTheNextLoadingScreen) {
    boot_on_probe();
    ThreadedLoadControl::hold(PROBE_SCENE);
    LoadingScreen::switch_scene(PROBE_SCENE, tree());
    ASSERT_NE(loading_screen(), nullptr);
    EXPECT_EQ(text_of(loading_screen(), "LoadingLabel"), "Loading");

    std::vector<std::string> shown;
    const auto tick = [&] {
        part<Timer>("Timer")->emit_signal("timeout");
        shown.push_back(text_of(loading_screen(), "LoadingLabel"));
    };
    for (int ticks = 0; ticks < 3; ++ticks) {
        tick();
    }
    ThreadedLoadControl::release(PROBE_SCENE);
    ASSERT_TRUE(iterate_until_current(PROBE_SCENE));

    ThreadedLoadControl::hold(TARGET_SCENE);
    LoadingScreen::switch_scene(TARGET_SCENE, tree());
    ASSERT_NE(loading_screen(), nullptr);
    for (int ticks = 0; ticks < 3; ++ticks) {
        tick();
    }

    const std::vector<std::string> cycle{"Loading", "Loading.", "Loading..", "Loading..."};
    const auto first = std::find(cycle.begin(), cycle.end(), shown.front());
    ASSERT_NE(first, cycle.end()) << shown.front();
    for (size_t index = 0; index < shown.size(); ++index) {
        const auto expected = cycle[(static_cast<size_t>(first - cycle.begin()) + index) % cycle.size()];
        EXPECT_EQ(shown[index], expected) << "tick " << index;
    }
}

// The first tick of the program shows no dots: run in a process of its own.
TEST_F(LoadingScreenTest, TheFirstTickOfTheProgramShowsLoadingWithoutDots) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    boot_on_probe();
    ThreadedLoadControl::hold(TARGET_SCENE);
    LoadingScreen::switch_scene(TARGET_SCENE, tree());
    ASSERT_NE(loading_screen(), nullptr);

    EXPECT_EXIT(
        {
            std::string shown;
            for (int ticks = 0; ticks < 5; ++ticks) {
                part<Timer>("Timer")->emit_signal("timeout");
                shown += text_of(loading_screen(), "LoadingLabel") + "|";
            }
            std::fputs(shown.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^Loading\\|Loading\\.\\|Loading\\.\\.\\|Loading\\.\\.\\.\\|Loading\\|$");
}

// The scene's own timer drives the dots: it started by itself and adds one dot per period.
TEST_F(LoadingScreenTest, TheScenesOwnTimerAddsADotEachPeriod) {
    boot_on_probe();
    ThreadedLoadControl::hold(TARGET_SCENE);
    LoadingScreen::switch_scene(TARGET_SCENE, tree());
    ASSERT_NE(loading_screen(), nullptr);
    const auto *timer = part<Timer>("Timer");
    EXPECT_FALSE(timer->is_stopped());
    const int period = static_cast<int>(std::lround(timer->get_wait_time() * 60.0));
    ASSERT_GT(period, 1);

    // Looked at half-way between ticks.
    std::vector<size_t> dots;
    engine.iterations(period / 2);
    for (int ticks = 0; ticks < 3; ++ticks) {
        engine.iterations(period);
        dots.push_back(text_of(loading_screen(), "LoadingLabel").size() - std::string("Loading").size());
    }
    EXPECT_EQ(dots[1], (dots[0] + 1) % 4);
    EXPECT_EQ(dots[2], (dots[1] + 1) % 4);
}

// --- What a switch frees and keeps --------------------------------------------------------------

TEST_F(LoadingScreenTest, ASwitchKeepsTheGlobalServiceNodesAndFreesEverythingElseInChildOrder) {
    boot_on_probe();
    // Held, so that the loading screen is still there after the frame of the switch.
    ThreadedLoadControl::hold(TARGET_SCENE);
    const std::vector<std::string> globals = root_child_names();
    ASSERT_EQ(globals.back(), "FirstScreen");
    engine.add_to_root(named<ExitProbe>("SoldierA"));
    engine.add_to_root(named<ExitProbe>("SoldierB"));
    engine.iterations(1);

    LoadingScreen::switch_scene(TARGET_SCENE, tree());
    engine.iterations(1);

    EXPECT_THAT(exits(), ElementsAre("FirstScreen", "SoldierA", "SoldierB"));
    std::vector<std::string> expected(globals.begin(), globals.end() - 1);
    expected.emplace_back("LoadingScreen");
    EXPECT_EQ(root_child_names(), expected);
    for (const ObjectID id : global_nodes) {
        EXPECT_TRUE(is_alive(id));
    }

    ThreadedLoadControl::release(TARGET_SCENE);
    ASSERT_TRUE(iterate_until_current(TARGET_SCENE));
    expected.back() = "TargetScreen";
    EXPECT_EQ(root_child_names(), expected);
    EXPECT_EQ(count_all_errors(), 0u);
}

// Two switches in a row, each from the pending request of the screen being left; every
// request is collected in the end.
TEST_F(LoadingScreenTest, TwoSwitchesInARowEachStartFromTheLeftScreensRequest) {
    boot_on_probe({PROBE_SCENE});
    LoadingScreen::switch_scene(PROBE_SCENE, tree());
    ASSERT_TRUE(iterate_until_current(PROBE_SCENE));
    const Node *second_screen = current_scene();
    EXPECT_NE(status_of(LoadingScreen::SCENE_PATH), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);

    LoadingScreen::switch_scene(PROBE_SCENE, tree());
    ASSERT_NE(loading_screen(), nullptr);
    ASSERT_TRUE(iterate_until_current(PROBE_SCENE));
    EXPECT_NE(current_scene(), second_screen);
    EXPECT_THAT(exits(), ElementsAre("FirstScreen", "ProbeScreen"));

    current_scene()->queue_free();
    engine.iterations(1);
    EXPECT_EQ(status_of(LoadingScreen::SCENE_PATH), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    EXPECT_EQ(status_of(PROBE_SCENE), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    EXPECT_EQ(count_all_errors(), 0u);
}

TEST_F(LoadingScreenTest, AScreenFreedWithoutASwitchReleasesTheLoadingScreensRequestAndItsOwn) {
    ThreadedLoadControl::hold(TARGET_SCENE);
    boot_on_probe({TARGET_SCENE});
    EXPECT_EQ(status_of(TARGET_SCENE), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
    EXPECT_NE(status_of(LoadingScreen::SCENE_PATH), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);

    // Collecting the held request waits for it: release it from elsewhere, as the loader would.
    std::thread releaser([] { ThreadedLoadControl::release(TARGET_SCENE); });
    first_screen->queue_free();
    engine.iterations(1);
    releaser.join();

    EXPECT_THAT(exits(), ElementsAre("FirstScreen"));
    EXPECT_EQ(status_of(LoadingScreen::SCENE_PATH), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    EXPECT_EQ(status_of(TARGET_SCENE), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
}

TEST_F(LoadingScreenTest, ASwitchWithoutAPendingLoadingScreenLeavesTheTreeAsItWas) {
    boot_on_probe();
    // Nobody requested the loading screen's scene.
    LoadingScreen::unload({});
    const std::vector<std::string> before = root_child_names();

    LoadingScreen::switch_scene(TARGET_SCENE, tree());
    engine.iterations(2);

    EXPECT_EQ(root_child_names(), before);
    EXPECT_EQ(current_scene(), first_screen);
    EXPECT_EQ(count_errors("Cannot switch to res://tests/screens/target_screen.tscn"), 1u);
}

// --- Targets that never arrive ------------------------------------------------------------------

struct FailingTargetCase {
    const char *name;
    const char *path;
    bool made_to_fail;
    const char *status;
    // Lines before the repeated one: the target's kind, once.
    size_t kind_lines;
};

void PrintTo(const FailingTargetCase &row, std::ostream *out) {
    *out << row.name;
}

class FailingTargetTest : public LoadingScreenTest, public testing::WithParamInterface<FailingTargetCase> {};

// The loading screen stays, its gear turning, and says so every physics frame; nothing else
// joins the root.
TEST_P(FailingTargetTest, TheLoadingScreenStaysAndLogsTheFailureEveryPhysicsFrame) {
    const FailingTargetCase &row = GetParam();
    if (row.made_to_fail) {
        ThreadedLoadControl::make_fail(row.path);
    }
    boot_on_probe();
    LoadingScreen::switch_scene(row.path, tree());
    LoadingScreen *screen = loading_screen();
    ASSERT_NE(screen, nullptr);

    const std::string line = std::string("Failed to load resource: ") + row.path + ". Status: " + row.status;
    ASSERT_TRUE(iterate_until([&] { return count_errors(line) > 0; }));
    const size_t before = count_errors(line);
    const double angle = part<TextureRect>("GearIcon")->get_rotation_degrees();
    engine.physics_ticks(5);

    EXPECT_EQ(count_errors(line), before + 5);
    EXPECT_DOUBLE_EQ(part<TextureRect>("GearIcon")->get_rotation_degrees(), angle + 5.0);
    EXPECT_EQ(count_errors("is not a scene that can be instantiated"), row.kind_lines);
    EXPECT_EQ(current_scene(), screen);
    EXPECT_EQ(root_child_names().back(), "LoadingScreen");
    EXPECT_EQ(static_cast<size_t>(engine.root()->get_child_count()), global_nodes.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FailingTargetTest,
    testing::Values(FailingTargetCase{"missing_file", MISSING_SCENE, false, "THREAD_LOAD_FAILED", 0},
                    FailingTargetCase{"failing_load", TARGET_SCENE, true, "THREAD_LOAD_FAILED", 0},
                    FailingTargetCase{"not_a_scene", NOT_A_SCENE, false, "THREAD_LOAD_INVALID_RESOURCE", 1},
                    FailingTargetCase{"unbuildable_scene", UNBUILDABLE_SCENE, false, "THREAD_LOAD_INVALID_RESOURCE",
                                      1}),
    [](const testing::TestParamInfo<FailingTargetCase> &param_info) { return std::string(param_info.param.name); });

// --- Tasks on the worker thread -----------------------------------------------------------------

TEST_F(LoadingScreenTest, TasksRunInOrderOnTheWorkerWithTheirDescriptionShown) {
    boot_on_probe();
    std::promise<void> first_may_end;
    std::promise<void> second_may_end;
    std::vector<std::thread::id> ran_on;
    const auto step = [&ran_on](std::shared_future<void> may_end) {
        return [&ran_on, may_end] {
            ran_on.push_back(std::this_thread::get_id());
            EXPECT_EQ(may_end.wait_for(DEADLINE), std::future_status::ready);
        };
    };
    std::vector<LoadingTask> tasks;
    tasks.emplace_back("Unpacking the map", step(first_may_end.get_future().share()));
    const std::string linking = "Linking the players";
    const std::function<void()> second_step = step(second_may_end.get_future().share());
    tasks.emplace_back(linking, second_step);

    LoadingScreen::switch_scene(TARGET_SCENE, tree(), std::move(tasks));
    ASSERT_NE(loading_screen(), nullptr);
    ASSERT_TRUE(iterate_until([&] { return text_of(loading_screen(), "DescriptionLabel") == "Unpacking the map"; }));
    EXPECT_DOUBLE_EQ(part<ProgressBar>("ProgressBar")->get_value(), 1.0);

    first_may_end.set_value();
    ASSERT_TRUE(iterate_until([&] { return text_of(loading_screen(), "DescriptionLabel") == linking; }));
    EXPECT_EQ(current_scene()->get_class(), StringName("LoadingScreen"));

    second_may_end.set_value();
    ASSERT_TRUE(iterate_until_current(TARGET_SCENE));
    ASSERT_EQ(ran_on.size(), 2u);
    EXPECT_NE(ran_on[0], std::this_thread::get_id());
    EXPECT_EQ(ran_on[0], ran_on[1]);
}

} // namespace
