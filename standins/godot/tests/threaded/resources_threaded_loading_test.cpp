/*
 * Exercises threaded resource loading against a temporary project that holds one scene file and
 * one registered resource. The fixture points the project folder at the temp directory and
 * captures engine messages; TearDown resets load control, the registry and the project folder. A
 * parameterized test checks status, progress, result and error for each kind of path. Further
 * tests use ThreadedLoadControl to hold, release, fail or set the progress of a load, and others
 * cover cache modes and concurrent loads.
 */
#include "temp_project.hpp"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_standin/error_output.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin/resource_registry.hpp>
#include <godot_standin/threaded_loading.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

using namespace godot;

namespace {

// A root node Level with one child Spawn; the held-load test counts that one child after
// instancing.
constexpr const char *SCENE_FILE = R"([gd_scene format=3]

[node name="Level" type="Node"]

[node name="Spawn" type="Node" parent="."]
)";

class ThreadedLoading : public ::testing::Test {
protected:
	void SetUp() override {
		standin::ProjectFolder::set_current(project.path());
		// Stops engine messages from echoing to stderr; TearDown turns the echo back on.
		standin::set_engine_messages_to_stderr(false);
		project.write("level.tscn", SCENE_FILE);
		registered.instantiate();
		standin::register_resource("res://data/registered.res", registered);
	}
	void TearDown() override {
		standin::ThreadedLoadControl::reset();
		standin::set_engine_messages_to_stderr(true);
		standin::clear_resource_registry();
		standin::ProjectFolder::clear();
	}

	static ResourceLoader *loader() { return ResourceLoader::get_singleton(); }

	// Polls until the load has left THREAD_LOAD_IN_PROGRESS or the deadline has passed.
	static ResourceLoader::ThreadLoadStatus wait_for_end(const String &p_path) {
		// The 10-second cap keeps a load that never ends from hanging the test; the caller then
		// gets IN_PROGRESS back, and its expectation fails.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		ResourceLoader::ThreadLoadStatus status = loader()->load_threaded_get_status(p_path);
		while (status == ResourceLoader::THREAD_LOAD_IN_PROGRESS && std::chrono::steady_clock::now() < deadline) {
			std::this_thread::yield();
			status = loader()->load_threaded_get_status(p_path);
		}
		return status;
	}

	resources_test::TempProject project;
	standin::EngineMessageCapture errors;
	Ref<Resource> registered;
};

// One row per kind of path: whether the path is requested, whether it is made to fail, then the
// expected final status and progress, whether load_threaded_get yields a resource, and the error
// text.
struct OutcomeCase {
	const char *name;
	const char *path;
	bool requested;
	bool made_to_fail;
	ResourceLoader::ThreadLoadStatus status;
	float progress;
	bool gives_resource;
	const char *error; // part of the one engine error expected; empty for none
};

