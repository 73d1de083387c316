/*
 * Queues method calls and callable calls, behind one mutex, to run later on whichever thread calls
 * flush. Each entry owns copies of its arguments. flush pops one entry at a time and runs it
 * outside the lock, so calls that post more work are run in the same flush. A target freed before
 * its turn is skipped silently, and any other failure is printed.
 */
#include "core_internal.hpp"

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/deferred_calls.hpp>

#include <deque>
#include <mutex>

namespace godot::standin {

namespace {

// A valid object selects a method call. Otherwise the callable is used.
struct DeferredCall {
	ObjectID object; // method calls
	StringName method;
	Callable callable; // callable calls (object null)
	std::vector<Variant> args;
};

struct DeferredQueue {
	std::mutex mutex;
	std::deque<DeferredCall> calls;
};

DeferredQueue &queue() {
	// Allocated once and never deleted, so posting stays possible during static destruction.
	static DeferredQueue *deferred = new DeferredQueue();
	return *deferred;
}

void post(DeferredCall p_call) {
	DeferredQueue &deferred = queue();
	std::lock_guard lock(deferred.mutex);
	deferred.calls.push_back(std::move(p_call));
}

std::vector<const Variant *> pointers_to(const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	pointers.reserve(p_args.size());
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	return pointers;
}

void run(const DeferredCall &p_call) {
	// The pointers point into p_call.args, which stays alive for the whole call.
	std::vector<const Variant *> args = pointers_to(p_call.args);
	const int argc = static_cast<int>(args.size());
	GDExtensionCallError error{};
	String target;
	if (p_call.object.is_valid()) {
		Object *object = ObjectDB::get_instance(p_call.object);
		if (object == nullptr) {
			return;
		}
		object->callp(p_call.method, args.data(), argc, error);
		if (error.error != GDEXTENSION_CALL_OK) {
			target = object->get_class() + "::" + String(p_call.method);
		}
	} else {
		const ObjectID owner = p_call.callable.get_object_id();
		// Skips only a callable whose owner is gone. An ownerless callable still runs.
		if (owner.is_valid() && ObjectDB::get_instance(owner) == nullptr) {
			return;
		}
		Variant ignored;
		p_call.callable.callp(args.data(), argc, ignored, error);
		if (error.error != GDEXTENSION_CALL_OK) {
			target = p_call.callable.to_string();
		}
	}
	if (error.error != GDEXTENSION_CALL_OK) {
		ERR_PRINT("Error calling deferred method: " + call_error_text(target, error, args.data(), argc) + ".");
	}
}

} // namespace

void DeferredCalls::post_method(ObjectID p_object, const StringName &p_method, std::vector<Variant> p_args) {
	// A null object is dropped here. Queued, it would be run as an empty callable instead.
	if (p_object.is_null()) {
		return;
	}
	post({ p_object, p_method, Callable(), std::move(p_args) });
}

void DeferredCalls::post_callable(const Callable &p_callable, std::vector<Variant> p_args) {
	post({ ObjectID(), StringName(), p_callable, std::move(p_args) });
}

// Keeps going until the queue is empty, including calls posted during the flush. A call that
// always reposts itself keeps flush from returning.
void DeferredCalls::flush() {
	DeferredQueue &deferred = queue();
	while (true) {
		DeferredCall call;
		{
			std::lock_guard lock(deferred.mutex);
			if (deferred.calls.empty()) {
				return;
			}
			// Moves the entry out and unlocks before running it, so the call can post again
			// without deadlocking.
			call = std::move(deferred.calls.front());
			deferred.calls.pop_front();
		}
		run(call);
	}
}

size_t DeferredCalls::pending_count() {
	DeferredQueue &deferred = queue();
	std::lock_guard lock(deferred.mutex);
	return deferred.calls.size();
}

// Swaps the whole queue out under the lock, so the dropped entries, with their arguments, are
// destroyed after the mutex is released.
void DeferredCalls::clear() {
	std::deque<DeferredCall> dropped;
	{
		DeferredQueue &deferred = queue();
		std::lock_guard lock(deferred.mutex);
		dropped.swap(deferred.calls);
	}
}

} // namespace godot::standin
