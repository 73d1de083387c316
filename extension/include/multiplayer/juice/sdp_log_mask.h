#pragma once

#include <string>
#include <string_view>

// A session description as it may appear in a log: the "a=ice-pwd" value is the link's
// credential, so it is masked; every other byte is kept.
class SdpLogMask {
public:
    static constexpr std::string_view MASKED_VALUE = "********";

    [[nodiscard]] static std::string mask(std::string_view sdp);
};
