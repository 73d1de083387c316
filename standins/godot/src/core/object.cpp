/*
 * Implements Object's signals, dynamic calls, properties and metadata on top of a per-object
 * ObjectState, plus default-argument handling for MethodBind calls. Each object joins the object
 * database when built and leaves it first thing when destroyed; emission and teardown look objects
 * up by ID to learn whether they still exist. connect() stores each connection twice, in the
 * source's signal slots and as an IncomingConnection on the target, so whichever side is freed
 * first can unlink the other. A placeholder object reports its extension class, keeps property
 * values in a plain map and skips extension-class methods.
 */
#include "core_internal.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/class_access.hpp>
#include <godot_standin/deferred_calls.hpp>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace godot {

namespace standin {

struct SignalConnection {
	Callable callable;
	// Holds the CONNECT_* bits given to connect(). emit_signalp reads CONNECT_ONE_SHOT and
	// CONNECT_DEFERRED.
	uint32_t flags = 0;
};

struct SignalSlots {
	std::vector<SignalConnection> connections;
	// True only for signals added with add_user_signal. Slots for class signals are created on
	// first connect and leave this false.
	bool is_user_signal = false;
	MethodInfo user_signal;
};

// A connection into this object, kept so that freeing it can remove the connection at its source.
struct IncomingConnection {
	ObjectID source;
	StringName signal;
	Callable callable;
};

struct ObjectState {
	std::unordered_map<StringName, SignalSlots> signals;
	std::vector<IncomingConnection> incoming;
	std::vector<std::pair<StringName, Variant>> metadata;
	std::map<StringName, Variant> placeholder_values;
	StringName placeholder_class;
	// Depth of emit_signalp calls running on this object. The destructor reports an error when it
	// is non-zero.
	int emitting = 0;
};

StringName class_name_of(const Object *p_object) {
	// Placeholders answer with their extension class, so every ClassDB lookup made through this
	// helper uses that class.
	if (standin::ObjectAccess::is_placeholder(p_object)) {
		return standin::ObjectAccess::placeholder_class(p_object);
	}
	return standin::ObjectAccess::class_name(p_object);
}

} // namespace standin

namespace {

void remove_incoming(uint64_t p_source, const StringName &p_signal, const Callable &p_base,
		std::vector<standin::IncomingConnection> &r_incoming) {
	const auto matches = [&](const standin::IncomingConnection &p_connection) {
		// Matches by source ID, signal name and base comparator. Only the first match is removed,
		// which suffices because connect() refuses a second connection with the same base on one
		// signal.
		return p_connection.source == ObjectID(p_source) && p_connection.signal == p_signal &&
				p_connection.callable.get_base_comparator() == p_base;
	};
	const auto found = std::find_if(r_incoming.begin(), r_incoming.end(), matches);
	if (found != r_incoming.end()) {
		r_incoming.erase(found);
	}
}

} // namespace

Object::Object() :
		state(std::make_unique<standin::ObjectState>()) {
	// This ID is what connections, deferred calls and emissions use to find the object later.
	instance_id = standin::object_db_add(this);
}

Object::~Object() {
	// Removed from the database before anything else, so an emission still running on this object
	// sees it as gone and leaves the counter alone.
	standin::object_db_remove(instance_id);
	if (state->emitting > 0) {
		ERR_PRINT("Object " + get_class() + " was freed or unreferenced while a signal is being emitted from it. "
											"Connect with CONNECT_DEFERRED or free it with queue_free() to avoid this error and possible crashes.");
	}
	// Connections from this object's signals: their targets forget them.
	for (auto &[signal, slots] : state->signals) {
		for (const standin::SignalConnection &connection : slots.connections) {
			Object *target = connection.callable.get_object();
			// Connections to itself are skipped, since its own incoming list is destroyed along
			// with it.
			if (target != nullptr && target != this) {
				remove_incoming(instance_id, signal, connection.callable.get_base_comparator(), target->state->incoming);
			}
		}
	}
	// Connections into this object: their sources drop them.
	for (const standin::IncomingConnection &connection : state->incoming) {
		Object *source = ObjectDB::get_instance(connection.source);
		// A source no longer in the database has already begun its own teardown, and a
		// self-connection needs no unlinking.
		if (source == nullptr || source == this) {
			continue;
		}
		auto found = source->state->signals.find(connection.signal);
		if (found == source->state->signals.end()) {
			continue;
		}
		auto &connections = found->second.connections;
		const Callable base = connection.callable.get_base_comparator();
		// Every connection on that signal with the same base is removed, not just the first.
		std::erase_if(connections, [&](const standin::SignalConnection &p_connection) {
			return p_connection.callable.get_base_comparator() == base;
		});
	}
}

