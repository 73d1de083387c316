#pragma once

#include <godot_cpp/standin/error_output.hpp>

#include <string>

namespace godot::standin {

// Message arguments may be C strings, std::strings or the engine's String.
inline std::string error_text(const char *p_text) {
	return p_text;
}
inline std::string error_text(const std::string &p_text) {
	return p_text;
}
template <typename T>
std::string error_text(const T &p_text) {
	return std::string(p_text.utf8().get_data());
}

} // namespace godot::standin

#define GODOT_STANDIN_STR(m_x) #m_x
#define FUNCTION_STR __FUNCTION__

#define ERR_PRINT(m_msg) ::godot::standin::print_error(FUNCTION_STR, __FILE__, __LINE__, ::godot::standin::error_text(m_msg))
#define WARN_PRINT(m_msg) ::godot::standin::print_warning(FUNCTION_STR, __FILE__, __LINE__, ::godot::standin::error_text(m_msg))

#define ERR_FAIL_COND(m_cond)                                                                                                    \
	if (m_cond) [[unlikely]] {                                                                                                   \
		::godot::standin::print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" GODOT_STANDIN_STR(m_cond) "\" is true."); \
		return;                                                                                                                  \
	} else                                                                                                                       \
		((void)0)

#define ERR_FAIL_COND_MSG(m_cond, m_msg) \
	if (m_cond) [[unlikely]] {           \
		ERR_PRINT(m_msg);                \
		return;                          \
	} else                               \
		((void)0)

#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                        \
	if (m_cond) [[unlikely]] {                                                                                   \
		::godot::standin::print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
				"Condition \"" GODOT_STANDIN_STR(m_cond) "\" is true. Returning: " GODOT_STANDIN_STR(m_retval)); \
		return m_retval;                                                                                         \
	} else                                                                                                       \
		((void)0)

#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg) \
	if (m_cond) [[unlikely]] {                       \
		ERR_PRINT(m_msg);                            \
		return m_retval;                             \
	} else                                           \
		((void)0)

#define ERR_FAIL_NULL(m_param)                                                                                                    \
	if ((m_param) == nullptr) [[unlikely]] {                                                                                      \
		::godot::standin::print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" GODOT_STANDIN_STR(m_param) "\" is null."); \
		return;                                                                                                                   \
	} else                                                                                                                        \
		((void)0)

#define ERR_FAIL_NULL_V(m_param, m_retval)                                                                        \
	if ((m_param) == nullptr) [[unlikely]] {                                                                      \
		::godot::standin::print_error(FUNCTION_STR, __FILE__, __LINE__,                                           \
				"Parameter \"" GODOT_STANDIN_STR(m_param) "\" is null. Returning: " GODOT_STANDIN_STR(m_retval)); \
		return m_retval;                                                                                          \
	} else                                                                                                        \
		((void)0)

#define ERR_FAIL_NULL_MSG(m_param, m_msg)    \
	if ((m_param) == nullptr) [[unlikely]] { \
		ERR_PRINT(m_msg);                    \
		return;                              \
	} else                                   \
		((void)0)

#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg) \
	if ((m_param) == nullptr) [[unlikely]] {          \
		ERR_PRINT(m_msg);                             \
		return m_retval;                              \
	} else                                            \
		((void)0)

#define ERR_FAIL_MSG(m_msg) \
	do {                    \
		ERR_PRINT(m_msg);   \
		return;             \
	} while (false)

#define ERR_FAIL_V_MSG(m_retval, m_msg) \
	do {                                \
		ERR_PRINT(m_msg);               \
		return m_retval;                \
	} while (false)

#define ERR_FAIL_INDEX(m_index, m_size)                                                                    \
	if ((m_index) < 0 || (m_index) >= (m_size)) [[unlikely]] {                                             \
		::godot::standin::print_error(FUNCTION_STR, __FILE__, __LINE__,                                    \
				"Index " GODOT_STANDIN_STR(m_index) " is out of bounds (" GODOT_STANDIN_STR(m_size) ")."); \
		return;                                                                                            \
	} else                                                                                                 \
		((void)0)

#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                        \
	if ((m_index) < 0 || (m_index) >= (m_size)) [[unlikely]] {                                             \
		::godot::standin::print_error(FUNCTION_STR, __FILE__, __LINE__,                                    \
				"Index " GODOT_STANDIN_STR(m_index) " is out of bounds (" GODOT_STANDIN_STR(m_size) ")."); \
		return m_retval;                                                                                   \
	} else                                                                                                 \
		((void)0)
