#include "core_internal.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/standin/class_db_introspection.hpp>
#include <godot_cpp/standin/engine_classes.hpp>
#include <godot_cpp/standin/engine_state.hpp>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace godot {

namespace {

struct PropertyRecord {
	PropertyInfo info;
	StringName setter;
	StringName getter;
};

struct ClassRecord {
	standin::ClassRegistration registration;
	const void *extension = nullptr; // the loader that registered it, if any
	int level = -1;
	std::vector<std::unique_ptr<MethodBind>> methods;
	std::unordered_map<StringName, MethodBind *> methods_by_name;
	std::vector<MethodInfo> signals;
	std::vector<PropertyRecord> properties;
	uint32_t own_virtual_overrides = 0;
};

// Main thread only, like the engine's ClassDB.
struct ClassDBState {
	std::unordered_map<StringName, std::unique_ptr<ClassRecord>> classes;
	std::vector<StringName> order;
	StringName binding_class; // whose _bind_methods is running
	const void *loading_extension = nullptr;
	int loading_level = -1;
};

ClassDBState &raw_state() {
	static ClassDBState *state = new ClassDBState();
	return *state;
}

ClassDBState &state() {
	standin::ensure_engine_classes_registered();
	return raw_state();
}

ClassRecord *find_class(const StringName &p_class) {
	ClassDBState &db = state();
	const auto found = db.classes.find(p_class);
	return found != db.classes.end() ? found->second.get() : nullptr;
}

void remove_class(const StringName &p_class) {
	ClassDBState &db = raw_state();
	db.classes.erase(p_class);
	std::erase(db.order, p_class);
}

} // namespace

void ClassDB::register_class_internal(const standin::ClassRegistration &p_registration) {
	ClassDBState &db = state();
	const StringName &name = p_registration.name;
	ERR_FAIL_COND_MSG(db.classes.contains(name), "Class '" + String(name) + "' is already registered.");
	ERR_FAIL_COND_MSG(!p_registration.parent.is_empty() && !db.classes.contains(p_registration.parent),
			"Cannot register class '" + String(name) + "': its parent '" + String(p_registration.parent) +
					"' is not registered.");
	auto record = std::make_unique<ClassRecord>();
	record->registration = p_registration;
	if (!p_registration.is_engine_class) {
		record->extension = db.loading_extension;
		record->level = db.loading_level;
	}
	db.classes.emplace(name, std::move(record));
	db.order.push_back(name);

	const StringName previous = db.binding_class;
	db.binding_class = name;
	if (p_registration.bind_methods != nullptr) {
		p_registration.bind_methods();
	}
	if (p_registration.register_virtuals != nullptr) {
		p_registration.register_virtuals();
	}
	db.binding_class = previous;
}

MethodBind *ClassDB::bind_method_internal(MethodBind *p_bind) {
	std::unique_ptr<MethodBind> bind(p_bind);
	ClassDBState &db = state();
	const StringName class_name = db.binding_class.is_empty() ? bind->get_instance_class() : db.binding_class;
	ClassRecord *record = find_class(class_name);
	ERR_FAIL_NULL_V_MSG(record, nullptr, "Cannot bind method '" + String(bind->get_name()) + "': class '" + String(class_name) + "' is not registered.");
	ERR_FAIL_COND_V_MSG(record->methods_by_name.contains(bind->get_name()), nullptr,
			"Method already bound '" + String(class_name) + "::" + String(bind->get_name()) + "'.");
	bind->set_instance_class(class_name);
	MethodBind *raw = bind.get();
	record->methods_by_name.emplace(bind->get_name(), raw);
	record->methods.push_back(std::move(bind));
	return raw;
}

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	ClassRecord *record = find_class(p_class);
	ERR_FAIL_NULL_MSG(record, "Cannot add signal '" + String(p_signal.name) + "': class '" + String(p_class) + "' is not registered.");
	const bool exists = std::any_of(record->signals.begin(), record->signals.end(),
			[&](const MethodInfo &p_existing) { return p_existing.name == p_signal.name; });
	ERR_FAIL_COND_MSG(exists, "Class '" + String(p_class) + "' already has signal '" + String(p_signal.name) + "'.");
	record->signals.push_back(p_signal);
}

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_property, const StringName &p_setter,
		const StringName &p_getter, int p_index) {
	(void)p_index;
	ClassRecord *record = find_class(p_class);
	ERR_FAIL_NULL_MSG(record, "Cannot add property '" + String(p_property.name) + "': class '" + String(p_class) + "' is not registered.");
	ERR_FAIL_COND_MSG(!p_setter.is_empty() && get_method(p_class, p_setter) == nullptr,
			"Invalid setter '" + String(p_class) + "::" + String(p_setter) + "' for property '" + String(p_property.name) + "'.");
	ERR_FAIL_COND_MSG(!p_getter.is_empty() && get_method(p_class, p_getter) == nullptr,
			"Invalid getter '" + String(p_class) + "::" + String(p_getter) + "' for property '" + String(p_property.name) + "'.");
	record->properties.push_back({ p_property, p_setter, p_getter });
}