String Object::get_class() const {
	return String(standin::class_name_of(this));
}

bool Object::is_class(const String &p_class) const {
	StringName current = standin::class_name_of(this);
	const StringName wanted(p_class);
	// Walks up the parent chain until ClassDB gives an empty name. For a class C with parent B,
	// is_class("B") tests C and then B.
	while (!current.is_empty()) {
		if (current == wanted) {
			return true;
		}
		current = ClassDB::get_parent_class(current);
	}
	return false;
}

bool Object::has_signal(const StringName &p_signal) const {
	const auto found = state->signals.find(p_signal);
	// User signals are checked first. An entry that only holds connections to a class signal falls
	// through to ClassDB.
	if (found != state->signals.end() && found->second.is_user_signal) {
		return true;
	}
	return ClassDB::has_signal(standin::class_name_of(this), p_signal);
}

void Object::add_user_signal(const MethodInfo &p_signal) {
	ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
	ERR_FAIL_COND_MSG(ClassDB::has_signal(standin::class_name_of(this), p_signal.name),
			"User signal's name conflicts with a built-in signal of '" + get_class() + "'.");
	// operator[] creates the slot entry before the duplicate check, so a rejected duplicate leaves
	// the existing signal unchanged.
	standin::SignalSlots &slots = state->signals[p_signal.name];
	ERR_FAIL_COND_MSG(slots.is_user_signal, "Trying to add already existing signal '" + String(p_signal.name) + "'.");
	slots.is_user_signal = true;
	slots.user_signal = p_signal;
}

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER,
			"Cannot connect to '" + String(p_signal) + "': the provided callable is null.");
	Object *target = p_callable.get_object();
	ERR_FAIL_COND_V_MSG(target == nullptr, ERR_INVALID_PARAMETER,
			"Cannot connect to '" + String(p_signal) + "' to callable '" + p_callable.to_string() +
					"': the callable object is null.");
	ERR_FAIL_COND_V_MSG(!has_signal(p_signal), ERR_INVALID_PARAMETER,
			"In Object of type '" + get_class() + "': Attempt to connect nonexistent signal '" + String(p_signal) +
					"' to callable '" + p_callable.to_string() + "'.");
	standin::SignalSlots &slots = state->signals[p_signal];
	// Duplicates are detected by comparing base comparators, so two callables with the same base
	// count as one connection.
	const Callable base = p_callable.get_base_comparator();
	for (const standin::SignalConnection &connection : slots.connections) {
		ERR_FAIL_COND_V_MSG(connection.callable.get_base_comparator() == base, ERR_INVALID_PARAMETER,
				"Signal '" + String(p_signal) + "' is already connected to given callable '" + p_callable.to_string() +
						"' in that object.");
	}
	slots.connections.push_back({ p_callable, p_flags });
	// The target records the connection too, so its destructor can remove it from this object.
	target->state->incoming.push_back({ ObjectID(instance_id), p_signal, p_callable });
	return OK;
}

void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
	const Callable base = p_callable.get_base_comparator();
	auto found = state->signals.find(p_signal);
	if (found != state->signals.end()) {
		auto &connections = found->second.connections;
		const auto connection = std::find_if(connections.begin(), connections.end(),
				[&](const standin::SignalConnection &p_connection) { return p_connection.callable.get_base_comparator() == base; });
		if (connection != connections.end()) {
			// The target is read before the erase, which invalidates the iterator holding it.
			Object *target = connection->callable.get_object();
			connections.erase(connection);
			if (target != nullptr) {
				remove_incoming(instance_id, p_signal, base, target->state->incoming);
			}
			return;
		}
	}
	// Reached both when the signal has no slots and when no connection matches.
	ERR_PRINT("Attempt to disconnect a nonexistent connection from '" + get_class() + "'. Signal: '" + String(p_signal) +
			"', callable: '" + p_callable.to_string() + "'.");
}

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	const auto found = state->signals.find(p_signal);
	if (found == state->signals.end()) {
		return false;
	}
	const Callable base = p_callable.get_base_comparator();
	return std::any_of(found->second.connections.begin(), found->second.connections.end(),
			[&](const standin::SignalConnection &p_connection) { return p_connection.callable.get_base_comparator() == base; });
}

