#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/method_bind.hpp>
#include <godot_cpp/core/property_info.hpp>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace godot {

struct MethodDefinition {
	StringName name;
	std::vector<StringName> args;

	MethodDefinition() = default;
	MethodDefinition(const char *p_name) :
			name(p_name) {}
	MethodDefinition(const StringName &p_name) :
			name(p_name) {}
};

// The name is used as given: any text (blanks, brackets, '=', '&', '*', "::") is a valid name.
template <typename... Args>
MethodDefinition D_METHOD(const StringName &p_name, const Args &...p_arg_names) {
	MethodDefinition definition(p_name);
	definition.args = { StringName(p_arg_names)... };
	return definition;
}

namespace standin {

// What register_class hands to the non-template part of ClassDB.
struct ClassRegistration {
	StringName name;
	StringName parent;
	Object *(*creator)() = nullptr; // null for abstract and virtual classes
	void (*bind_methods)() = nullptr; // null when the class has no _bind_methods of its own
	void (*register_virtuals)() = nullptr;
	bool is_engine_class = false;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_runtime = false;
};

} // namespace standin

// Registration belongs to the main thread (and to the engine library's loading, which registers
// the engine classes); look-ups and instantiate() are safe from any thread. A class becomes
// visible to other threads only once its _bind_methods has run.
class ClassDB {
public:
	template <typename T, bool is_abstract = false>
	static void register_class(bool p_virtual = false) {
		register_extension_class<T>(p_virtual, is_abstract, false);
	}
	template <typename T>
	static void register_abstract_class() {
		register_extension_class<T>(false, true, false);
	}
	template <typename T>
	static void register_runtime_class() {
		register_extension_class<T>(false, false, true);
	}

	template <typename M, typename... DefaultArgs>
	static MethodBind *bind_method(const MethodDefinition &p_definition, M p_method, const DefaultArgs &...p_defaults) {
		MethodBind *bind = standin::create_method_bind(p_method);
		bind->set_name(p_definition.name);
		bind->set_argument_names(p_definition.args);
		bind->set_default_arguments({ Variant(p_defaults)... });
		return bind_method_internal(bind);
	}
	template <typename M, typename... DefaultArgs>
	static MethodBind *bind_method(const char *p_name, M p_method, const DefaultArgs &...p_defaults) {
		return bind_method(MethodDefinition(p_name), p_method, p_defaults...);
	}

	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static void add_property(const StringName &p_class, const PropertyInfo &p_property, const StringName &p_setter,
			const StringName &p_getter, int p_index = -1);
	// Records that p_class overrides an engine callback (a bit of standin::VirtualCallback).
	static void bind_virtual_override(const StringName &p_class, uint32_t p_callback_bit);

	// A new instance; nullptr for unknown, abstract or virtual classes. A runtime extension
	// class inside the editor gives an inert placeholder.
	static Object *instantiate(const StringName &p_class);
	static bool class_exists(const StringName &p_class);
	static StringName get_parent_class(const StringName &p_class);
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	// Along the class chain.
	static MethodBind *get_method(const StringName &p_class, const StringName &p_method);
	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	// Bits of the callbacks overridden along the class chain.
	static uint32_t get_virtual_override_mask(const StringName &p_class);

	// The stand-in's own classes; registers the parent chain first.
	template <typename T>
	static void register_engine_class() {
		if constexpr (!std::is_same_v<T, Object>) {
			if (!class_exists(T::parent_type::get_class_static())) {
				register_engine_class<typename T::parent_type>();
			}
		}
		if (class_exists(T::get_class_static())) {
			return;
		}
		standin::ClassRegistration registration;
		registration.name = T::get_class_static();
		if constexpr (!std::is_same_v<T, Object>) {
			registration.parent = T::parent_type::get_class_static();
			if (T::_get_bind_methods() != T::parent_type::_get_bind_methods()) {
				registration.bind_methods = T::_get_bind_methods();
			}
		}
		if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
			registration.creator = []() -> Object * { return memnew(T); };
		}
		registration.is_engine_class = true;
		register_class_internal(registration);
	}

private:
	template <typename T>
	static void register_extension_class(bool p_virtual, bool p_abstract, bool p_runtime) {
		static_assert(std::is_base_of_v<Object, T>, "only Object classes can be registered");
		standin::ClassRegistration registration;
		registration.name = T::get_class_static();
		registration.parent = T::parent_type::get_class_static();
		if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
			if (!p_virtual && !p_abstract) {
				registration.creator = []() -> Object * { return memnew(T); };
			}
		}
		if (T::_get_bind_methods() != T::parent_type::_get_bind_methods()) {
			registration.bind_methods = T::_get_bind_methods();
		}
		registration.register_virtuals = &T::_standin_register_virtuals;
		registration.is_virtual = p_virtual;
		registration.is_abstract = p_abstract;
		registration.is_runtime = p_runtime;
		register_class_internal(registration);
	}

	static void register_class_internal(const standin::ClassRegistration &p_registration);
	static MethodBind *bind_method_internal(MethodBind *p_bind);
};

} // namespace godot

#define GDREGISTER_CLASS(m_class) ::godot::ClassDB::register_class<m_class>();
#define GDREGISTER_VIRTUAL_CLASS(m_class) ::godot::ClassDB::register_class<m_class>(true);
#define GDREGISTER_ABSTRACT_CLASS(m_class) ::godot::ClassDB::register_abstract_class<m_class>();
#define GDREGISTER_RUNTIME_CLASS(m_class) ::godot::ClassDB::register_runtime_class<m_class>();

#define ADD_SIGNAL(m_signal) ::godot::ClassDB::add_signal(get_class_static(), m_signal)
#define ADD_PROPERTY(m_property, m_setter, m_getter) \
	::godot::ClassDB::add_property(get_class_static(), m_property, m_setter, m_getter)