void ClassDB::bind_virtual_override(const StringName &p_class, uint32_t p_callback_bit) {
	ClassRecord *record = find_class(p_class);
	ERR_FAIL_NULL(record);
	record->own_virtual_overrides |= p_callback_bit;
}

Object *ClassDB::instantiate(const StringName &p_class) {
	ClassRecord *record = find_class(p_class);
	ERR_FAIL_NULL_V_MSG(record, nullptr, "Cannot instantiate class '" + String(p_class) + "': it is not registered.");
	if (record->registration.is_runtime && standin::EngineState::is_editor_hint()) {
		// In the editor a runtime class is its nearest engine ancestor wearing the class's name.
		ClassRecord *ancestor = record;
		while (ancestor != nullptr && !ancestor->registration.is_engine_class) {
			ancestor = find_class(ancestor->registration.parent);
		}
		ERR_FAIL_COND_V_MSG(ancestor == nullptr || ancestor->registration.creator == nullptr, nullptr,
				"Cannot create a placeholder of class '" + String(p_class) + "'.");
		Object *placeholder = ancestor->registration.creator();
		placeholder->_standin_make_placeholder(p_class);
		return placeholder;
	}
	ERR_FAIL_COND_V_MSG(record->registration.creator == nullptr, nullptr,
			"Class '" + String(p_class) + "' or its base class cannot be instantiated.");
	return record->registration.creator();
}

