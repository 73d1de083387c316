#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Values whose enumerator names EnumUtil knows. Specialise for an enumeration with values
// outside the default window; every value in the window costs one template instance.
template <typename E> struct EnumRange {
    static constexpr std::int64_t min = -128;
    static constexpr std::int64_t max = 256;
};

namespace enum_util_detail {

// The compiler spells the value inside its function signature: the enumerator's (qualified)
// name when it has one, otherwise a cast such as "(Error)49".
// A plain pointer as result keeps GCC from appending a typedef to the signature.
template <typename E, E V> constexpr const char *signature() noexcept {
    return __PRETTY_FUNCTION__;
}

// GCC: "... [with E = ns::Error; E V = ns::OK]"; clang: "... [E = ns::Error, V = ns::OK]".
constexpr std::string_view enumerator_name(std::string_view signature) noexcept {
    constexpr std::string_view marker = "V = ";
    const std::size_t marker_at = signature.rfind(marker);
    if (marker_at == std::string_view::npos) {
        return {};
    }
    std::string_view value = signature.substr(marker_at + marker.size());
    value = value.substr(0, value.find_first_of(";]"));
    const std::size_t scope_end = value.rfind(':');
    if (scope_end != std::string_view::npos) {
        value.remove_prefix(scope_end + 1);
    }
    // A value without an enumerator reads "(Error)49" or "(ns::Error)49": not an identifier.
    const auto is_identifier_char = [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (value.empty() || (value.front() >= '0' && value.front() <= '9')) {
        return {};
    }
    for (const char c : value) {
        if (!is_identifier_char(c)) {
            return {};
        }
    }
    return value;
}

template <typename E, E V> constexpr std::size_t name_length = enumerator_name(signature<E, V>()).size();

// The name is copied out of the signature so that only the short names end up in the binary.
template <typename E, E V>
constexpr auto name_storage = [] {
    std::array<char, name_length<E, V> + 1> storage{};
    const std::string_view name = enumerator_name(signature<E, V>());
    std::copy(name.begin(), name.end(), storage.begin());
    return storage;
}();

template <typename E> struct Window {
    using Underlying = std::underlying_type_t<E>;
    // Clamped to the underlying type, so that every value in the window converts exactly.
    static constexpr std::int64_t min =
        std::max<std::int64_t>(EnumRange<E>::min, static_cast<std::int64_t>(std::numeric_limits<Underlying>::min()));
    static constexpr std::int64_t max = std::cmp_less(+std::numeric_limits<Underlying>::max(), EnumRange<E>::max)
                                            ? static_cast<std::int64_t>(std::numeric_limits<Underlying>::max())
                                            : EnumRange<E>::max;
    static_assert(min <= max, "EnumRange must not be empty");
    static constexpr std::size_t size = static_cast<std::size_t>(max - min + 1);
};

template <typename E, std::size_t... Offsets> constexpr auto make_names(std::index_sequence<Offsets...>) noexcept {
    constexpr std::int64_t min = Window<E>::min;
    using Underlying = std::underlying_type_t<E>;
    return std::array<std::string_view, sizeof...(Offsets)>{std::string_view{
        name_storage<E, static_cast<E>(static_cast<Underlying>(min + static_cast<std::int64_t>(Offsets)))>.data(),
        name_length<E, static_cast<E>(static_cast<Underlying>(min + static_cast<std::int64_t>(Offsets)))>}...};
}

template <typename E> constexpr auto names = make_names<E>(std::make_index_sequence<Window<E>::size>{});

} // namespace enum_util_detail

// Enumerator names for log lines, worked out at compile time.
class EnumUtil {
public:
    // The enumerator's name as declared (without its scope), empty when the value has none
    // or lies outside EnumRange<E>.
    template <typename E>
    requires std::is_enum_v<E>
    static std::string to_string(E value) {
        using Window = enum_util_detail::Window<E>;
        // Promoted, so that char and bool underlying types compare as numbers too.
        const auto underlying = +static_cast<std::underlying_type_t<E>>(value);
        if (std::cmp_less(underlying, Window::min) || std::cmp_greater(underlying, Window::max)) {
            return {};
        }
        const auto index = static_cast<std::size_t>(static_cast<std::int64_t>(underlying) - Window::min);
        return std::string{enum_util_detail::names<E>[index]};
    }
};
