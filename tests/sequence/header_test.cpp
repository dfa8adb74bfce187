/*
 * Checks that SplitHeader and splitHeaderView split a text just after its first line feed, but
 * only when the text begins with '>'. The header keeps its line break, and a lone CR does not end
 * it. A text without a line feed, or without a leading '>', gives an empty header and the whole
 * text as body. SplitHeader must overwrite the header it is handed, hence the "stale" start value.
 */
#include "sequence/header.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    std::u16string text;
    std::u16string header;
    std::u16string body;
};

class SplitHeaderTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitHeaderTest, SplitsAtTheFirstLineFeed)
{
    const SplitCase& c = GetParam();
    std::u16string header = u"stale";
    EXPECT_EQ(helixor::SplitHeader(c.text, header), c.body);
    EXPECT_EQ(header, c.header);
    const helixor::HeaderSplit view = helixor::splitHeaderView(c.text);
    EXPECT_EQ(view.header, c.header);
    EXPECT_EQ(view.body, c.body);
}

// The lambda names each instance after its case's name field, which gtest requires to hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitHeaderTest,
    ::testing::Values(SplitCase{"crlf", u">seq\r\nACGT", u">seq\r\n", u"ACGT"},
                      SplitCase{"no_line_break", u">ACGT", u"", u">ACGT"},
                      SplitCase{"header_only", u">seq\r\n", u">seq\r\n", u""},
                      SplitCase{"bare_lf", u">s\nAC\r\nGT", u">s\n", u"AC\r\nGT"},
                      SplitCase{"lone_cr_does_not_end", u">s\rACGT\nTT", u">s\rACGT\n", u"TT"},
                      SplitCase{"no_header", u"AC>GT\r\nA", u"", u"AC>GT\r\nA"},
                      SplitCase{"empty", u"", u"", u""},
                      SplitCase{"leading_blank", u" >s\r\nA", u"", u" >s\r\nA"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
