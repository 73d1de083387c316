#pragma once

#include <godot_cpp/core/property_info.hpp>

#include <optional>
#include <vector>

namespace godot::standin {

struct BoundMethodInfo {
	StringName name;
	std::vector<StringName> argument_names; // as given to D_METHOD
	std::vector<Variant::Type> argument_types; // one per parameter
	Variant::Type return_type = Variant::NIL;
	bool has_return = false;
	bool is_const = false;
};

struct BoundPropertyInfo {
	PropertyInfo info;
	StringName setter;
	StringName getter;
};

// What ClassDB knows, for tests. Lists keep registration order.
class ClassDBIntrospection {
public:
	static std::vector<StringName> get_class_list(bool p_extension_only = true);
	static std::optional<StringName> get_parent_class(const StringName &p_class);
	static bool is_runtime_class(const StringName &p_class);
	static bool is_extension_class(const StringName &p_class);
	static bool is_virtual_class(const StringName &p_class);
	static bool is_abstract_class(const StringName &p_class);
	// The class's own bound methods in bind order (nothing inherited).
	static std::vector<BoundMethodInfo> get_method_list(const StringName &p_class);
	// The class's own signals, arguments exactly as declared.
	static std::vector<MethodInfo> get_signal_list(const StringName &p_class);
	static std::vector<BoundPropertyInfo> get_property_list(const StringName &p_class);
	// The callbacks this class itself overrides (standin::VirtualCallback bits).
	static uint32_t get_own_virtual_override_mask(const StringName &p_class);
	// Removes an extension class (and nothing else); tests that register their own classes.
	static void unregister_extension_class(const StringName &p_class);
};

} // namespace godot::standin
