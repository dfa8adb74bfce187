#include "cli/output.h"

#include "cli/utf.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace helixor::cli {
namespace {

constexpr std::size_t bufferSize = std::size_t{1} << 20;
// Units encoded per step: three bytes each at most, so a step always fits an empty buffer.
constexpr std::size_t stepUnits = 64 * 1024;

} // namespace

Output::Output(int fd, bool crlf) : fd_(fd), crlf_(crlf), buffer_(new char[bufferSize])
{
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(fd_, 0, SEEK_CUR) >= 0)
        seekable_ = true;
    mark();
}

Output::~Output() = default;

void Output::mark()
{
    flush();
    if (seekable_) {
        const off_t here = ::lseek(fd_, 0, SEEK_CUR);
        if (here < 0)
            seekable_ = false;
        else
            markOffset_ = static_cast<long long>(here);
    }
    writtenSinceMark_ = false;
}

void Output::takeBack()
{
    used_ = 0;
    if (!seekable_ || !writtenSinceMark_)
        return;
    // With O_APPEND the offset may not follow our writes; the size is what counts.
    if (::ftruncate(fd_, static_cast<off_t>(markOffset_)) == 0)
        ::lseek(fd_, static_cast<off_t>(markOffset_), SEEK_SET);
}

void Output::flush()
{
    std::size_t done = 0;
    while (done < used_) {
        const ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            used_ = 0;
            throw OutputError(std::string("cannot write: ") + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
        writtenSinceMark_ = true;
    }
    used_ = 0;
}

char* Output::room(std::size_t n)
{
    if (bufferSize - used_ < n)
        flush();
    return buffer_.get() + used_;
}

void Output::bytes(std::string_view text)
{
    while (!text.empty()) {
        if (used_ == bufferSize)
            flush();
        const std::size_t n = std::min(text.size(), bufferSize - used_);
        std::memcpy(buffer_.get() + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void Output::lineBreak()
{
    char* o = room(2);
    if (crlf_) {
        o[0] = '\r';
        o[1] = '\n';
        used_ += 2;
    } else {
        o[0] = '\n';
        used_ += 1;
    }
}

void Output::number(unsigned long long value)
{
    char digits[24];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char* o = room(n);
    for (std::size_t i = 0; i < n; ++i)
        o[i] = digits[n - 1 - i];
    used_ += n;
}

void Output::line(const char16_t* p, std::size_t n)
{
    while (n > 0) {
        std::size_t step = n < stepUnits ? n : stepUnits;
        // Keep a surrogate pair in one step.
        if (step < n && p[step - 1] >= 0xD800 && p[step - 1] <= 0xDBFF)
            --step;
        char* o = room(step * 3);
        used_ += encodeUtf8(p, step, o);
        p += step;
        n -= step;
    }
}

void Output::text(std::u16string_view text)
{
    const char16_t* p = text.data();
    const std::size_t n = text.size();
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Skip runs without CR or LF sixteen units at a time.
        const __m128i cr = _mm_set1_epi16(u'\r');
        const __m128i lf = _mm_set1_epi16(u'\n');
        while (i + 8 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf));
            if (_mm_movemask_epi8(hit) != 0)
                break;
            i += 8;
        }
        if (i >= n)
            break;
#endif
        const char16_t u = p[i];
        if (u == u'\n') {
            line(p + start, i - start);
            lineBreak();
            start = ++i;
        } else if (u == u'\r' && i + 1 < n && p[i + 1] == u'\n') {
            line(p + start, i - start);
            lineBreak();
            i += 2;
            start = i;
        } else {
            ++i; // a lone CR stays as it is
        }
    }
    line(p + start, n - start);
}

void Output::wrapped(std::u16string_view text, std::size_t width)
{
    const std::size_t n = text.size();
    if (width == 0)
        width = n;
    for (std::size_t at = 0; at < n; at += width) {
        line(text.data() + at, std::min(width, n - at));
        lineBreak();
    }
}

} // namespace helixor::cli
