/*
 * Implements Callable as a shared CallableImpl with three private variants: a method found on an
 * object by ObjectID, a wrapper that drops trailing arguments, and a function with an optional
 * owner. Callable's own methods check for an empty impl first, so every entry point copes with a
 * default-constructed Callable, and otherwise forward to the impl. Calls report failure through
 * GDExtensionCallError. call_reporting_errors and the deferred queue turn that error into text
 * with call_error_text. Deferred calls copy their arguments before queuing.
 */
#include "core_internal.hpp"

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin/deferred_calls.hpp>

#include <atomic>

namespace godot {

namespace {

// Gives the class name of the object behind p_id, or "null" once that object is gone, so to_string
// still works for a callable whose target was freed.
String object_text(ObjectID p_id) {
	Object *object = ObjectDB::get_instance(p_id);
	return object != nullptr ? object->get_class() : String("null");
}

// Stores an ObjectID, not a pointer, and looks the target up again on every call, so a freed
// object shows up as INSTANCE_IS_NULL instead of being called.
class MethodCallable final : public standin::CallableImpl {
public:
	MethodCallable(ObjectID p_object, const StringName &p_method) :
			object(p_object), method(p_method) {}

	void call(const Variant **p_args, int p_argc, Variant &r_return, GDExtensionCallError &r_error) const override {
		Object *target = ObjectDB::get_instance(object);
		if (target == nullptr) {
			r_error = { GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL, 0, 0 };
			return;
		}
		r_return = target->callp(method, p_args, p_argc, r_error);
	}
	ObjectID get_object_id() const override { return object; }
	StringName get_method() const override { return method; }
	// Also requires the method to exist on the live object, which is stricter than the base rule.
	bool is_valid() const override {
		Object *target = ObjectDB::get_instance(object);
		return target != nullptr && target->has_method(method);
	}
	bool is_standard() const override { return true; }
	// Equal only to another MethodCallable with the same ObjectID and method name; an impl of a
	// different type never matches, even if it reports the same object and method.
	bool equals(const CallableImpl &p_other) const override {
		const auto *other = dynamic_cast<const MethodCallable *>(&p_other);
		return other != nullptr && other->object == object && other->method == method;
	}
	uint32_t hash() const override { return method.hash() ^ static_cast<uint32_t>(std::hash<uint64_t>()(object)); }
	String to_string() const override { return object_text(object) + "::" + String(method); }

private:
	ObjectID object;
	StringName method;
};

// Forwards with the last count arguments dropped. For example, unbind(2) called with 5 arguments
// passes the first 3 to the wrapped callable.
class UnbindCallable final : public standin::CallableImpl {
public:
	UnbindCallable(const Callable &p_wrapped, int p_count) :
			wrapped(p_wrapped), count(p_count) {}

	void call(const Variant **p_args, int p_argc, Variant &r_return, GDExtensionCallError &r_error) const override {
		// Too few arguments is reported with expected set to count. For example, unbind(2) called
		// with 1 argument fails with expected 2.
		if (p_argc < count) {
			r_error = { GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS, 0, count };
			return;
		}
		wrapped.callp(p_args, p_argc - count, r_return, r_error);
	}
	ObjectID get_object_id() const override { return wrapped.get_object_id(); }
	StringName get_method() const override { return wrapped.get_method(); }
	bool is_valid() const override { return wrapped.is_valid(); }
	bool equals(const CallableImpl &p_other) const override {
		const auto *other = dynamic_cast<const UnbindCallable *>(&p_other);
		return other != nullptr && other->count == count && other->wrapped == wrapped;
	}
	// Mixes count into the hash so that unbinds of one callable with different counts usually hash
	// apart, in line with equals.
	uint32_t hash() const override { return wrapped.hash() * 31u + static_cast<uint32_t>(count); }
	String to_string() const override { return wrapped.to_string(); }
	const Callable *get_wrapped() const override { return &wrapped; }
	// Adds up nested unbinds. For c.unbind(1).unbind(2), the outer wrapper reports 2 plus the
	// inner wrapper's 1 plus c's 0, which is 3.
	int get_unbound_arguments_count() const override { return count + wrapped.get_unbound_arguments_count(); }

private:
	Callable wrapped;
	int count;
};

// Identity is a serial taken at construction, so two impls built from the same function are never
// equal to each other.
class FunctionCallable final : public standin::CallableImpl {
public:
	FunctionCallable(standin::CallableFunction p_function, ObjectID p_owner, const String &p_name) :
			function(std::move(p_function)), owner(p_owner), name(p_name), serial(next_serial.fetch_add(1)) {}

