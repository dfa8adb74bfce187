/*
 * Splits a FASTA header line off a UTF-16 text as two views, and SplitHeader copies that same
 * split into owned strings.
 */
#include "sequence/header.h"

namespace helixor {

HeaderSplit splitHeaderView(std::u16string_view text)
{
    if (text.empty() || text.front() != u'>')
        return {{}, text};
    const std::size_t lf = text.find(u'\n');
    if (lf == std::u16string_view::npos)
        return {{}, text};
    // For ">x\nACGT", lf is 2, giving header ">x\n" and body "ACGT"; a final LF leaves the body
    // empty.
    return {text.substr(0, lf + 1), text.substr(lf + 1)};
}

std::u16string SplitHeader(std::u16string_view text, std::u16string& header)
{
    const HeaderSplit split = splitHeaderView(text);
    header.assign(split.header);
    return std::u16string(split.body);
}

} // namespace helixor
