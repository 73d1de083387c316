/*
 * Runs background resource loads keyed by path, with all state in one mutex-guarded LoadsState.
 * request starts a loader thread on a path's first pending request and counts the later requests.
 * That thread waits while the path is held, loads through ResourceLoader, records LOADED or
 * FAILED, and wakes any waiters. take waits for that result and returns it to each request. The
 * last take removes the path and leaves its thread to be joined outside the lock by the next
 * request or by reset. ThreadedLoadControl sets holds, progress and failures by localized path,
 * and reset clears all of it.
 */
#include "threaded_loads.hpp"

#include <godot_standin/engine_host.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin/threaded_loading.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace godot::standin {

namespace {

struct LoadTask {
	ResourceLoader::ThreadLoadStatus status = ResourceLoader::THREAD_LOAD_IN_PROGRESS;
	Ref<Resource> result;
	// Counts requests not yet collected by take; the path's entry is removed when this reaches
	// zero.
	int pending_requests = 0;
	std::thread thread;
};

struct LoadsState {
	std::mutex mutex;
	std::condition_variable changed; // a task finished or a hold was released
	std::unordered_map<std::string, std::shared_ptr<LoadTask>> by_path; // guarded by mutex
	std::unordered_set<std::string> held; // guarded by mutex
	std::unordered_set<std::string> failing; // guarded by mutex
	std::unordered_map<std::string, float> progress; // of loads in progress; guarded by mutex
	std::vector<std::thread> finished_threads; // of collected tasks, joined later; guarded by mutex
};

// Never destroyed: loader threads may still report during static destruction.
LoadsState &loads_state() {
	static LoadsState *state = new LoadsState();
	return *state;
}

std::string localized(const String &p_path) {
	return ProjectFolder::localize(p_path.utf8().get_data());
}

void join_all(std::vector<std::thread> &p_threads) {
	for (std::thread &thread : p_threads) {
		thread.join();
	}
	p_threads.clear();
}

// Loader thread.
void run_load(const std::string p_path, const String p_type_hint, ResourceLoader::CacheMode p_cache_mode,
		const std::shared_ptr<LoadTask> p_task) {
	LoadsState &state = loads_state();
	{
		std::unique_lock lock(state.mutex);
		// Blocks while the path is held; release and reset wake it.
		state.changed.wait(lock, [&] { return !state.held.contains(p_path); });
	}
	// The load runs without the mutex, so other calls are not blocked in the meantime.
	Ref<Resource> resource = ResourceLoader::get_singleton()->load(String::utf8(p_path.c_str()), p_type_hint, p_cache_mode);
	const std::lock_guard lock(state.mutex);
	p_task->status = resource.is_valid() ? ResourceLoader::THREAD_LOAD_LOADED : ResourceLoader::THREAD_LOAD_FAILED;
	p_task->result = std::move(resource);
	state.changed.notify_all();
}

// Hands reset to register_engine_shutdown_hook during static initialization; the flag exists only
// for that call.
[[maybe_unused]] const bool loads_reset_at_shutdown = register_engine_shutdown_hook(&ThreadedLoadControl::reset);

} // namespace

Error ThreadedLoads::request(const std::string &p_path, const String &p_type_hint, ResourceLoader::CacheMode p_cache_mode) {
	LoadsState &state = loads_state();
	std::vector<std::thread> finished;
	{
		const std::lock_guard lock(state.mutex);
		// Threads of collected tasks are taken out here and joined after the lock is dropped.
		finished.swap(state.finished_threads);
		// operator[] creates an empty entry, so a thread starts only on a path's first pending
		// request, and later requests share it.
		std::shared_ptr<LoadTask> &task = state.by_path[p_path];
		if (!task) {
			task = std::make_shared<LoadTask>();
			task->thread = std::thread(run_load, p_path, p_type_hint, p_cache_mode, task);
		}
		++task->pending_requests;
	}
	join_all(finished);
	// This always returns OK; a failed load shows up only as THREAD_LOAD_FAILED.
	return OK;
}

ResourceLoader::ThreadLoadStatus ThreadedLoads::status(const std::string &p_path, float &r_progress) {
	LoadsState &state = loads_state();
	const std::lock_guard lock(state.mutex);
	const auto found = state.by_path.find(p_path);
	if (found == state.by_path.end()) {
		r_progress = 0.0F;
		return ResourceLoader::THREAD_LOAD_INVALID_RESOURCE;
	}
	if (found->second->status != ResourceLoader::THREAD_LOAD_IN_PROGRESS) {
		// A finished load, whether loaded or failed, reports 1.0.
		r_progress = 1.0F;
	} else {
		const auto set = state.progress.find(p_path);
		// A load in progress reports the last value set_progress gave for the path, or 0.
		r_progress = set == state.progress.end() ? 0.0F : set->second;
	}
	return found->second->status;
}

Ref<Resource> ThreadedLoads::take(const std::string &p_path) {
	LoadsState &state = loads_state();
	std::unique_lock lock(state.mutex);
	const auto found = state.by_path.find(p_path);
	if (found == state.by_path.end()) {
		return Ref<Resource>();
	}
	const std::shared_ptr<LoadTask> task = found->second;
	state.changed.wait(lock, [&] { return task->status != ResourceLoader::THREAD_LOAD_IN_PROGRESS; });
	// For example, with two requests, the first take returns a shared copy, and the second take
	// erases the entry and moves the result out.
	if (--task->pending_requests > 0) {
		return task->result;
	}
	// The last request collected: the loader keeps nothing of the path.
	state.finished_threads.push_back(std::move(task->thread));
	state.by_path.erase(p_path);
	return std::move(task->result);
}

bool ThreadedLoads::must_fail(const std::string &p_path) {
	LoadsState &state = loads_state();
	const std::lock_guard lock(state.mutex);
	return state.failing.contains(p_path);
}

void ThreadedLoadControl::hold(const String &p_path) {
	LoadsState &state = loads_state();
	const std::lock_guard lock(state.mutex);
	// Holding a path whose thread has already passed its wait does not stop that load.
	state.held.insert(localized(p_path));
}

void ThreadedLoadControl::release(const String &p_path) {
	LoadsState &state = loads_state();
	const std::lock_guard lock(state.mutex);
	state.held.erase(localized(p_path));
	state.changed.notify_all();
}

void ThreadedLoadControl::set_progress(const String &p_path, float p_progress) {
	LoadsState &state = loads_state();
	const std::lock_guard lock(state.mutex);
	state.progress.insert_or_assign(localized(p_path), p_progress);
}

void ThreadedLoadControl::make_fail(const String &p_path) {
	LoadsState &state = loads_state();
	const std::lock_guard lock(state.mutex);
	state.failing.insert(localized(p_path));
}

void ThreadedLoadControl::reset() {
	LoadsState &state = loads_state();
	std::vector<std::thread> threads;
	std::unordered_map<std::string, std::shared_ptr<LoadTask>> dropped;
	{
		const std::lock_guard lock(state.mutex);
		state.held.clear();
		state.failing.clear();
		state.progress.clear();
		// With held cleared and the waiters woken, waiting loader threads go on to load, so the
		// joins below can finish.
		state.changed.notify_all();
		threads.swap(state.finished_threads);
		// Threads of unfinished tasks are joined too, so reset waits for their loads to end.
		for (auto &[path, task] : state.by_path) {
			threads.push_back(std::move(task->thread));
		}
		dropped.swap(state.by_path);
	}
	join_all(threads);
	// `dropped` goes here, after the threads: their results may be the last references.
}

} // namespace godot::standin
