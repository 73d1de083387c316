/*
 * memnew and memdelete wrap new and delete so that classes derived from Object get
 * _standin_postinitialize after construction and _standin_predelete before destruction; memdelete
 * ignores null.
 */
#pragma once

#include <type_traits>

namespace godot {

class Object;

namespace standin {

template <typename T>
T *post_initialize(T *p_object) {
	if constexpr (std::is_base_of_v<Object, T>) {
		static_cast<Object *>(p_object)->_standin_postinitialize();
	}
	return p_object;
}

} // namespace standin

template <typename T>
void memdelete(T *p_object) {
	if (p_object == nullptr) {
		return;
	}
	if constexpr (std::is_base_of_v<Object, T>) {
		static_cast<Object *>(p_object)->_standin_predelete();
	}
	delete p_object;
}

} // namespace godot

// memnew(T) and memnew(T(args...)).
#define memnew(m_class) ::godot::standin::post_initialize(new m_class)
