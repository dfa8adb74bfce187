// ISA-L's igzip beside zlib on the same gzip FASTA, the choice behind seqio's gzip in and out.
// Builds a FASTA of random bases in 60-column lines in memory (50 MB by default, or the size in
// MB given as the first argument), then deflates it with each library at the levels the tools
// of the field use and inflates every stream with both libraries, checking each round trip.
// Prints the best of a few runs in MB/s of uncompressed text, beside a memcpy of the same size.
// The times are the process's CPU time (one thread), which a shared, loaded machine disturbs far
// less than the wall clock.

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// bestSeconds keeps the smallest of this many timed calls, and the header line of the output
// prints the same count.
constexpr int runs = 3;
// Both deflaters take their input in pieces of this size, and the inflate window is this size too.
constexpr std::size_t block = std::size_t{1} << 20; // the read and write size of seqio

// Draws 64-bit random numbers and uses two bits per base, so each draw gives 32 bases. A newline
// follows every 60th base. The size test comes before each base, so the text can pass the target
// by one line break, and then one final newline is added.
Bytes makeFasta(std::size_t bytes)
{
    Bytes text;
    text.reserve(bytes + 64);
    const std::string header = ">chr1 random\n";
    text.insert(text.end(), header.begin(), header.end());
    std::mt19937_64 random(42);
    static constexpr char bases[] = {'A', 'C', 'G', 'T'};
    std::size_t column = 0;
    while (text.size() < bytes) {
        std::uint64_t r = random();
        // The shift moves the next two bits into place; 32 steps use up all 64 bits of the draw.
        for (int i = 0; i < 32 && text.size() < bytes; ++i, r >>= 2) {
            text.push_back(static_cast<std::uint8_t>(bases[r & 3]));
            if (++column == 60) {
                text.push_back('\n');
                column = 0;
            }
        }
    }
    // Ends the last line; if that line already had a full 60 bases, this leaves an empty line.
    text.push_back('\n');
    return text;
}

// Times with std::clock, which counts processor time and not wall time. The starting value of 1e30
// makes sure the first run always sets the best.
double bestSeconds(const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const std::clock_t start = std::clock();
        work();
        const double took = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        best = std::min(best, took);
    }
    return best;
}

[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "gzip_codecs: %s\n", what);
    std::exit(1);
}

Bytes zlibDeflate(const Bytes& in, int level)
{
    z_stream z{};
    // A windowBits of 15 plus 16 asks zlib for a gzip header and trailer in place of the zlib
    // wrapper.
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        die("zlib deflateInit2 failed");
    // The output buffer is sized by deflateBound for the whole input and set only once. Each call
    // therefore has room to take its whole piece before the next piece is handed in.
    Bytes out(deflateBound(&z, static_cast<uLong>(in.size())));
    std::size_t pos = 0;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const std::size_t step = std::min(block, in.size() - pos);
        z.next_in = const_cast<Bytes::value_type*>(in.data() + pos);
        z.avail_in = static_cast<uInt>(step);
        pos += step;
        // Z_FINISH is passed only with the last piece. With empty input the first call already
        // finishes, because the step is zero and pos equals the size.
        rc = deflate(&z, pos == in.size() ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR)
            die("zlib deflate failed");
    }
    // total_out is the length of the finished gzip stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes isalDeflate(const Bytes& in, int level)
{
    isal_zstream z{};
    isal_deflate_init(&z);
    // Level 0 gets no level buffer, level 1 gets the level-1 default size, and any other level
    // gets the level-3 size.
    Bytes levelBuffer(level == 0 ? 0 : level == 1 ? ISAL_DEF_LVL1_DEFAULT : ISAL_DEF_LVL3_DEFAULT);
    z.level = static_cast<std::uint32_t>(level);
    z.level_buf = levelBuffer.data();
    z.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    // Writes a gzip wrapper, so the stream matches zlib's 15 plus 16 output and either library can
    // read it.
    z.gzip_flag = IGZIP_GZIP;
    Bytes out(in.size() + in.size() / 8 + 1024);
    z.next_out = out.data();
    z.avail_out = static_cast<std::uint32_t>(out.size());
    std::size_t pos = 0;
    // Once all input is handed in, the loop keeps calling with no input and end_of_stream set,
    // until the stream state reaches ZSTATE_END.
    do {
        const std::size_t step = std::min(block, in.size() - pos);
        z.next_in = const_cast<Bytes::value_type*>(in.data() + pos);
        z.avail_in = static_cast<std::uint32_t>(step);
        pos += step;
        z.end_of_stream = pos == in.size() ? 1 : 0;
        if (isal_deflate(&z) != COMP_OK)
            die("isal_deflate failed");
    } while (pos < in.size() || z.internal_state.state != ZSTATE_END);
    out.resize(z.total_out);
    return out;
}

// Both inflaters write into a 1 MiB window that is reused, as the record reader does.
std::size_t zlibInflate(const Bytes& gz, Bytes& window)
{
    // Expects a gzip wrapper, which matches both deflaters.
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK)
        die("zlib inflateInit2 failed");
    z.next_in = const_cast<Bytes::value_type*>(gz.data());
    z.avail_in = static_cast<uInt>(gz.size());
    std::size_t total = 0;
    int rc = Z_OK;
    // Each call writes from the start of the window again, over the bytes before it. Only the
    // count is kept, so the result is the uncompressed length.
    while (rc != Z_STREAM_END) {
        z.next_out = window.data();
        z.avail_out = static_cast<uInt>(window.size());
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            die("zlib inflate failed");
        total += window.size() - z.avail_out;
    }
    inflateEnd(&z);
    return total;
}