std::vector<Callable> Object::get_signal_connection_callables(const StringName &p_signal) const {
	std::vector<Callable> callables;
	const auto found = state->signals.find(p_signal);
	if (found != state->signals.end()) {
		for (const standin::SignalConnection &connection : found->second.connections) {
			callables.push_back(connection.callable);
		}
	}
	return callables;
}

Error Object::emit_signalp(const StringName &p_signal, const Variant **p_args, int p_argc) {
	const auto found = state->signals.find(p_signal);
	// A signal with no connections returns ERR_UNAVAILABLE without printing anything, even when
	// the signal does not exist.
	if (found == state->signals.end() || found->second.connections.empty()) {
		return ERR_UNAVAILABLE;
	}
	// Slots may connect, disconnect or free anything, this object included: work on copies and
	// touch this object again only while its id still finds it.
	const std::vector<standin::SignalConnection> connections = found->second.connections;
	const StringName signal = p_signal;
	const ObjectID self(instance_id);
	// Counted so the destructor can tell it is running inside an emission.
	++state->emitting;
	Error result = OK;
	for (const standin::SignalConnection &connection : connections) {
		if (connection.callable.get_object() == nullptr) {
			continue; // the target went away during this emission
		}
		// One-shot connections are dropped before their call, so an emission from inside the slot
		// does not reach them again. This is skipped when the object was freed or an earlier slot
		// already disconnected them.
		if ((connection.flags & CONNECT_ONE_SHOT) != 0 && ObjectDB::get_instance(self) == this &&
				is_connected(signal, connection.callable)) {
			disconnect(signal, connection.callable);
		}
		if ((connection.flags & CONNECT_DEFERRED) != 0) {
			// Deferred slots are handed to call_deferredp, and their outcome does not affect the
			// result.
			connection.callable.call_deferredp(p_args, p_argc);
			continue;
		}
		Variant ignored;
		GDExtensionCallError error{};
		connection.callable.callp(p_args, p_argc, ignored, error);
		if (error.error != GDEXTENSION_CALL_OK) {
			ERR_PRINT("Error calling from signal '" + String(signal) + "' to callable: " +
					standin::call_error_text(connection.callable.to_string(), error, p_args, p_argc) + ".");
			// Any failing slot makes the whole emission return ERR_METHOD_NOT_FOUND, but the
			// remaining slots still run.
			result = ERR_METHOD_NOT_FOUND;
		}
	}
	// When a slot freed this object its state is gone, so the counter is not touched.
	if (ObjectDB::get_instance(self) != nullptr) {
		--state->emitting;
	}
	return result;
}

bool Object::has_method(const StringName &p_method) const {
	return ClassDB::has_method(standin::class_name_of(this), p_method);
}

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argc, GDExtensionCallError &r_error) {
	// r_error is reset first, so callers see OK on success whatever it held before.
	r_error = { GDEXTENSION_CALL_OK, 0, 0 };
	MethodBind *method = ClassDB::get_method(standin::class_name_of(this), p_method);
	if (method == nullptr) {
		r_error.error = GDEXTENSION_CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	// A placeholder still runs methods bound by engine classes. Only extension-class methods
	// return Nil without running.
	if (_standin_is_placeholder() && standin::class_is_extension(method->get_instance_class())) {
		return Variant(); // a placeholder runs none of the extension's code
	}
	return method->call(this, p_args, p_argc, r_error);
}

Variant Object::call_reporting_errors(const StringName &p_method, const Variant **p_args, int p_argc) {
	GDExtensionCallError error{};
	Variant result = callp(p_method, p_args, p_argc, error);
	if (error.error != GDEXTENSION_CALL_OK) {
		ERR_PRINT("Error calling method from 'call': " +
				standin::call_error_text(get_class() + "::" + String(p_method), error, p_args, p_argc) + ".");
	}
	return result;
}

void Object::call_deferredp(const StringName &p_method, const Variant **p_args, int p_argc) {
	std::vector<Variant> args;
	// The values are copied because p_args points at the caller's arguments only for the length of
	// this call. The post carries the ID, not the pointer.
	args.reserve(static_cast<size_t>(p_argc));
	for (int i = 0; i < p_argc; ++i) {
		args.push_back(*p_args[i]);
	}
	standin::DeferredCalls::post_method(ObjectID(instance_id), p_method, std::move(args));
}

void Object::set(const StringName &p_property, const Variant &p_value) {
	// Placeholders accept any property name, listed or not, and store the value without calling a
	// setter.
	if (_standin_is_placeholder()) {
		state->placeholder_values[p_property] = p_value;
		return;
	}
	const standin::ClassPropertyAccess access = standin::find_property_access(standin::class_name_of(this), p_property);
	// A property with no setter is handed to _standin_set_unlisted.
	if (access.setter.is_empty()) {
		_standin_set_unlisted(p_property, p_value);
		return;
	}
	const Variant *args[] = { &p_value };
	GDExtensionCallError error{};
	// Errors from the setter call are dropped, so set() reports nothing.
	callp(access.setter, args, 1, error);
}

Variant Object::get(const StringName &p_property) const {
	if (_standin_is_placeholder()) {
		const auto found = state->placeholder_values.find(p_property);
		return found != state->placeholder_values.end() ? found->second : Variant();
	}
	const standin::ClassPropertyAccess access = standin::find_property_access(standin::class_name_of(this), p_property);
	// Unknown properties and properties without a getter read as Nil, with no error.
	if (access.getter.is_empty()) {
		return Variant();
	}
	GDExtensionCallError error{};
	// Getters are bound methods like any other; calling one does not change the object.
	return const_cast<Object *>(this)->callp(access.getter, nullptr, 0, error);
}

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	// Setting Nil removes the entry, so metadata never holds a Nil value.
	if (p_value.get_type() == Variant::NIL) {
		remove_meta(p_name);
		return;
	}
	// Metadata is a vector searched linearly, which keeps names in the order first set. An
	// existing name is updated in place.
	for (auto &[name, value] : state->metadata) {
		if (name == p_name) {
			value = p_value;
			return;
		}
	}
	state->metadata.emplace_back(p_name, p_value);
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	for (const auto &[name, value] : state->metadata) {
		if (name == p_name) {
			return value;
		}
	}
	// A missing name with a Nil default prints an error and returns Nil. With a non-Nil default,
	// that default is returned silently.
	ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(),
			"The object does not have any 'meta' values with the key '" + String(p_name) + "'.");
	return p_default;
}

