/*
 * Turns member function pointers into MethodBind objects that can be called with an array of
 * Variant pointers. create_method_bind deduces the class, return and parameter types and builds a
 * MethodBindT, which records each parameter's and the return's Variant type through CasterOf. The
 * name, class, argument names and defaults are set afterwards through the setters. invoke checks
 * the arguments in order, casts the instance to the bound class and converts each Variant with
 * CasterOf before calling the method.
 */
#pragma once

#include <godot_cpp/core/property_info.hpp>
#include <godot_cpp/core/type_info.hpp>

#include <utility>
#include <vector>

namespace godot {

// A member function bound under a name: checks the Variant arguments (count and types, the
// engine's rule) and calls it.
class MethodBind {
public:
	virtual ~MethodBind() = default;

	const StringName &get_name() const { return name; }
	void set_name(const StringName &p_name) { name = p_name; }
	const StringName &get_instance_class() const { return instance_class; }
	void set_instance_class(const StringName &p_class) { instance_class = p_class; }
	// As given to D_METHOD: may be fewer than the parameters.
	const std::vector<StringName> &get_argument_names() const { return argument_names; }
	void set_argument_names(std::vector<StringName> p_names) { argument_names = std::move(p_names); }
	void set_default_arguments(std::vector<Variant> p_defaults) { default_arguments = std::move(p_defaults); }
	const std::vector<Variant> &get_default_arguments() const { return default_arguments; }

	// The count comes from the recorded parameter types, not from argument_names, so it always
	// covers every parameter.
	int get_argument_count() const { return static_cast<int>(argument_types.size()); }
	Variant::Type get_argument_type(int p_index) const { return argument_types[static_cast<size_t>(p_index)]; }
	PropertyInfo get_argument_info(int p_index) const;
	Variant::Type get_return_type() const { return return_type; }
	bool has_return() const { return returns_value; }
	bool is_const() const { return const_method; }

	Variant call(Object *p_instance, const Variant **p_args, int p_argc, GDExtensionCallError &r_error) const;

protected:
	MethodBind(std::vector<Variant::Type> p_argument_types, Variant::Type p_return_type, bool p_returns_value, bool p_const) :
			argument_types(std::move(p_argument_types)), return_type(p_return_type), returns_value(p_returns_value), const_method(p_const) {}

	// Arguments already counted (exactly get_argument_count()), not yet type-checked.
	virtual Variant invoke(Object *p_instance, const Variant **p_args, GDExtensionCallError &r_error) const = 0;

private:
	StringName name;
	StringName instance_class;
	std::vector<StringName> argument_names;
	std::vector<Variant> default_arguments;
	std::vector<Variant::Type> argument_types;
	Variant::Type return_type;
	// return_type is NIL for void methods, so this flag is what marks a method as returning a
	// value.
	bool returns_value;
	bool const_method;
};

namespace standin {

template <typename T, typename M, typename R, typename... P>
class MethodBindT final : public MethodBind {
public:
	// The pack expands CasterOf<P>::type in parameter order, so entry i of argument_types matches
	// the i-th parameter.
	explicit MethodBindT(M p_method, bool p_const) :
			MethodBind({ CasterOf<P>::type... }, return_type_of(), !std::is_void_v<R>, p_const), method(p_method) {}

private:
	static Variant::Type return_type_of() {
		if constexpr (std::is_void_v<R>) {
			return Variant::NIL;
		} else {
			return CasterOf<R>::type;
		}
	}

	Variant invoke(Object *p_instance, const Variant **p_args, GDExtensionCallError &r_error) const override {
		// index_sequence_for yields 0..N-1, pairing each P with the p_args slot at the same index.
		return invoke_indexed(p_instance, p_args, r_error, std::index_sequence_for<P...>());
	}

	template <size_t... I>
	Variant invoke_indexed(Object *p_instance, [[maybe_unused]] const Variant **p_args, GDExtensionCallError &r_error,
			std::index_sequence<I...>) const {
		bool arguments_ok = true;
		((arguments_ok = arguments_ok && check_argument<I, P>(p_args, r_error)), ...);
		if (!arguments_ok) {
			return Variant();
		}
		// dynamic_cast gives null for both a null instance and an instance of an unrelated class,
		// and both report INSTANCE_IS_NULL.
		T *instance = dynamic_cast<T *>(p_instance);
		if (instance == nullptr) {
			r_error.error = GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL;
			return Variant();
		}
		if constexpr (std::is_void_v<R>) {
			(instance->*method)(CasterOf<P>::convert(*p_args[I])...);
			return Variant();
		} else {
			return to_variant((instance->*method)(CasterOf<P>::convert(*p_args[I])...));
		}
	}

	template <size_t I, typename Param>
	static bool check_argument(const Variant **p_args, GDExtensionCallError &r_error) {
		if (CasterOf<Param>::check(*p_args[I])) {
			return true;
		}
		r_error.error = GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = static_cast<int32_t>(I);
		r_error.expected = CasterOf<Param>::type;
		return false;
	}

	M method;
};

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...)) {
	// The bind is allocated with new and not freed here, so the caller takes ownership. This
	// overload marks it non-const, and the one below marks const methods.
	return new MethodBindT<T, R (T::*)(P...), R, P...>(p_method, false);
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const) {
	return new MethodBindT<T, R (T::*)(P...) const, R, P...>(p_method, true);
}

} // namespace standin
} // namespace godot
