#pragma once

// Class macros. GDCLASS gives an extension class its name, its parent link, the hook that runs
// its own _bind_methods once at registration, and the detection of overridden engine callbacks.

#include <type_traits>

namespace godot {
class ClassDB;
}

#define GODOT_STANDIN_CLASS_COMMON(m_class, m_inherits) \
private:                                                \
	friend class ::godot::ClassDB;                      \
                                                        \
public:                                                 \
	using self_type = m_class;                          \
	using parent_type = m_inherits;                     \
	static const char *get_class_static() {             \
		return #m_class;                                \
	}                                                   \
	static const char *get_parent_class_static() {      \
		return m_inherits::get_class_static();          \
	}                                                   \
                                                        \
protected:                                              \
	static void (*_get_bind_methods())() {              \
		return &m_class::_bind_methods;                 \
	}                                                   \
                                                        \
private:                                                \
	const char *_standin_class_name() const override {  \
		return #m_class;                                \
	}                                                   \
                                                        \
private:

// For classes of an extension. A class that declares its own `void _notification(int)`
// (protected, so that subclasses can see it) gets it called for every notification, after its
// parent classes' (before them when reversed).
#define GDCLASS(m_class, m_inherits)                                                               \
	GODOT_STANDIN_CLASS_COMMON(m_class, m_inherits)                                                \
public:                                                                                            \
	template <typename T, typename B>                                                              \
	static void register_virtuals() {                                                              \
		m_inherits::template register_virtuals<T, B>();                                            \
	}                                                                                              \
	void _standin_extension_notification(int p_what, bool p_reversed) override {                   \
		if (!p_reversed) {                                                                         \
			m_inherits::_standin_extension_notification(p_what, p_reversed);                       \
		}                                                                                          \
		if constexpr (std::is_same_v<decltype(&m_class::_notification), void (m_class::*)(int)>) { \
			m_class::_notification(p_what);                                                        \
		}                                                                                          \
		if (p_reversed) {                                                                          \
			m_inherits::_standin_extension_notification(p_what, p_reversed);                       \
		}                                                                                          \
	}                                                                                              \
                                                                                                   \
protected:                                                                                         \
	static void _standin_register_virtuals() {                                                     \
		m_inherits::template register_virtuals<m_class, m_inherits>();                             \
	}                                                                                              \
                                                                                                   \
private:

// For the stand-in's own engine classes (Object, RefCounted, Node, ...). Unlike GDCLASS it keeps
// the class's own register_virtuals<T, B>() visible, which checks T's overrides against B.
#define GDSTANDIN_ENGINE_CLASS(m_class, m_inherits) GODOT_STANDIN_CLASS_COMMON(m_class, m_inherits)