	void call(const Variant **p_args, int p_argc, Variant &r_return, GDExtensionCallError &r_error) const override {
		// A function created with an owner refuses to run once that owner is freed. An ownerless
		// one, with a null ObjectID, skips the check.
		if (owner.is_valid() && ObjectDB::get_instance(owner) == nullptr) {
			r_error = { GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL, 0, 0 };
			return;
		}
		// Sets OK before running because the function returns only a Variant and has no way to
		// report an error.
		r_error = { GDEXTENSION_CALL_OK, 0, 0 };
		r_return = function(p_args, p_argc);
	}
	ObjectID get_object_id() const override { return owner; }
	StringName get_method() const override { return name; }
	bool is_valid() const override { return owner.is_null() || ObjectDB::get_instance(owner) != nullptr; }
	bool equals(const CallableImpl &p_other) const override {
		const auto *other = dynamic_cast<const FunctionCallable *>(&p_other);
		return other != nullptr && other->serial == serial;
	}
	// Hashes from the serial alone, so impls that compare equal, having the same serial, always
	// hash alike.
	uint32_t hash() const override { return static_cast<uint32_t>(serial * 2654435761u); }
	String to_string() const override { return name; }

private:
	// The counter starts at 1 and fetch_add is atomic, so impls built on different threads still
	// get distinct serials.
	static inline std::atomic<uint64_t> next_serial{ 1 };