std::size_t isalInflate(const Bytes& gz, Bytes& window)
{
    inflate_state z{};
    isal_inflate_init(&z);
    z.crc_flag = ISAL_GZIP;
    z.next_in = const_cast<Bytes::value_type*>(gz.data());
    z.avail_in = static_cast<std::uint32_t>(gz.size());
    std::size_t total = 0;
    // ISAL_OUT_OVERFLOW only means the window filled up; the loop resets it and goes on until the
    // last block is finished.
    while (z.block_state != ISAL_BLOCK_FINISH) {
        z.next_out = window.data();
        z.avail_out = static_cast<std::uint32_t>(window.size());
        const int rc = isal_inflate(&z);
        if (rc != ISAL_DECOMP_OK && rc != ISAL_END_INPUT && rc != ISAL_OUT_OVERFLOW)
            die("isal_inflate failed");
        total += window.size() - z.avail_out;
        // Input is used up, the window still has room, and the last block is not reached, so the
        // stream ended too early.
        if (rc == ISAL_END_INPUT && z.block_state != ISAL_BLOCK_FINISH && z.avail_out > 0)
            die("isal_inflate: truncated stream");
    }
    return total;
}

// The round trip is checked once per stream, outside the timing.
void checkRoundTrip(const Bytes& gz, const Bytes& text)
{
    // igzip decodes in one call into a buffer exactly the size of the text, then the bytes are
    // compared. After that, zlib's read-back is checked by length only.
    Bytes back(text.size());
    inflate_state z{};
    isal_inflate_init(&z);
    z.crc_flag = ISAL_GZIP;
    z.next_in = const_cast<Bytes::value_type*>(gz.data());
    z.avail_in = static_cast<std::uint32_t>(gz.size());
    z.next_out = back.data();
    z.avail_out = static_cast<std::uint32_t>(back.size());
    if (isal_inflate(&z) != ISAL_DECOMP_OK || back != text)
        die("round trip changed the text");
    Bytes window(block);
    if (zlibInflate(gz, window) != text.size())
        die("zlib read back a different length");
}

// Megabytes of 1e6 bytes: 50,000,002 bytes in 0.1 s gives 500 MB/s.
double mbPerSecond(std::size_t bytes, double seconds)
{
    return static_cast<double>(bytes) / 1e6 / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    // atol gives 0 for text that is not a number, so the range check rejects it.
    const long mb = argc > 1 ? std::atol(argv[1]) : 50;
    if (mb <= 0 || mb > 2000)
        die("give the size in MB, 1 to 2000");
    const Bytes text = makeFasta(static_cast<std::size_t>(mb) * 1000000);

    // The copy buffer is allocated before timing, so only the memcpy itself is measured.
    Bytes copy(text.size());
    const double copySeconds =
        bestSeconds([&] { std::memcpy(copy.data(), text.data(), text.size()); });
    std::printf("FASTA of random bases in 60-column lines, %zu bytes; best of %d runs\n",
                text.size(), runs);
    std::printf("memcpy of the same size: %.0f MB/s\n\n", mbPerSecond(text.size(), copySeconds));

    struct Codec {
        const char* name;
        std::function<Bytes(const Bytes&)> deflate;
    };
    const std::vector<Codec> codecs = {
        {"zlib level 1", [](const Bytes& in) { return zlibDeflate(in, 1); }},
        {"zlib level 6", [](const Bytes& in) { return zlibDeflate(in, 6); }},
        {"igzip level 1", [](const Bytes& in) { return isalDeflate(in, 1); }},
        {"igzip level 3", [](const Bytes& in) { return isalDeflate(in, 3); }},
    };
    std::printf("%-14s %9s %7s %12s %14s %14s\n", "written by", "bytes", "ratio", "deflate MB/s",
                "zlib inflate", "igzip inflate");
    Bytes window(block);
    for (const Codec& codec : codecs) {
        Bytes gz;
        // Every run assigns gz again; the stream from the last run is the one checked and
        // inflated.
        const double deflateSeconds = bestSeconds([&] { gz = codec.deflate(text); });
        // Runs before the inflate timings, so a bad stream stops the program before its row is
        // printed.
        checkRoundTrip(gz, text);
        const double zlibSeconds = bestSeconds([&] { zlibInflate(gz, window); });
        const double isalSeconds = bestSeconds([&] { isalInflate(gz, window); });
        // The ratio is compressed size over text size. Every rate is measured against the
        // uncompressed text size, so the columns can be compared with each other.
        std::printf("%-14s %9zu %7.3f %12.0f %9.0f MB/s %9.0f MB/s\n", codec.name, gz.size(),
                    static_cast<double>(gz.size()) / static_cast<double>(text.size()),
                    mbPerSecond(text.size(), deflateSeconds), mbPerSecond(text.size(), zlibSeconds),
                    mbPerSecond(text.size(), isalSeconds));
    }
    return 0;
}
