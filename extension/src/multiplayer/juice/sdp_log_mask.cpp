/*
 * Copies an SDP text line by line, swapping the value of every line that begins exactly with
 * a=ice-pwd: for MASKED_VALUE. Other lines and all line endings pass through unchanged.
 */
#include "multiplayer/juice/sdp_log_mask.h"

namespace {
constexpr std::string_view ICE_PASSWORD_ATTRIBUTE = "a=ice-pwd:";
}

std::string SdpLogMask::mask(std::string_view sdp) {
    std::string masked;
    masked.reserve(sdp.size());
    std::size_t line_start = 0;
    while (line_start < sdp.size()) {
        const std::size_t newline = sdp.find('\n', line_start);
        // A last line without a newline ends at the text's end. Example: 'a=ice-pwd:xy\r\n' has
        // value_end 12, past the attribute's 10 characters, so it becomes the attribute, the mask
        // and '\r\n'. By contrast 'a=ice-pwd:\n' stays as it is.
        const std::size_t line_end = newline == std::string_view::npos ? sdp.size() : newline + 1;
        const std::string_view line = sdp.substr(line_start, line_end - line_start);
        if (line.starts_with(ICE_PASSWORD_ATTRIBUTE)) {
            // Everything up to the line break ("\n" or "\r\n", kept as it was) is the value.
            const std::string_view line_break = line.ends_with("\r\n") ? "\r\n" : line.ends_with('\n') ? "\n" : "";
            const std::size_t value_end = line.size() - line_break.size();
            masked.append(ICE_PASSWORD_ATTRIBUTE);
            if (value_end > ICE_PASSWORD_ATTRIBUTE.size()) {
                masked.append(MASKED_VALUE);
            }
            masked.append(line_break);
        } else {
            masked.append(line);
        }
        line_start = line_end;
    }
    return masked;
}