bool Object::has_meta(const StringName &p_name) const {
	return std::any_of(state->metadata.begin(), state->metadata.end(),
			[&](const auto &p_entry) { return p_entry.first == p_name; });
}

void Object::remove_meta(const StringName &p_name) {
	std::erase_if(state->metadata, [&](const auto &p_entry) { return p_entry.first == p_name; });
}

bool Object::_standin_is_placeholder() const {
	// An empty placeholder class means an ordinary object, so _standin_make_placeholder with an
	// empty name turns placeholder mode off.
	return !state->placeholder_class.is_empty();
}

const StringName &Object::_standin_placeholder_class() const {
	return state->placeholder_class;
}

void Object::_standin_make_placeholder(const StringName &p_extension_class) {
	state->placeholder_class = p_extension_class;
}

// MethodBind.

PropertyInfo MethodBind::get_argument_info(int p_index) const {
	// Names past the recorded list are built from the index; for example, index 2 gives
	// _unnamed_arg2.
	const StringName argument_name = static_cast<size_t>(p_index) < argument_names.size()
			? argument_names[static_cast<size_t>(p_index)]
			: StringName("_unnamed_arg" + String::num_int64(p_index));
	return PropertyInfo(get_argument_type(p_index), argument_name);
}

Variant MethodBind::call(Object *p_instance, const Variant **p_args, int p_argc, GDExtensionCallError &r_error) const {
	r_error = { GDEXTENSION_CALL_OK, 0, 0 };
	const int expected = get_argument_count();
	// The error's third field carries the expected argument count.
	if (p_argc > expected) {
		r_error = { GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS, 0, expected };
		return Variant();
	}
	if (p_argc == expected) {
		return invoke(p_instance, p_args, r_error);
	}
	const int missing = expected - p_argc;
	const int defaults = static_cast<int>(default_arguments.size());
	// Defaults cover the trailing parameters, so the call fails when more arguments are missing
	// than defaults exist, and it reports the minimum count accepted. With 3 parameters and 2
	// defaults, a call with 0 arguments fails with minimum 1.
	if (missing > defaults) {
		r_error = { GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS, 0, expected - defaults };
		return Variant();
	}
	std::vector<const Variant *> arguments(p_args, p_args + p_argc);
	// Appends the last missing defaults. With 3 parameters, 2 defaults and 1 argument, i runs from
	// 0 to 1 and both defaults follow the argument. With 2 arguments, only default 1 is added.
	for (int i = defaults - missing; i < defaults; ++i) {
		arguments.push_back(&default_arguments[static_cast<size_t>(i)]);
	}
	return invoke(p_instance, arguments.data(), r_error);
}

} // namespace godot
