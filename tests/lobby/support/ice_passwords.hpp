#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace lobby_test {

// Every "a=ice-pwd:" value in a log's text that is not masked (masked: empty, or stars only).
inline std::vector<std::string> clear_ice_passwords(std::string_view text) {
    constexpr std::string_view attribute = "a=ice-pwd:";
    std::vector<std::string> found;
    for (std::size_t at = text.find(attribute); at != std::string_view::npos; at = text.find(attribute, at + 1)) {
        const std::size_t begin = at + attribute.size();
        const std::size_t end = std::min(text.find_first_of("\r\n'\"", begin), text.size());
        const std::string_view value = text.substr(begin, end - begin);
        if (!std::all_of(value.begin(), value.end(), [](char c) { return c == '*'; })) {
            found.emplace_back(value);
        }
    }
    return found;
}

// How many masked "a=ice-pwd:" values the text holds.
inline std::size_t masked_ice_passwords(std::string_view text) {
    constexpr std::string_view masked = "a=ice-pwd:*";
    std::size_t count = 0;
    for (std::size_t at = text.find(masked); at != std::string_view::npos; at = text.find(masked, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace lobby_test
