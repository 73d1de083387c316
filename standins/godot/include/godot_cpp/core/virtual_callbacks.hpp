#pragma once

#include <cstdint>
#include <type_traits>

namespace godot::standin {

// Engine callbacks an extension class may override; ClassDB keeps one mask of these per class.
enum VirtualCallback : uint32_t {
	VIRTUAL_READY = 1u << 0,
	VIRTUAL_ENTER_TREE = 1u << 1,
	VIRTUAL_EXIT_TREE = 1u << 2,
	VIRTUAL_PROCESS = 1u << 3,
	VIRTUAL_PHYSICS_PROCESS = 1u << 4,
	VIRTUAL_INPUT = 1u << 5,
	VIRTUAL_UNHANDLED_INPUT = 1u << 6,
	VIRTUAL_SHORTCUT_INPUT = 1u << 7,
	VIRTUAL_UNHANDLED_KEY_INPUT = 1u << 8,
	VIRTUAL_GUI_INPUT = 1u << 9,
};

} // namespace godot::standin

// Inside an engine class's register_virtuals<T, B>(): records the bit when T declares its own
// m_method (the member pointer's class then differs from B's).
#define GODOT_STANDIN_CHECK_VIRTUAL(m_method, m_bit)                                             \
	if constexpr (!std::is_same_v<decltype(&T::m_method), decltype(&B::m_method)>) {             \
		::godot::ClassDB::bind_virtual_override(T::get_class_static(), ::godot::standin::m_bit); \
	}
