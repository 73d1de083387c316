#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/wrapped.hpp>
#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/core/property_info.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <array>
#include <memory>
#include <type_traits>

namespace godot {

namespace standin {
struct ObjectState;
struct ObjectAccess;
template <typename T>
T *post_initialize(T *p_object);
} // namespace standin

template <typename T>
void memdelete(T *p_object);

class Object {
	friend class ClassDB;
	friend struct standin::ObjectAccess;
	template <typename T>
	friend void memdelete(T *p_object);
	template <typename T>
	friend T *standin::post_initialize(T *p_object);

public:
	enum ConnectFlags {
		CONNECT_DEFERRED = 1,
		CONNECT_PERSIST = 2,
		CONNECT_ONE_SHOT = 4,
		CONNECT_REFERENCE_COUNTED = 8,
	};

	using self_type = Object;
	static const char *get_class_static() { return "Object"; }
	static const char *get_parent_class_static() { return ""; }

	Object();
	virtual ~Object();
	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;

	// The registered class name; a placeholder reports the extension class it stands for.
	String get_class() const;
	bool is_class(const String &p_class) const;
	uint64_t get_instance_id() const { return instance_id; }

	template <typename... Args>
	Error emit_signal(const StringName &p_signal, const Args &...p_args);
	Error emit_signalp(const StringName &p_signal, const Variant **p_args, int p_argc);
	Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const StringName &p_signal, const Callable &p_callable);
	bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
	bool has_signal(const StringName &p_signal) const;
	void add_user_signal(const MethodInfo &p_signal);
	// Connections made to this object's signal, in connection order.
	std::vector<Callable> get_signal_connection_callables(const StringName &p_signal) const;

	template <typename... Args>
	Variant call(const StringName &p_method, const Args &...p_args);
	// The raw call: reports failures in r_error only.
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argc, GDExtensionCallError &r_error);
	// callp that prints a failed call as an engine error.
	Variant call_reporting_errors(const StringName &p_method, const Variant **p_args, int p_argc);
	// Queued for the main thread's next flush; safe from any thread.
	template <typename... Args>
	Variant call_deferred(const StringName &p_method, const Args &...p_args);
	void call_deferredp(const StringName &p_method, const Variant **p_args, int p_argc);
	bool has_method(const StringName &p_method) const;

	// Routed to the setter and getter bound for the property along the class chain.
	void set(const StringName &p_property, const Variant &p_value);
	Variant get(const StringName &p_property) const;

	void set_meta(const StringName &p_name, const Variant &p_value);
	Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
	bool has_meta(const StringName &p_name) const;
	void remove_meta(const StringName &p_name);

	template <typename T>
	static T *cast_to(Object *p_object) {
		return dynamic_cast<T *>(p_object);
	}
	template <typename T>
	static const T *cast_to(const Object *p_object) {
		return dynamic_cast<const T *>(p_object);
	}

	template <typename T, typename B>
	static void register_virtuals() {}

protected:
	// Runs the _notification of each extension class in the chain (GDCLASS overrides it).
	virtual void _standin_extension_notification(int p_what, bool p_reversed) {
		(void)p_what;
		(void)p_reversed;
	}
	static void _bind_methods() {}
	// What an extension class's own _notification hides; GDCLASS calls only a class's own one.
	void _notification(int p_what) { (void)p_what; }
	static void (*_get_bind_methods())() { return &Object::_bind_methods; }

private:
	// Engine side (standin::ObjectAccess). memdelete calls _standin_predelete() before the
	// destructor, while virtual calls still reach the most derived class (a Node leaves the tree
	// there).
	virtual void _standin_predelete() {}
	virtual void _standin_postinitialize() {}
	virtual const char *_standin_class_name() const { return "Object"; }
	// The engine's _set: a property that no bound setter takes (set() and the scene loader end
	// here). True when the class took it.
	virtual bool _standin_set_unlisted(const StringName &p_property, const Variant &p_value) {
		(void)p_property;
		(void)p_value;
		return false;
	}
	// An inert stand-in for a runtime extension class created inside the editor.
	bool _standin_is_placeholder() const;
	const StringName &_standin_placeholder_class() const;
	void _standin_make_placeholder(const StringName &p_extension_class);

	uint64_t instance_id = 0;
	std::unique_ptr<standin::ObjectState> state;
};

template <typename... Args>
Error Object::emit_signal(const StringName &p_signal, const Args &...p_args) {
	const std::array<Variant, sizeof...(Args)> values{ Variant(p_args)... };
	std::array<const Variant *, sizeof...(Args) + 1> pointers{};
	for (size_t i = 0; i < sizeof...(Args); ++i) {
		pointers[i] = &values[i];
	}
	return emit_signalp(p_signal, pointers.data(), static_cast<int>(sizeof...(Args)));
}

template <typename... Args>
Variant Object::call(const StringName &p_method, const Args &...p_args) {
	const std::array<Variant, sizeof...(Args)> values{ Variant(p_args)... };
	std::array<const Variant *, sizeof...(Args) + 1> pointers{};
	for (size_t i = 0; i < sizeof...(Args); ++i) {
		pointers[i] = &values[i];
	}
	return call_reporting_errors(p_method, pointers.data(), static_cast<int>(sizeof...(Args)));
}

template <typename... Args>
Variant Object::call_deferred(const StringName &p_method, const Args &...p_args) {
	const std::array<Variant, sizeof...(Args)> values{ Variant(p_args)... };
	std::array<const Variant *, sizeof...(Args) + 1> pointers{};
	for (size_t i = 0; i < sizeof...(Args); ++i) {
		pointers[i] = &values[i];
	}
	call_deferredp(p_method, pointers.data(), static_cast<int>(sizeof...(Args)));
	return Variant();
}

} // namespace godot
