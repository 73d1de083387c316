#pragma once

#include <gdextension_interface.h>
#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <memory>

namespace godot {

class Object;
class Variant;
class Callable;

namespace standin {

// What a Callable points at: a method of an object, a wrapper (unbind) or a custom function.
class CallableImpl {
public:
	virtual ~CallableImpl() = default;
	virtual void call(const Variant **p_args, int p_argc, Variant &r_return, GDExtensionCallError &r_error) const = 0;
	virtual ObjectID get_object_id() const = 0;
	virtual StringName get_method() const { return StringName(); }
	virtual bool is_valid() const;
	virtual bool is_standard() const { return false; }
	virtual bool equals(const CallableImpl &p_other) const = 0;
	virtual uint32_t hash() const = 0;
	virtual String to_string() const = 0;
	// A wrapper's wrapped callable; connections compare callables by this base.
	virtual const Callable *get_wrapped() const { return nullptr; }
	virtual int get_unbound_arguments_count() const { return 0; }
};

} // namespace godot::standin

class Callable {
public:
	Callable() = default;
	Callable(Object *p_object, const StringName &p_method);
	explicit Callable(std::shared_ptr<const standin::CallableImpl> p_impl) :
			impl(std::move(p_impl)) {}

	void callp(const Variant **p_args, int p_argc, Variant &r_return, GDExtensionCallError &r_error) const;
	template <typename... Args>
	Variant call(const Args &...p_args) const;
	// callp that prints a failed call as an engine error.
	Variant call_reporting_errors(const Variant **p_args, int p_argc) const;
	// Posts to the deferred queue; safe from any thread.
	template <typename... Args>
	void call_deferred(const Args &...p_args) const;
	void call_deferredp(const Variant **p_args, int p_argc) const;

	// nullptr once the object is freed.
	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_method() const;
	bool is_null() const { return impl == nullptr; }
	bool is_valid() const;
	bool is_custom() const { return impl != nullptr && !impl->is_standard(); }
	bool is_standard() const { return impl != nullptr && impl->is_standard(); }

	// Drops the last p_count arguments of every call.
	Callable unbind(int p_count) const;
	int get_unbound_arguments_count() const;
	// The callable a wrapper wraps, all the way down; itself otherwise.
	Callable get_base_comparator() const;

	bool operator==(const Callable &p_other) const;
	uint32_t hash() const;
	String to_string() const;

	const standin::CallableImpl *get_impl() const { return impl.get(); }

private:
	std::shared_ptr<const standin::CallableImpl> impl;
};

} // namespace godot

template <>
struct std::hash<godot::Callable> {
	size_t operator()(const godot::Callable &p_callable) const noexcept { return p_callable.hash(); }
};

#include <godot_cpp/variant/variant.hpp>
