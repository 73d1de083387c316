/*
 * Defines one Resource class and one Node class that carry the same four stored properties: a node
 * path, a resource reference, an array and a 64-bit integer. Scene tests can then save and load
 * each kind of value on both a resource and a node. A shared macro writes the setters, getters,
 * ClassDB bindings and fields into each class and is undefined right after the second one. Each
 * property is registered with ADD_PROPERTY through its set_ and get_ method names, which is how
 * code going through ClassDB reads and writes the values. register_resource_test_classes must run
 * before either class is created by name.
 */
#pragma once

// Extension classes with values of every kind a scene file may hold: node paths, resources and
// arrays of them, on a resource and on a node.

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/node_path.hpp>

namespace resources_test {

using namespace godot;

// The setters and getters of a path, a resource, a list and a number.
#define RESOURCES_TEST_VALUE_ACCESSORS(m_class)                                                                  \
public:                                                                                                          \
	void set_target(const NodePath &p_target) {                                                                  \
		target = p_target;                                                                                       \
	}                                                                                                            \
	NodePath get_target() const {                                                                                \
		return target;                                                                                           \
	}                                                                                                            \
	void set_data(const Ref<Resource> &p_data) {                                                                 \
		data = p_data;                                                                                           \
	}                                                                                                            \
	Ref<Resource> get_data() const {                                                                             \
		return data;                                                                                             \
	}                                                                                                            \
	void set_list(const Array &p_list) {                                                                         \
		list = p_list;                                                                                           \
	}                                                                                                            \
	Array get_list() const {                                                                                     \
		return list;                                                                                             \
	}                                                                                                            \
	void set_amount(int64_t p_amount) {                                                                          \
		amount = p_amount;                                                                                       \
	}                                                                                                            \
	int64_t get_amount() const {                                                                                 \
		return amount;                                                                                           \
	}                                                                                                            \
                                                                                                                 \
protected:                                                                                                       \
	static void _bind_methods() {                                                                                \
		ClassDB::bind_method(D_METHOD("set_target", "target"), &m_class::set_target);                            \
		ClassDB::bind_method(D_METHOD("get_target"), &m_class::get_target);                                      \
		ClassDB::bind_method(D_METHOD("set_data", "data"), &m_class::set_data);                                  \
		ClassDB::bind_method(D_METHOD("get_data"), &m_class::get_data);                                          \
		ClassDB::bind_method(D_METHOD("set_list", "list"), &m_class::set_list);                                  \
		ClassDB::bind_method(D_METHOD("get_list"), &m_class::get_list);                                          \
		ClassDB::bind_method(D_METHOD("set_amount", "amount"), &m_class::set_amount);                            \
		ClassDB::bind_method(D_METHOD("get_amount"), &m_class::get_amount);                                      \
		ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "target"), "set_target", "get_target");                    \
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "data", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_data", \
				"get_data");                                                                                     \
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "list"), "set_list", "get_list");                              \
		ADD_PROPERTY(PropertyInfo(Variant::INT, "amount"), "set_amount", "get_amount");                          \
	}                                                                                                            \
                                                                                                                 \
private:                                                                                                         \
	NodePath target;                                                                                             \
	Ref<Resource> data;                                                                                          \
	Array list;                                                                                                  \
	int64_t amount = 0;

// The macro adds target, data, list and amount, with defaults of an empty path, a null reference,
// an empty array and 0, and its setters store what they are given with no checks. data carries a
// resource-type hint of "Resource", so one ProbeResource can be stored in another's data. list is
// an untyped Array, so it may mix resources, paths and numbers.
class ProbeResource : public Resource {
	GDCLASS(ProbeResource, Resource)
	RESOURCES_TEST_VALUE_ACCESSORS(ProbeResource)
};

// As a Node, ProbeHolder lets a test keep the same values inside a scene. target can name another
// node by path, and data or list can point at ProbeResource instances.
class ProbeHolder : public Node {
	GDCLASS(ProbeHolder, Node)
	RESOURCES_TEST_VALUE_ACCESSORS(ProbeHolder)
};

#undef RESOURCES_TEST_VALUE_ACCESSORS

inline void register_resource_test_classes() {
	// Only ProbeResource is checked, because both classes are registered together, so a second
	// call returns before registering either again.
	if (ClassDB::class_exists("ProbeResource")) {
		return;
	}
	GDREGISTER_CLASS(ProbeResource);
	GDREGISTER_CLASS(ProbeHolder);
}

} // namespace resources_test
