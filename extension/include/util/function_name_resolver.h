#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace function_name_resolver_detail {

// The compiler spells the class and the member inside its function signature:
// GCC "... [with T = HomeScreen; auto Method = &HomeScreen::on_play_clicked]",
// clang "... [T = HomeScreen, Method = &HomeScreen::on_play_clicked]".
// A plain pointer as result keeps GCC from appending a typedef to the signature.
template <typename T, auto Method> constexpr const char *signature() noexcept {
    return __PRETTY_FUNCTION__;
}

struct Parts {
    std::string_view class_name;
    std::string_view method_name;
};

constexpr Parts split(std::string_view signature) noexcept {
    constexpr std::string_view class_marker = "T = ";
    constexpr std::string_view method_marker = "Method = ";
    const std::size_t method_at = signature.rfind(method_marker);
    const std::size_t class_at = signature.find(class_marker) + class_marker.size();

    std::string_view class_name = signature.substr(class_at, method_at - class_at);
    for (const std::string_view separator : {std::string_view{"; auto "}, std::string_view{", "}}) {
        if (class_name.ends_with(separator)) {
            class_name.remove_suffix(separator.size());
            break;
        }
    }

    std::string_view method_name = signature.substr(method_at + method_marker.size());
    method_name = method_name.substr(0, method_name.find_first_of(";]"));
    method_name.remove_prefix(method_name.rfind("::") + 2);
    return {class_name, method_name};
}

// Writes the bound name into `out`, or only counts its characters when `out` is null.
// Anonymous namespaces take clang's spelling, so the name does not depend on the compiler.
constexpr std::size_t compose(Parts parts, char *out) noexcept {
    constexpr std::string_view gcc_anonymous = "{anonymous}";
    constexpr std::string_view canonical_anonymous = "(anonymous namespace)";
    std::size_t length = 0;
    const auto put = [&](std::string_view text) {
        for (const char c : text) {
            if (out != nullptr) {
                out[length] = c;
            }
            ++length;
        }
    };
    const auto put_scoped_name = [&](std::string_view text) {
        while (!text.empty()) {
            if (text.starts_with(gcc_anonymous)) {
                put(canonical_anonymous);
                text.remove_prefix(gcc_anonymous.size());
            } else {
                put(text.substr(0, 1));
                text.remove_prefix(1);
            }
        }
    };
    put("static const char *FunctionNameResolver::resolve() [T = ");
    put_scoped_name(parts.class_name);
    put(", Method = &");
    put_scoped_name(parts.class_name);
    put("::");
    put(parts.method_name);
    put("]");
    return length;
}

template <typename T, auto Method> constexpr std::size_t name_length = compose(split(signature<T, Method>()), nullptr);

template <typename T, auto Method>
constexpr auto name = [] {
    std::array<char, name_length<T, Method> + 1> storage{};
    compose(split(signature<T, Method>()), storage.data());
    return storage;
}();

} // namespace function_name_resolver_detail

// The name under which a member function is bound to the engine. Registration, connections
// and deferred calls all take the name from here, so they always agree.
class FunctionNameResolver {
public:
    template <typename T, auto Method> static constexpr const char *resolve() noexcept {
        return function_name_resolver_detail::name<T, Method>.data();
    }
};
