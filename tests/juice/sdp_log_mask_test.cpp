/*
 * Checks SdpLogMask::mask over parameterised descriptions. Each line that begins with "a=ice-pwd:"
 * has its value replaced by eight asterisks, with CRLF endings, LF endings or no final break.
 * Empty values, the attribute in the middle of a line, descriptions without a password and empty
 * input stay unchanged.
 */
#include "multiplayer/juice/sdp_log_mask.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// name is the case name, sdp is the input and logged is the expected result of mask.
struct MaskCase {
    const char *name;
    std::string sdp;
    std::string logged;
};

void PrintTo(const MaskCase &mask_case, std::ostream *out) {
    *out << mask_case.name;
}

class SdpLogMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(SdpLogMaskTest, HidesOnlyTheIcePasswordValue) {
    EXPECT_EQ(SdpLogMask::mask(GetParam().sdp), GetParam().logged);
}

// In braces_kept, braces elsewhere in the text survive unchanged, while a password made of braces
// is masked like any other value.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, SdpLogMaskTest,
    testing::Values(
        MaskCase{
            "crlf_lines",
            "v=0\r\na=ice-ufrag:Ab1c\r\na=ice-pwd:S3cr3tPwd+/xyz\r\na=candidate:1 1 UDP 1 127.0.0.1 5 typ host\r\n",
            "v=0\r\na=ice-ufrag:Ab1c\r\na=ice-pwd:********\r\na=candidate:1 1 UDP 1 127.0.0.1 5 typ host\r\n"},
        MaskCase{"lf_lines", "a=ice-pwd:secret\nm=application 0 ICE/SDP\n",
                 "a=ice-pwd:********\nm=application 0 ICE/SDP\n"},
        MaskCase{"last_line_without_break", "v=0\na=ice-pwd:secret", "v=0\na=ice-pwd:********"},
        MaskCase{"every_password_line", "a=ice-pwd:one\nm=application 0 ICE/SDP\na=ice-pwd:two\n",
                 "a=ice-pwd:********\nm=application 0 ICE/SDP\na=ice-pwd:********\n"},
        MaskCase{"empty_value_stays_empty", "a=ice-pwd:\r\nv=0\r\n", "a=ice-pwd:\r\nv=0\r\n"},
        MaskCase{"attribute_not_at_line_start", "x a=ice-pwd:visible\n", "x a=ice-pwd:visible\n"},
        MaskCase{"no_password", "v=0\r\na=ice-ufrag:Ab1c\r\n", "v=0\r\na=ice-ufrag:Ab1c\r\n"},
        MaskCase{"empty", "", ""},
        MaskCase{"braces_kept", "a=tool:{}\na=ice-pwd:{0}\n", "a=tool:{}\na=ice-pwd:********\n"}),
    [](const testing::TestParamInfo<MaskCase> &param_info) { return std::string(param_info.param.name); });

} // namespace