// Prints the case's name in gtest output instead of the raw bytes of the struct.
void PrintTo(const OutcomeCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class ThreadedLoadOutcome : public ThreadedLoading, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ThreadedLoadOutcome, StatusProgressAndResult) {
	const OutcomeCase &c = GetParam();
	// Set before the request, so the load started next is the one made to fail.
	if (c.made_to_fail) {
		standin::ThreadedLoadControl::make_fail(c.path);
	}
	if (c.requested) {
		ASSERT_EQ(loader()->load_threaded_request(c.path), OK);
	}
	EXPECT_EQ(wait_for_end(c.path), c.status);
	Array progress;
	// The array is expected to come back holding exactly one progress value.
	loader()->load_threaded_get_status(c.path, progress);
	ASSERT_EQ(progress.size(), 1);
	EXPECT_FLOAT_EQ(static_cast<double>(progress[0]), c.progress);

	// Taking the result collects the request, whether it loaded or failed, which the two checks at
	// the end rely on.
	EXPECT_EQ(loader()->load_threaded_get(c.path).is_valid(), c.gives_resource);
	const std::string error = c.error;
	if (error.empty()) {
		EXPECT_EQ(errors.error_count(), 0u);
	} else {
		ASSERT_EQ(errors.error_count(), 1u);
		EXPECT_NE(errors.error_texts()[0].find(error), std::string::npos) << errors.error_texts()[0];
	}
	// The one request is collected: the path is unknown again.
	EXPECT_EQ(loader()->load_threaded_get_status(c.path), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	EXPECT_TRUE(loader()->load_threaded_get(c.path).is_null());
}

// Loaded and failed loads both end with progress 1, while the never-requested path reports
// INVALID_RESOURCE and 0. The final lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Paths, ThreadedLoadOutcome,
		::testing::Values(
				OutcomeCase{ "SceneFile", "res://level.tscn", true, false, ResourceLoader::THREAD_LOAD_LOADED, 1.0F, true, "" },
				OutcomeCase{ "RegisteredResource", "res://data/registered.res", true, false, ResourceLoader::THREAD_LOAD_LOADED, 1.0F, true, "" },
				OutcomeCase{ "MissingFile", "res://missing.tscn", true, false, ResourceLoader::THREAD_LOAD_FAILED, 1.0F, false,
						"Resource file not found: res://missing.tscn" },
				OutcomeCase{ "MadeToFail", "res://level.tscn", true, true, ResourceLoader::THREAD_LOAD_FAILED, 1.0F, false,
						"Failed loading resource: res://level.tscn." },
				OutcomeCase{ "NeverRequested", "res://level.tscn", false, false, ResourceLoader::THREAD_LOAD_INVALID_RESOURCE, 0.0F, false, "" }),
		[](const ::testing::TestParamInfo<OutcomeCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(ThreadedLoading, AHeldLoadStaysInProgressUntilReleased) {
	// Holding the load before the request keeps it in progress, so status and progress can be read
	// mid-load.
	standin::ThreadedLoadControl::hold("res://level.tscn");
	ASSERT_EQ(loader()->load_threaded_request("res://level.tscn"), OK);
	Array progress;
	EXPECT_EQ(loader()->load_threaded_get_status("res://level.tscn", progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	EXPECT_FLOAT_EQ(static_cast<double>(progress[0]), 0.0);

	standin::ThreadedLoadControl::release("res://level.tscn");
	EXPECT_EQ(wait_for_end("res://level.tscn"), ResourceLoader::THREAD_LOAD_LOADED);
	Ref<PackedScene> scene = loader()->load_threaded_get("res://level.tscn");
	ASSERT_TRUE(scene.is_valid());
	Node *level = scene->instantiate();
	ASSERT_NE(level, nullptr);
	EXPECT_EQ(level->get_child_count(), 1);
	memdelete(level);
}

TEST_F(ThreadedLoading, AHeldLoadReportsTheProgressSetForItUntilItHasLoaded) {
	standin::ThreadedLoadControl::hold("res://level.tscn");
	// While held, the load reports 0.4; once it has loaded, it must report 1.0.
	standin::ThreadedLoadControl::set_progress("level.tscn", 0.4F);
	ASSERT_EQ(loader()->load_threaded_request("res://level.tscn"), OK);
	Array progress;
	EXPECT_EQ(loader()->load_threaded_get_status("res://level.tscn", progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	EXPECT_FLOAT_EQ(static_cast<double>(progress[0]), 0.4);

	standin::ThreadedLoadControl::release("res://level.tscn");
	EXPECT_EQ(wait_for_end("res://level.tscn"), ResourceLoader::THREAD_LOAD_LOADED);
	loader()->load_threaded_get_status("res://level.tscn", progress);
	EXPECT_FLOAT_EQ(static_cast<double>(progress[0]), 1.0);
	EXPECT_TRUE(loader()->load_threaded_get("res://level.tscn").is_valid());
}

TEST_F(ThreadedLoading, GetWaitsForAHeldLoad) {
	standin::ThreadedLoadControl::hold("res://level.tscn");
	ASSERT_EQ(loader()->load_threaded_request("res://level.tscn"), OK);
	Ref<Resource> taken;
	// The taker blocks in load_threaded_get until the release below lets the load finish; join
	// returns only after it does.
	std::thread taker([&] { taken = loader()->load_threaded_get("res://level.tscn"); });
	standin::ThreadedLoadControl::release("res://level.tscn");
	taker.join();
	EXPECT_TRUE(taken.is_valid());
}

TEST_F(ThreadedLoading, EachRequestIsCollectedOnce) {
	// Two requests for the same path need two gets: after the first the status is still LOADED,
	// and after the second the path is unknown.
	ASSERT_EQ(loader()->load_threaded_request("res://data/registered.res"), OK);
	ASSERT_EQ(loader()->load_threaded_request("res://data/registered.res"), OK);

	EXPECT_EQ(loader()->load_threaded_get("res://data/registered.res"), registered);
	EXPECT_EQ(loader()->load_threaded_get_status("res://data/registered.res"), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_EQ(loader()->load_threaded_get("res://data/registered.res"), registered);
	EXPECT_EQ(loader()->load_threaded_get_status("res://data/registered.res"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	EXPECT_TRUE(loader()->load_threaded_get("res://data/registered.res").is_null());
}

TEST_F(ThreadedLoading, CacheModeDecidesWhetherTheCachedSceneIsReused) {
	const Ref<Resource> cached = loader()->load("res://level.tscn");
	ASSERT_TRUE(cached.is_valid());

	// REUSE must hand back the very object cached by load(), while IGNORE must build a new one.
	loader()->load_threaded_request("res://level.tscn", "", false, ResourceLoader::CACHE_MODE_REUSE);
	EXPECT_EQ(loader()->load_threaded_get("res://level.tscn"), cached);
	loader()->load_threaded_request("res://level.tscn", "", false, ResourceLoader::CACHE_MODE_IGNORE);
	const Ref<Resource> fresh = loader()->load_threaded_get("res://level.tscn");
	ASSERT_TRUE(fresh.is_valid());
	EXPECT_NE(fresh, cached);
}

// Loader threads and the main thread read the same scene and its cache entry at once.
TEST_F(ThreadedLoading, ManyPathsLoadWhileTheMainThreadLoadsToo) {
	// Six scenes each instance level.tscn as an external resource, so every loader thread and the
	// main-thread load below touch the same cache entry.
	constexpr int scenes = 6;
	for (int i = 0; i < scenes; ++i) {
		project.write("level_" + std::to_string(i) + ".tscn", R"([gd_scene format=3]

[ext_resource type="PackedScene" path="res://level.tscn" id="1_level"]

[node name="Holder" type="Node"]

[node name="Level" parent="." instance=ExtResource("1_level")]
)");
	}
	for (int i = 0; i < scenes; ++i) {
		ASSERT_EQ(loader()->load_threaded_request(String("res://level_") + String::num_int64(i) + ".tscn"), OK);
	}
	// Loads on the main thread while the six threaded requests may still be running.
	const Ref<Resource> level = loader()->load("res://level.tscn");
	for (int i = 0; i < scenes; ++i) {
		Ref<PackedScene> scene = loader()->load_threaded_get(String("res://level_") + String::num_int64(i) + ".tscn");
		ASSERT_TRUE(scene.is_valid()) << i;
		Node *holder = scene->instantiate();
		ASSERT_NE(holder, nullptr);
		// Holder's first child is the instanced Level, whose one child is Spawn.
		EXPECT_EQ(holder->get_child(0)->get_child_count(), 1);
		memdelete(holder);
	}
	EXPECT_TRUE(level.is_valid());
	EXPECT_EQ(errors.error_count(), 0u);
}

// The main thread drops its last reference to the cached scene while a loader thread looks the
// same path up in the cache: the loader gets the live scene or a fresh one, never a freed one.
TEST_F(ThreadedLoading, ACachedSceneFreedOnTheMainThreadIsNeverHandedOut) {
	// 200 rounds give the release many chances to race the loader's cache look-up.
	for (int round = 0; round < 200; ++round) {
		Ref<Resource> cached = loader()->load("res://level.tscn");
		ASSERT_EQ(loader()->load_threaded_request("res://level.tscn"), OK);
		cached.unref();
		Ref<PackedScene> scene = loader()->load_threaded_get("res://level.tscn");
		ASSERT_TRUE(scene.is_valid()) << round;
		// With cached dropped, this Ref must be the scene's only owner.
		ASSERT_EQ(scene->get_reference_count(), 1) << round;
	}
}

} // namespace