	standin::CallableFunction function;
	ObjectID owner;
	String name;
	uint64_t serial;
};

} // namespace

// Default rule for impls that do not override it: an ownerless callable counts as valid, and one
// with an owner counts as valid only while that owner exists.
bool standin::CallableImpl::is_valid() const {
	return get_object_id().is_null() || ObjectDB::get_instance(get_object_id()) != nullptr;
}

// A null p_owner gives a null ObjectID, so the function can never be cut off by an owner being
// freed.
Callable standin::make_function_callable(CallableFunction p_function, Object *p_owner, const String &p_name) {
	const ObjectID owner = p_owner != nullptr ? ObjectID(p_owner->get_instance_id()) : ObjectID();
	return Callable(std::make_shared<FunctionCallable>(std::move(p_function), owner, p_name));
}

// Even a null object gets an impl, holding a null ObjectID, so get_method still returns p_method
// instead of an empty name.
Callable::Callable(Object *p_object, const StringName &p_method) {
	if (p_object != nullptr) {
		impl = std::make_shared<MethodCallable>(ObjectID(p_object->get_instance_id()), p_method);
	} else {
		impl = std::make_shared<MethodCallable>(ObjectID(), p_method);
	}
}

// Resets r_error before dispatch. An empty Callable reports INSTANCE_IS_NULL with argument and
// expected left at 0.
void Callable::callp(const Variant **p_args, int p_argc, Variant &r_return, GDExtensionCallError &r_error) const {
	r_error = { GDEXTENSION_CALL_OK, 0, 0 };
	if (impl == nullptr) {
		r_error.error = GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	impl->call(p_args, p_argc, r_return, r_error);
}

// Prints any failure with the callable's text and still returns result, which stays
// default-constructed if the impl never wrote to it.
Variant Callable::call_reporting_errors(const Variant **p_args, int p_argc) const {
	Variant result;
	GDExtensionCallError error{};
	callp(p_args, p_argc, result, error);
	if (error.error != GDEXTENSION_CALL_OK) {
		ERR_PRINT("Error calling method from 'call': " + standin::call_error_text(to_string(), error, p_args, p_argc) + ".");
	}
	return result;
}

// Copies each argument because the pointers in p_args need not outlive this call. The call runs
// later, when DeferredCalls::flush drains the queue.
void Callable::call_deferredp(const Variant **p_args, int p_argc) const {
	std::vector<Variant> args;
	args.reserve(static_cast<size_t>(p_argc));
	for (int i = 0; i < p_argc; ++i) {
		args.push_back(*p_args[i]);
	}
	standin::DeferredCalls::post_callable(*this, std::move(args));
}

Object *Callable::get_object() const {
	const ObjectID id = get_object_id();
	return id.is_valid() ? ObjectDB::get_instance(id) : nullptr;
}

ObjectID Callable::get_object_id() const {
	return impl != nullptr ? impl->get_object_id() : ObjectID();
}

StringName Callable::get_method() const {
	return impl != nullptr ? impl->get_method() : StringName();
}

bool Callable::is_valid() const {
	return impl != nullptr && impl->is_valid();
}

// A count of zero or less logs an error and returns this callable unwrapped.
Callable Callable::unbind(int p_count) const {
	ERR_FAIL_COND_V(p_count <= 0, *this);
	return Callable(std::make_shared<UnbindCallable>(*this, p_count));
}

int Callable::get_unbound_arguments_count() const {
	return impl != nullptr ? impl->get_unbound_arguments_count() : 0;
}

// Peels off unbind wrappers until it reaches an impl with no wrapped callable. For example,
// c.unbind(1).unbind(2) gives back c.
Callable Callable::get_base_comparator() const {
	const Callable *current = this;
	while (current->impl != nullptr && current->impl->get_wrapped() != nullptr) {
		current = current->impl->get_wrapped();
	}
	return *current;
}

// The same impl pointer, including two empty ones, is equal. Otherwise the impl's equals decides,
// and it requires the same concrete type.
bool Callable::operator==(const Callable &p_other) const {
	if (impl == p_other.impl) {
		return true;
	}
	if (impl == nullptr || p_other.impl == nullptr) {
		return false;
	}
	return impl->equals(*p_other.impl);
}

uint32_t Callable::hash() const {
	return impl != nullptr ? impl->hash() : 0;
}

String Callable::to_string() const {
	return impl != nullptr ? impl->to_string() : String("null::null");
}

// Quotes the target and appends a reason. For INVALID_ARGUMENT with argument 1, the text says
// "argument 2", because the field is zero-based.
String standin::call_error_text(const String &p_target, const GDExtensionCallError &p_error, const Variant **p_args,
		int p_argc) {
	String reason;
	switch (p_error.error) {
		case GDEXTENSION_CALL_OK:
			return "'" + p_target + "': no error";
		case GDEXTENSION_CALL_ERROR_INVALID_METHOD:
			reason = "Method not found";
			break;
		case GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT: {
			// An argument index outside 0..p_argc-1 is reported as NIL instead of being read out
			// of range.
			const Variant::Type from = p_error.argument >= 0 && p_error.argument < p_argc
					? p_args[p_error.argument]->get_type()
					: Variant::NIL;
			reason = "Cannot convert argument " + String::num_int64(p_error.argument + 1) + " from " +
					Variant::get_type_name(from) + " to " + Variant::get_type_name(static_cast<Variant::Type>(p_error.expected));
			break;
		}
		case GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS:
		case GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS:
			// Both count errors report p_argc as the number of arguments the call received, next
			// to the impl's expected value.
			reason = "Method expected " + String::num_int64(p_error.expected) + " argument(s), but called with " +
					String::num_int64(p_argc);
			break;
		case GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL:
			reason = "Instance is null";
			break;
		case GDEXTENSION_CALL_ERROR_METHOD_NOT_CONST:
			reason = "Method not const in const instance";
			break;
	}
	// An error code not listed above leaves reason empty, so the text ends right after the colon.
	return "'" + p_target + "': " + reason;
}

// Builds the std::string from a C string, so the copy stops at the first NUL.
std::string standin::to_utf8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

} // namespace godot
