/*
 * Keeps the class database: one record per class with its methods, signals, properties and a mask
 * of its own overridden virtual callbacks, held in a process-wide map plus a list in registration
 * order, all behind one shared mutex. Registration first fills a thread-local record while the
 * class's bind and virtual callbacks run without the lock, then publishes it under the writer
 * lock. Binding calls made during that window write straight into the private record. Look-ups
 * walk the parent chain under the reader lock. Classes registered during an extension level carry
 * that extension and level, so they can be removed together, children first.
 */
#include "core_internal.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/class_access.hpp>
#include <godot_standin/class_db_introspection.hpp>
#include <godot_standin/engine_state.hpp>

#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

namespace godot {

namespace {

// setter and getter are method names, empty when the property has none. add_property checks that
// each non-empty name resolves along the class chain.
struct PropertyRecord {
	PropertyInfo info;
	StringName setter;
	StringName getter;
};

// methods owns the binds and methods_by_name points into them, so the two are always changed
// together.
struct ClassRecord {
	standin::ClassRegistration registration;
	const void *extension = nullptr; // the loader that registered it, if any
	// Stays -1, with a null extension, for engine classes and for classes registered outside any
	// extension level.
	int level = -1;
	std::vector<std::unique_ptr<MethodBind>> methods;
	std::unordered_map<StringName, MethodBind *> methods_by_name;
	std::vector<MethodInfo> signals;
	std::vector<PropertyRecord> properties;
	// Holds only this class's bits. get_virtual_override_mask ORs in the bits of every ancestor.
	uint32_t own_virtual_overrides = 0;
};

// Registration (the main thread, and the engine library's loading) writes; look-ups from any
// thread read. Nothing calls out of ClassDB while holding the lock: constructors and
// _bind_methods run outside it.
struct ClassDBState {
	std::shared_mutex mutex;
	std::unordered_map<StringName, std::unique_ptr<ClassRecord>> classes; // guarded by mutex
	std::vector<StringName> order; // guarded by mutex
	const void *loading_extension = nullptr; // guarded by mutex
	int loading_level = -1; // guarded by mutex
};

// Allocated once and never deleted, so the state stays usable during static destruction.
ClassDBState &state() {
	static ClassDBState *state = new ClassDBState();
	return *state;
}

// The class whose _bind_methods runs on this thread. It joins the database only once bound,
// so other threads never see a class without its methods, signals and properties.
thread_local ClassRecord *class_being_bound = nullptr;

// With db.mutex held (either way).
ClassRecord *find_class_locked(const ClassDBState &p_db, const StringName &p_class) {
	// The record still being bound on this thread is visible only to this thread. Its bind code
	// can therefore find the class and the methods it has already bound.
	if (class_being_bound != nullptr && class_being_bound->registration.name == p_class) {
		return class_being_bound;
	}
	const auto found = p_db.classes.find(p_class);
	return found != p_db.classes.end() ? found->second.get() : nullptr;
}

// Runs p_read over the class and its ancestors, nearest first, under the reader lock, until it
// returns true. False when nothing matched.
template <typename F>
bool any_in_class_chain(const StringName &p_class, F &&p_read) {
	ClassDBState &db = state();
	const std::shared_lock lock(db.mutex);
	// The walk stops at the first empty or unknown parent name, because find_class_locked returns
	// null for it.
	for (const ClassRecord *record = find_class_locked(db, p_class); record != nullptr;
			record = find_class_locked(db, record->registration.parent)) {
		if (p_read(*record)) {
			return true;
		}
	}
	return false;
}

// Runs p_read on the class's own record under the reader lock; p_missing when unknown.
template <typename R, typename F>
R read_class(const StringName &p_class, R p_missing, F &&p_read) {
	ClassDBState &db = state();
	const std::shared_lock lock(db.mutex);
	const ClassRecord *record = find_class_locked(db, p_class);
	return record != nullptr ? p_read(*record) : p_missing;
}

// Changes a class: the one being bound on this thread needs no lock, a registered one takes the
// writer lock. False when the class is unknown.
template <typename F>
bool update_class(const StringName &p_class, F &&p_update) {
	// No lock is needed here, since no other thread can reach the record until it is published.
	if (class_being_bound != nullptr && class_being_bound->registration.name == p_class) {
		p_update(*class_being_bound);
		return true;
	}
	ClassDBState &db = state();
	const std::unique_lock lock(db.mutex);
	const auto found = db.classes.find(p_class);
	if (found == db.classes.end()) {
		return false;
	}
	p_update(*found->second);
	return true;
}

// Removes the name from both the map and the order list, keeping the two in step. The caller must
// hold the writer lock.
void remove_class_locked(ClassDBState &p_db, const StringName &p_class) {
	p_db.classes.erase(p_class);
	std::erase(p_db.order, p_class);
}

} // namespace

void ClassDB::register_class_internal(const standin::ClassRegistration &p_registration) {
	ClassDBState &db = state();
	const StringName &name = p_registration.name;
	bool exists = false;
	bool parent_exists = true;
	{
		const std::shared_lock lock(db.mutex);
		// Both checks also see a class that is mid-binding on this thread, so a class cannot
		// register itself again from inside its own bind callback.
		exists = find_class_locked(db, name) != nullptr;
		parent_exists = p_registration.parent.is_empty() || find_class_locked(db, p_registration.parent) != nullptr;
	}
	// A duplicate name or an unregistered parent logs an error and returns before any record is
	// built.
	ERR_FAIL_COND_MSG(exists, "Class '" + String(name) + "' is already registered.");
	ERR_FAIL_COND_MSG(!parent_exists,
			"Cannot register class '" + String(name) + "': its parent '" + String(p_registration.parent) +
					"' is not registered.");

	auto record = std::make_unique<ClassRecord>();
	record->registration = p_registration;
	// Saves the outer record, so a registration started from inside another class's bind callbacks
	// puts the outer one back afterwards.
	ClassRecord *const outer = std::exchange(class_being_bound, record.get());
	if (p_registration.bind_methods != nullptr) {
		// Runs without the lock, so the callbacks can call back into ClassDB without deadlocking.
		p_registration.bind_methods();
	}
	if (p_registration.register_virtuals != nullptr) {
		p_registration.register_virtuals();
	}
	class_being_bound = outer;

	const std::unique_lock lock(db.mutex);
	// Only extension classes take the extension and level that are currently loading. Engine
	// classes keep a null extension and -1.
	if (!p_registration.is_engine_class) {
		record->extension = db.loading_extension;
		record->level = db.loading_level;
	}
	// If another thread registered the same name after the earlier check, emplace keeps that first
	// record and this one is dropped. The order list is then not appended twice.
	if (db.classes.emplace(name, std::move(record)).second) {
		db.order.push_back(name);
	}
}

// Takes ownership at once, so p_bind is deleted on every failure path. The class is the one being
// bound on this thread if there is one, otherwise the bind's own instance class. Returns the
// stored pointer, or nullptr for an unknown class or a duplicate name.
MethodBind *ClassDB::bind_method_internal(MethodBind *p_bind) {
	std::unique_ptr<MethodBind> bind(p_bind);
	const StringName class_name =
			class_being_bound != nullptr ? class_being_bound->registration.name : bind->get_instance_class();
	const StringName method_name = bind->get_name();
	MethodBind *bound = nullptr;
	bool duplicate = false;
	const bool found = update_class(class_name, [&](ClassRecord &p_record) {
		if (p_record.methods_by_name.contains(method_name)) {
			duplicate = true;
			return;
		}
		bind->set_instance_class(class_name);
		bound = bind.get();
		p_record.methods_by_name.emplace(method_name, bound);
		p_record.methods.push_back(std::move(bind));
	});
	ERR_FAIL_COND_V_MSG(!found, nullptr,
			"Cannot bind method '" + String(method_name) + "': class '" + String(class_name) + "' is not registered.");
	ERR_FAIL_COND_V_MSG(duplicate, nullptr, "Method already bound '" + String(class_name) + "::" + String(method_name) + "'.");
	return bound;
}

// Signal names must be unique only within one class, so a subclass may declare a name an ancestor
// already has.
void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	bool duplicate = false;
	const bool found = update_class(p_class, [&](ClassRecord &p_record) {
		duplicate = std::any_of(p_record.signals.begin(), p_record.signals.end(),
				[&](const MethodInfo &p_existing) { return p_existing.name == p_signal.name; });
		if (!duplicate) {
			p_record.signals.push_back(p_signal);
		}
	});
	ERR_FAIL_COND_MSG(!found, "Cannot add signal '" + String(p_signal.name) + "': class '" + String(p_class) + "' is not registered.");
	ERR_FAIL_COND_MSG(duplicate, "Class '" + String(p_class) + "' already has signal '" + String(p_signal.name) + "'.");
}

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_property, const StringName &p_setter,
		const StringName &p_getter, int p_index) {
	(void)p_index;
	// The setter and getter are looked up along the whole chain, so inherited methods qualify.
	// p_index has no effect here.
	ERR_FAIL_COND_MSG(!class_exists(p_class),
			"Cannot add property '" + String(p_property.name) + "': class '" + String(p_class) + "' is not registered.");
	ERR_FAIL_COND_MSG(!p_setter.is_empty() && get_method(p_class, p_setter) == nullptr,
			"Invalid setter '" + String(p_class) + "::" + String(p_setter) + "' for property '" + String(p_property.name) + "'.");
	ERR_FAIL_COND_MSG(!p_getter.is_empty() && get_method(p_class, p_getter) == nullptr,
			"Invalid getter '" + String(p_class) + "::" + String(p_getter) + "' for property '" + String(p_property.name) + "'.");
	update_class(p_class, [&](ClassRecord &p_record) { p_record.properties.push_back({ p_property, p_setter, p_getter }); });
}