bool ClassDB::class_exists(const StringName &p_class) {
	return find_class(p_class) != nullptr;
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	ClassRecord *record = find_class(p_class);
	return record != nullptr ? record->registration.parent : StringName();
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	for (ClassRecord *record = find_class(p_class); record != nullptr; record = find_class(record->registration.parent)) {
		if (record->registration.name == p_inherits) {
			return true;
		}
	}
	return false;
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_method) {
	for (ClassRecord *record = find_class(p_class); record != nullptr; record = find_class(record->registration.parent)) {
		const auto found = record->methods_by_name.find(p_method);
		if (found != record->methods_by_name.end()) {
			return found->second;
		}
	}
	return nullptr;
}

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	if (p_no_inheritance) {
		ClassRecord *record = find_class(p_class);
		return record != nullptr && record->methods_by_name.contains(p_method);
	}
	return get_method(p_class, p_method) != nullptr;
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	for (ClassRecord *record = find_class(p_class); record != nullptr; record = find_class(record->registration.parent)) {
		for (const MethodInfo &signal : record->signals) {
			if (signal.name == p_signal) {
				return true;
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

uint32_t ClassDB::get_virtual_override_mask(const StringName &p_class) {
	uint32_t mask = 0;
	for (ClassRecord *record = find_class(p_class); record != nullptr; record = find_class(record->registration.parent)) {
		mask |= record->own_virtual_overrides;
	}
	return mask;
}

namespace standin {

ClassPropertyAccess find_property_access(const StringName &p_class, const StringName &p_property) {
	for (ClassRecord *record = find_class(p_class); record != nullptr; record = find_class(record->registration.parent)) {
		for (const PropertyRecord &property : record->properties) {
			if (property.info.name == p_property) {
				return { property.setter, property.getter };
			}
		}
	}
	return {};
}

bool class_is_extension(const StringName &p_class) {
	ClassRecord *record = find_class(p_class);
	return record != nullptr && !record->registration.is_engine_class;
}

void class_db_begin_extension_level(const void *p_extension, int p_level) {
	ClassDBState &db = state();
	db.loading_extension = p_extension;
	db.loading_level = p_level;
}

void class_db_end_extension_level() {
	ClassDBState &db = state();
	db.loading_extension = nullptr;
	db.loading_level = -1;
}

void class_db_remove_extension_classes(const void *p_extension, int p_level) {
	ClassDBState &db = state();
	std::vector<StringName> doomed;
	for (const StringName &name : db.order) {
		const ClassRecord &record = *db.classes.at(name);
		if (record.extension == p_extension && record.level == p_level) {
			doomed.push_back(name);
		}
	}
	// Children before parents.
	for (auto name = doomed.rbegin(); name != doomed.rend(); ++name) {
		remove_class(*name);
	}
}

std::vector<StringName> ClassDBIntrospection::get_class_list(bool p_extension_only) {
	ClassDBState &db = state();
	std::vector<StringName> list;
	for (const StringName &name : db.order) {
		if (!p_extension_only || !db.classes.at(name)->registration.is_engine_class) {
			list.push_back(name);
		}
	}
	return list;
}

std::optional<StringName> ClassDBIntrospection::get_parent_class(const StringName &p_class) {
	ClassRecord *record = find_class(p_class);
	if (record == nullptr) {
		return std::nullopt;
	}
	return record->registration.parent;
}

bool ClassDBIntrospection::is_runtime_class(const StringName &p_class) {
	ClassRecord *record = find_class(p_class);
	return record != nullptr && record->registration.is_runtime;
}

bool ClassDBIntrospection::is_extension_class(const StringName &p_class) {
	return class_is_extension(p_class);
}

bool ClassDBIntrospection::is_virtual_class(const StringName &p_class) {
	ClassRecord *record = find_class(p_class);
	return record != nullptr && record->registration.is_virtual;
}

bool ClassDBIntrospection::is_abstract_class(const StringName &p_class) {
	ClassRecord *record = find_class(p_class);
	return record != nullptr && record->registration.is_abstract;
}

std::vector<BoundMethodInfo> ClassDBIntrospection::get_method_list(const StringName &p_class) {
	std::vector<BoundMethodInfo> list;
	ClassRecord *record = find_class(p_class);
	if (record == nullptr) {
		return list;
	}
	for (const auto &method : record->methods) {
		BoundMethodInfo info;
		info.name = method->get_name();
		info.argument_names = method->get_argument_names();
		for (int i = 0; i < method->get_argument_count(); ++i) {
			info.argument_types.push_back(method->get_argument_type(i));
		}
		info.return_type = method->get_return_type();
		info.has_return = method->has_return();
		info.is_const = method->is_const();
		list.push_back(std::move(info));
	}
	return list;
}

std::vector<MethodInfo> ClassDBIntrospection::get_signal_list(const StringName &p_class) {
	ClassRecord *record = find_class(p_class);
	return record != nullptr ? record->signals : std::vector<MethodInfo>();
}

std::vector<BoundPropertyInfo> ClassDBIntrospection::get_property_list(const StringName &p_class) {
	std::vector<BoundPropertyInfo> list;
	if (ClassRecord *record = find_class(p_class)) {
		for (const PropertyRecord &property : record->properties) {
			list.push_back({ property.info, property.setter, property.getter });
		}
	}
	return list;
}

uint32_t ClassDBIntrospection::get_own_virtual_override_mask(const StringName &p_class) {
	ClassRecord *record = find_class(p_class);
	return record != nullptr ? record->own_virtual_overrides : 0;
}

void ClassDBIntrospection::unregister_extension_class(const StringName &p_class) {
	if (class_is_extension(p_class)) {
		remove_class(p_class);
	}
}

} // namespace standin

} // namespace godot
