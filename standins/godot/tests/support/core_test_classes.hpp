/*
 * Registers small Object classes that tests reach through ClassDB the way an extension would.
 * Emitter only declares signals, and Receiver exposes bound methods that each append one line to
 * its calls list, so a test connects or calls by name and then reads that list. RuntimeThing
 * counts constructions and touch calls in static counters. FakeEngineNode and its two subclasses
 * form a chain that adds overrides of _ready and then _process one level at a time.
 * register_test_classes must run before any of these classes is looked up by name.
 */
#pragma once

// Small extension classes the core tests register, the way an extension would.

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/virtual_callbacks.hpp>

#include <string>
#include <vector>

namespace core_test {

using namespace godot;

class Emitter : public Object {
	GDCLASS(Emitter, Object)

protected:
	static void _bind_methods() {
		ADD_SIGNAL(MethodInfo("no_args"));
		// The died argument types, int and Vector3, match the parameters of
		// Receiver::on_id_position.
		ADD_SIGNAL(MethodInfo("died", PropertyInfo(Variant::INT, "id"), PropertyInfo(Variant::VECTOR3, "position")));
	}
};

class Receiver : public Object {
	GDCLASS(Receiver, Object)

public:
	// One entry per bound call, in call order; for example, on_id(7) adds "id 7".
	std::vector<std::string> calls;
	int32_t value = 0;

	void on_none() { calls.push_back("none"); }
	void on_id(int64_t p_id) { calls.push_back("id " + std::to_string(p_id)); }
	void on_id_position(int64_t p_id, const Vector3 &p_position) {
		// x is truncated to an int, so id 3 at x 2.9 is logged as "id 3 at 2".
		calls.push_back("id " + std::to_string(p_id) + " at " + std::to_string(static_cast<int>(p_position.x)));
	}
	void on_text(const String &p_text) { calls.push_back(std::string("text ") + p_text.utf8().get_data()); }
	void on_receiver(Receiver *p_other) { calls.push_back(p_other == nullptr ? "receiver null" : "receiver"); }
	void on_counted(const Ref<RefCounted> &p_counted) { calls.push_back(p_counted.is_valid() ? "counted" : "counted null"); }
	// Clamps like an exported count that refuses negatives.
	Receiver *set_value(int32_t p_value) {
		// Negative input is stored as 0, so set_value(-4) leaves value 0 and set_value(3) leaves
		// 3. Returning this lets the bound method hand back the receiver itself.
		value = p_value < 0 ? 0 : p_value;
		return this;
	}
	int32_t get_value() const { return value; }
	double half(float p_value) const { return p_value / 2.0; }
	// Logs now and re-posts itself deferred with depth one lower until depth reaches 0.
	// post_more(2) logs "post 2" at once, and "post 1" and "post 0" only as deferred calls are
	// flushed. A negative depth logs once.
	void post_more(int64_t p_depth) {
		calls.push_back("post " + std::to_string(p_depth));
		if (p_depth > 0) {
			call_deferred("post_more", p_depth - 1);
		}
	}

	static constexpr const char *resolver_name = "static const char *FunctionNameResolver::resolve() [T = Receiver, Method = &Receiver::on_id]";

protected:
	static void _bind_methods() {
		// on_id is bound under the name held in resolver_name, not under "on_id", so callers must
		// use that exact string to reach it.
		ClassDB::bind_method(D_METHOD(resolver_name, "player_id"), &Receiver::on_id);
		ClassDB::bind_method(D_METHOD("on_none"), &Receiver::on_none);
		ClassDB::bind_method(D_METHOD("on_id_position", "id"), &Receiver::on_id_position);
		ClassDB::bind_method(D_METHOD("on_text", "text"), &Receiver::on_text);
		ClassDB::bind_method(D_METHOD("on_receiver", "other"), &Receiver::on_receiver);
		ClassDB::bind_method(D_METHOD("on_counted", "counted"), &Receiver::on_counted);
		ClassDB::bind_method(D_METHOD("set_value", "value"), &Receiver::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &Receiver::get_value);
		ClassDB::bind_method(D_METHOD("half", "value"), &Receiver::half);
		ClassDB::bind_method(D_METHOD("post_more", "depth"), &Receiver::post_more);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "Instance count", PROPERTY_HINT_ENUM, "A:0,B:1"), "set_value", "get_value");
	}
};

// Counts constructions, so a test sees whether a placeholder ran any of its code.
class RuntimeThing : public Object {
	GDCLASS(RuntimeThing, Object)

public:
	// Nothing here resets these counters, so they keep counting across tests in one process.
	static inline int constructed = 0;
	static inline int touched = 0;
	RuntimeThing() { ++constructed; }
	void touch() { ++touched; }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("touch"), &RuntimeThing::touch); }
};

// An engine-side class with one overridable callback, standing in for Node.
class FakeEngineNode : public Object {
	GDSTANDIN_ENGINE_CLASS(FakeEngineNode, Object)

public:
	virtual void _ready() {}
	virtual void _process(double) {}

	template <typename T, typename B>
	static void register_virtuals() {
		GODOT_STANDIN_CHECK_VIRTUAL(_ready, VIRTUAL_READY)
		GODOT_STANDIN_CHECK_VIRTUAL(_process, VIRTUAL_PROCESS)
	}
};

class ReadyNode : public FakeEngineNode {
	GDCLASS(ReadyNode, FakeEngineNode)

public:
	void _ready() override {}

protected:
	static void _bind_methods() {}
};

class ProcessingChild : public ReadyNode {
	GDCLASS(ProcessingChild, ReadyNode)

public:
	void _process(double) override {}

protected:
	static void _bind_methods() {}
};

inline void register_test_classes() {
	// Receiver stands for the whole set, so a second call returns early instead of registering any
	// class twice.
	if (ClassDB::class_exists("Receiver")) {
		return;
	}
	// Registered ahead of ReadyNode and ProcessingChild, which derive from it, and ReadyNode is
	// registered ahead of ProcessingChild.
	ClassDB::register_engine_class<FakeEngineNode>();
	GDREGISTER_CLASS(Emitter);
	GDREGISTER_CLASS(Receiver);
	GDREGISTER_RUNTIME_CLASS(RuntimeThing);
	GDREGISTER_CLASS(ReadyNode);
	GDREGISTER_CLASS(ProcessingChild);
}

} // namespace core_test
