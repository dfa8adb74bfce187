/*
 * Converts between file bytes and the editor's text, which always uses CR LF. editorTextOf
 * rebuilds a record from its parsed fields and wraps the sequence to the file's line length;
 * editorTextOfBytes keeps the lines as they are and only changes the breaks. fileBytesOf goes back
 * the other way, encoding UTF-16 as UTF-8 by hand so that it can refuse a lone surrogate instead
 * of replacing it.
 */
#include "app/documenttext.h"

#include "sequence/utf16.h"

#include <QString>

namespace {

std::u16string fromUtf8(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdU16String();
}

} // namespace

std::u16string editorTextOf(const helixor::seqio::FileRecord& record)
{
    std::u16string text;
    if (record.hasHeader) {
        text = u">" + fromUtf8(record.id);
        if (!record.description.empty())
            text += u" " + fromUtf8(record.description);
        text += u"\r\n";
    }
    const std::u16string sequence = fromUtf8(record.sequence);
    const std::size_t line = record.lineLength;
    // A line length of 0 puts the whole sequence on one line.
    if (line == 0 || sequence.size() <= line) {
        text += sequence;
        return text;
    }
    text.reserve(text.size() + sequence.size() + 2 * (sequence.size() / line + 1));
    std::size_t at = 0;
    while (at < sequence.size()) {
        std::size_t end = std::min(at + line, sequence.size());
        // A surrogate pair stays on one line.
        if (end < sequence.size() && helixor::isLowSurrogate(sequence[end]) &&
            helixor::isHighSurrogate(sequence[end - 1]))
            ++end;
        if (at > 0)
            text += u"\r\n";
        text.append(sequence, at, end - at);
        at = end;
    }
    return text;
}

std::u16string editorTextOfBytes(std::string_view bytes)
{
    const std::u16string units =
        QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdU16String();
    std::u16string text;
    text.reserve(units.size() + units.size() / 16 + 2);
    const std::size_t n = units.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = units[i];
        // A lone CR, a lone LF and a CR LF pair each become one CR LF: "A\rB\nC\r\nD" gets three.
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && units[i + 1] == u'\n')
                ++i;
            text += u"\r\n";
        } else {
            text += c;
        }
    }
    return text;
}

std::string fileBytesOf(std::u16string_view text, const TextLayout& layout)
{
    const std::string_view lineBreak = lineBreakBytes(layout.lineBreak);
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 8 + 1);
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            if (c == u'\r' || c == u'\n') {
                // A CR LF pair gives one break in the file's style, not two.
                if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                    ++i;
                bytes += lineBreak;
            } else {
                bytes += static_cast<char>(c);
            }
        } else if (c < 0x800) {
            // Two bytes for U+0080 to U+07FF; for example U+00E9 gives 0xC0|3 = C3, then 0x80|0x29
            // = A9.
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (helixor::isHighSurrogate(c) && i + 1 < n &&
                   helixor::isLowSurrogate(text[i + 1])) {
            // A valid pair becomes one code point above U+FFFF, written as four bytes.
            const char32_t cp = helixor::codePointOf(c, text[i + 1]);
            ++i;
            bytes += static_cast<char>(0xF0 | (cp >> 18));
            bytes += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (helixor::isSurrogate(c)) {
            // The throw comes before the bytes are returned, so the caller gets either all of the
            // text or an exception.
            throw UnwritableText("The text holds a lone surrogate code unit (U+" +
                                 QString::number(c, 16).toUpper().toStdString() + ") at offset " +
                                 std::to_string(i) +
                                 ", which a UTF-8 file cannot hold. Remove it and save again.");
        } else {
            // Every other BMP unit takes three bytes.
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Empty text gives no bytes at all, with no tail.
    if (!text.empty() && text.back() != u'\n' && text.back() != u'\r')
        bytes += layout.tail;
    return bytes;
}