// Bits accumulate: 0b01 and then 0b10 leaves 0b11.
void ClassDB::bind_virtual_override(const StringName &p_class, uint32_t p_callback_bit) {
	const bool found = update_class(p_class, [&](ClassRecord &p_record) { p_record.own_virtual_overrides |= p_callback_bit; });
	ERR_FAIL_COND_MSG(!found, "Cannot record an overridden callback: class '" + String(p_class) + "' is not registered.");
}

// Decides under the reader lock what to create, then calls the creator after the lock is released,
// so a constructor can call back into ClassDB.
Object *ClassDB::instantiate(const StringName &p_class) {
	enum class Outcome { Missing,
		NotInstantiable,
		NoPlaceholder,
		Create };
	Object *(*creator)() = nullptr;
	bool placeholder = false;
	Outcome outcome = Outcome::Missing;
	{
		ClassDBState &db = state();
		const std::shared_lock lock(db.mutex);
		const ClassRecord *record = find_class_locked(db, p_class);
		if (record != nullptr && record->registration.is_runtime && standin::EngineState::is_editor_hint()) {
			// In the editor a runtime class is its nearest engine ancestor wearing the class's name.
			const ClassRecord *ancestor = record;
			// Climbs past every extension ancestor. If no engine ancestor is found, or the one
			// found has no creator, the outcome is NoPlaceholder.
			while (ancestor != nullptr && !ancestor->registration.is_engine_class) {
				ancestor = find_class_locked(db, ancestor->registration.parent);
			}
			creator = ancestor != nullptr ? ancestor->registration.creator : nullptr;
			placeholder = true;
			outcome = creator != nullptr ? Outcome::Create : Outcome::NoPlaceholder;
		} else if (record != nullptr) {
			creator = record->registration.creator;
			outcome = creator != nullptr ? Outcome::Create : Outcome::NotInstantiable;
		}
	}
	ERR_FAIL_COND_V_MSG(outcome == Outcome::Missing, nullptr,
			"Cannot instantiate class '" + String(p_class) + "': it is not registered.");
	ERR_FAIL_COND_V_MSG(outcome == Outcome::NotInstantiable, nullptr,
			"Class '" + String(p_class) + "' or its base class cannot be instantiated.");
	ERR_FAIL_COND_V_MSG(outcome == Outcome::NoPlaceholder, nullptr,
			"Cannot create a placeholder of class '" + String(p_class) + "'.");
	Object *object = creator();
	if (placeholder) {
		// Tags the engine-class object as a placeholder for p_class.
		standin::ObjectAccess::make_placeholder(object, p_class);
	}
	return object;
}

