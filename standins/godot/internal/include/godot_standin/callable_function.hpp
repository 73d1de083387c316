#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/callable.hpp>

#include <functional>

namespace godot::standin {

using CallableFunction = std::function<Variant(const Variant **p_args, int p_argc)>;

// A custom callable running a C++ function (tests, engine internals). Each call of this function
// makes a distinct callable. With an owner, the callable dies with it (connections are removed,
// get_object() gives nullptr); connect() needs an owner, like for any callable.
Callable make_function_callable(CallableFunction p_function, Object *p_owner = nullptr,
		const String &p_name = "function");

} // namespace godot::standin