bool ClassDB::class_exists(const StringName &p_class) {
	return read_class(p_class, false, [](const ClassRecord &) { return true; });
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	return read_class(p_class, StringName(), [](const ClassRecord &p_record) { return p_record.registration.parent; });
}

// Also true when p_inherits equals p_class, because the walk starts at the class itself.
bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	return any_in_class_chain(p_class, [&](const ClassRecord &p_record) { return p_record.registration.name == p_inherits; });
}

// Stops at the nearest class that binds the name, so a subclass's method shadows an ancestor's
// method of the same name.
MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_method) {
	MethodBind *method = nullptr;
	any_in_class_chain(p_class, [&](const ClassRecord &p_record) {
		const auto found = p_record.methods_by_name.find(p_method);
		method = found != p_record.methods_by_name.end() ? found->second : nullptr;
		return method != nullptr;
	});
	return method;
}

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	if (p_no_inheritance) {
		return read_class(p_class, false, [&](const ClassRecord &p_record) { return p_record.methods_by_name.contains(p_method); });
	}
	return get_method(p_class, p_method) != nullptr;
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	const auto declares = [&](const ClassRecord &p_record) {
		return std::any_of(p_record.signals.begin(), p_record.signals.end(),
				[&](const MethodInfo &p_existing) { return p_existing.name == p_signal; });
	};
	if (p_no_inheritance) {
		return read_class(p_class, false, declares);
	}
	return any_in_class_chain(p_class, declares);
}

// The lambda always returns false, so the whole chain is visited and every ancestor's bits are
// ORed together. An unknown class gives 0.
uint32_t ClassDB::get_virtual_override_mask(const StringName &p_class) {
	uint32_t mask = 0;
	any_in_class_chain(p_class, [&](const ClassRecord &p_record) {
		mask |= p_record.own_virtual_overrides;
		return false;
	});
	return mask;
}

namespace standin {

// The nearest declaration wins. An unknown property or class leaves both names empty.
ClassPropertyAccess find_property_access(const StringName &p_class, const StringName &p_property) {
	ClassPropertyAccess access;
	any_in_class_chain(p_class, [&](const ClassRecord &p_record) {
		for (const PropertyRecord &property : p_record.properties) {
			if (property.info.name == p_property) {
				access = { property.setter, property.getter };
				return true;
			}
		}
		return false;
	});
	return access;
}

bool class_is_extension(const StringName &p_class) {
	return read_class(p_class, false, [](const ClassRecord &p_record) { return !p_record.registration.is_engine_class; });
}

// Tags every class registered from now on. Only one level is active at a time, so a second call
// replaces the first.
void class_db_begin_extension_level(const void *p_extension, int p_level) {
	ClassDBState &db = state();
	const std::unique_lock lock(db.mutex);
	db.loading_extension = p_extension;
	db.loading_level = p_level;
}

void class_db_end_extension_level() {
	class_db_begin_extension_level(nullptr, -1);
}

// Collects the matching names in registration order and removes them in reverse. A parent must be
// registered before its child, so children go first.
void class_db_remove_extension_classes(const void *p_extension, int p_level) {
	ClassDBState &db = state();
	const std::unique_lock lock(db.mutex);
	std::vector<StringName> doomed;
	for (const StringName &name : db.order) {
		// order and classes always hold the same names, so at() finds an entry for every name.
		const ClassRecord &record = *db.classes.at(name);
		if (record.extension == p_extension && record.level == p_level) {
			doomed.push_back(name);
		}
	}
	// Children before parents.
	for (auto name = doomed.rbegin(); name != doomed.rend(); ++name) {
		remove_class_locked(db, *name);
	}
}

// Lists names in registration order, so every listed class comes after its registered parent.
std::vector<StringName> ClassDBIntrospection::get_class_list(bool p_extension_only) {
	ClassDBState &db = state();
	const std::shared_lock lock(db.mutex);
	std::vector<StringName> list;
	for (const StringName &name : db.order) {
		if (!p_extension_only || !db.classes.at(name)->registration.is_engine_class) {
			list.push_back(name);
		}
	}
	return list;
}

// Gives nullopt for an unknown class, which keeps it apart from a known root class whose parent
// name is empty.
std::optional<StringName> ClassDBIntrospection::get_parent_class(const StringName &p_class) {
	return read_class(p_class, std::optional<StringName>(),
			[](const ClassRecord &p_record) { return std::optional<StringName>(p_record.registration.parent); });
}

bool ClassDBIntrospection::is_runtime_class(const StringName &p_class) {
	return read_class(p_class, false, [](const ClassRecord &p_record) { return p_record.registration.is_runtime; });
}

bool ClassDBIntrospection::is_extension_class(const StringName &p_class) {
	return class_is_extension(p_class);
}

bool ClassDBIntrospection::is_virtual_class(const StringName &p_class) {
	return read_class(p_class, false, [](const ClassRecord &p_record) { return p_record.registration.is_virtual; });
}

bool ClassDBIntrospection::is_abstract_class(const StringName &p_class) {
	return read_class(p_class, false, [](const ClassRecord &p_record) { return p_record.registration.is_abstract; });
}

// Lists only the class's own methods, in bind order; inherited methods are not included.
std::vector<BoundMethodInfo> ClassDBIntrospection::get_method_list(const StringName &p_class) {
	return read_class(p_class, std::vector<BoundMethodInfo>(), [](const ClassRecord &p_record) {
		std::vector<BoundMethodInfo> list;
		for (const auto &method : p_record.methods) {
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
	});
}

// Gives only the signals declared on this class itself.
std::vector<MethodInfo> ClassDBIntrospection::get_signal_list(const StringName &p_class) {
	return read_class(p_class, std::vector<MethodInfo>(), [](const ClassRecord &p_record) { return p_record.signals; });
}

// Gives only the class's own properties, in the order they were added.
std::vector<BoundPropertyInfo> ClassDBIntrospection::get_property_list(const StringName &p_class) {
	return read_class(p_class, std::vector<BoundPropertyInfo>(), [](const ClassRecord &p_record) {
		std::vector<BoundPropertyInfo> list;
		for (const PropertyRecord &property : p_record.properties) {
			list.push_back({ property.info, property.setter, property.getter });
		}
		return list;
	});
}

uint32_t ClassDBIntrospection::get_own_virtual_override_mask(const StringName &p_class) {
	return read_class(p_class, 0u, [](const ClassRecord &p_record) { return p_record.own_virtual_overrides; });
}

// Removes just this one class. Engine classes and unknown names are ignored.
void ClassDBIntrospection::unregister_extension_class(const StringName &p_class) {
	ClassDBState &db = state();
	const std::unique_lock lock(db.mutex);
	const auto found = db.classes.find(p_class);
	if (found != db.classes.end() && !found->second->registration.is_engine_class) {
		remove_class_locked(db, p_class);
	}
}

} // namespace standin

} // namespace godot
