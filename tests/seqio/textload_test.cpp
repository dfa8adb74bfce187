// A file of one record read straight into a text store, and a store written back to a file.

#include "seqio/bytesource.h"
#include "seqio/filewriter.h"
#include "seqio/textload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using helixor::TextStore;
using helixor::seqio::LoadOutcome;
using helixor::seqio::loadTextFile;
using helixor::seqio::saveTextFile;
using helixor::seqio::SequenceFileError;
using helixor::seqio::StreamControl;

fs::path tempPath(const std::string& name)
{
    return fs::temp_directory_path() /
           ("helixor_textload_" + std::to_string(::getpid()) + "_" + name);
}

void writeRaw(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readRaw(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::u16string textOf(const TextStore& store)
{
    return store.substr(0, store.size());
}

struct Loaded {
    LoadOutcome outcome;
    std::u16string text;
};

Loaded load(const std::string& bytes, std::size_t piece = std::size_t{1} << 20, bool gzip = false)
{
    const fs::path path = tempPath("in");
    if (gzip) {
        helixor::seqio::FileWriter out(path, true);
        out.write(bytes);
        out.commit();
    } else {
        writeRaw(path, bytes);
    }
    TextStore store;
    store.assign(u"before");
    StreamControl control;
    control.pieceBytes = piece;
    const auto result = loadTextFile(path, store, control);
    fs::remove(path);
    if (result.outcome != LoadOutcome::Loaded) {
        EXPECT_EQ(textOf(store), u"before");
    }
    return {result.outcome, textOf(store)};
}

// Each file is the one record whose editor text is the file's with CR LF breaks, the last
// break dropped: what Open shows when the file is read record by record.
TEST(LoadTextFile, OneRecordBecomesItsEditorText)
{
    const struct {
        std::string file;
        std::u16string text;
    } cases[] = {
        {">id some words\nACGTAC\nACGTAC\nACG\n", u">id some words\r\nACGTAC\r\nACGTAC\r\nACG"},
        {">id\r\nACGT\r\nAC\r\n", u">id\r\nACGT\r\nAC"},
        {">id\rACGT\rAC", u">id\r\nACGT\r\nAC"},
        {">id\nACGTACGT\n\n\n", u">id\r\nACGTACGT"},
        {"ACGT\nACGT\nA", u"ACGT\r\nACGT\r\nA"},
        {"acgt nnn\tx\n", u"acgt nnn\tx"},
        {">\xC3\xA9t\xC3\xA9 \xF0\x9F\xA7\xAC words\tand tab\nAC\n",
         u">\u00e9t\u00e9 \U0001F9EC words\tand tab\r\nAC"},
        {"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Loaded whole = load(c.file);
        EXPECT_EQ(whole.outcome, LoadOutcome::Loaded);
        EXPECT_EQ(whole.text, c.text);
        EXPECT_EQ(load(c.file, std::size_t{1} << 20, true).text, c.text);
        // Every cut: characters and CR LF pairs split between two pieces.
        for (std::size_t piece = 4; piece < c.file.size(); ++piece)
            ASSERT_EQ(load(c.file, piece).text, c.text) << "piece " << piece;
    }
}

// The file's own line breaks are told, and a save in that style gives the file back byte for
// byte, wherever the pieces are cut.
TEST(LoadTextFile, TellsTheLineBreaksAndSavesThemBack)
{
    const struct {
        std::string file;
        std::string lineBreak;
        std::string tail;
    } cases[] = {
        {">a b\nACGT\nAC\n", "\n", "\n"}, {">a\r\nACGT\r\nAC\r\n\r\n", "\r\n", "\r\n\r\n"},
        {">a\rACGT\rAC", "\r", ""},       {"ACGT", "\n", ""},
        {"ACGT\n\n", "\n", "\n\n"},
    };
    const fs::path in = tempPath("style-in");
    const fs::path out = tempPath("style-out");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeRaw(in, c.file);
        for (std::size_t piece = 4; piece <= c.file.size() + 1; ++piece) {
            StreamControl control;
            control.pieceBytes = piece;
            TextStore store;
            const auto loaded = loadTextFile(in, store, control);
            ASSERT_EQ(loaded.outcome, LoadOutcome::Loaded);
            EXPECT_EQ(loaded.style.lineBreak, c.lineBreak) << piece;
            EXPECT_EQ(loaded.style.tail, c.tail) << piece;
            ASSERT_TRUE(saveTextFile(store, out, false, control, loaded.style));
            EXPECT_EQ(readRaw(out), c.file) << piece;
        }
    }
    fs::remove(in);
    fs::remove(out);
}

// Files whose editor text is not their own: they are left to be read record by record.
TEST(LoadTextFile, OtherFilesAreLeftToTheRecordReader)
{
    const std::string files[] = {
        ">a\nAC\n>b\nGT\n",     // two records
        "@r\nAC\n+\nII\n",      // FASTQ
        ">a\nACGT\n\nACGT\n",   // a blank line inside the sequence
        ">a\nAC\nACGT\n",       // a line longer than the first
        ">a\nACGT\nAC\nAC\n",   // a short line before the last
        ">a\tb\nAC\n",          // a tab after the identifier
        ">a  b\nAC\n",          // two blanks after it
        ">a \nAC\n",            // a blank at the header's end
        "\xEF\xBB\xBF>a\nAC\n", // a byte-order mark
        "\n>a\nAC\n",           // a blank line first
        ">a\nAC\xC3\xA9\n",     // a sequence line that is not ASCII
        ">a\xC3\nAC\n",         // a header that is not UTF-8
        ">a\xED\xA0\x80\nAC\n", // a surrogate in UTF-8
        ">a \xC3",              // a character cut by the file's end
        ">header only\n",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        for (const std::size_t piece : {std::size_t{4}, std::size_t{1} << 20})
            EXPECT_EQ(load(file, piece).outcome, LoadOutcome::NotOneRecord);
    }
}

std::string bigFasta()
{
    std::string file = ">big\n";
    for (int line = 0; line < 2000; ++line)
        file += std::string(60, "ACGT"[line % 4]) + "\n";
    return file;
}

TEST(LoadTextFile, CancelLeavesTheStoreAsItWas)
{
    const fs::path path = tempPath("cancel");
    writeRaw(path, bigFasta());
    TextStore store;
    store.assign(u"kept");
    std::atomic<bool> cancel{false};
    StreamControl control;
    control.pieceBytes = 1000;
    control.cancel = &cancel;
    std::uint64_t lastDone = 0;
    control.progress = [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, fs::file_size(path));
        EXPECT_GT(done, lastDone);
        lastDone = done;
        if (done >= 10000)
            cancel = true;
    };
    EXPECT_EQ(loadTextFile(path, store, control).outcome, LoadOutcome::Cancelled);
    EXPECT_EQ(textOf(store), u"kept");
    fs::remove(path);
}

// The file is changed by someone else while it is read: a clear message, the store unchanged.
TEST(LoadTextFile, AFileChangedWhileReadIsRefused)
{
    const struct {
        const char* name;
        std::function<void(const fs::path&)> change;
        const char* message;
    } cases[] = {
        {"grows",
         [](const fs::path& p) { std::ofstream(p, std::ios::app) << std::string(100000, 'A'); },
         "grew while it was being read"},
        {"shrinks", [](const fs::path& p) { fs::resize_file(p, 3000); }, "became shorter"},
    };
    for (const bool gzip : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (gzip ? " gzip" : ""));
            const fs::path path = tempPath("changing");
            if (gzip) {
                helixor::seqio::FileWriter out(path, true);
                out.write(bigFasta());
                out.commit();
            } else {
                writeRaw(path, bigFasta());
            }
            TextStore store;
            store.assign(u"kept");
            StreamControl control;
            control.pieceBytes = 1000;
            bool changed = false;
            control.progress = [&](std::uint64_t, std::uint64_t) {
                if (!changed)
                    c.change(path);
                changed = true;
            };
            try {
                loadTextFile(path, store, control);
                ADD_FAILURE() << "no error";
            } catch (const SequenceFileError& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find(path.string()), std::string::npos) << what;
                // Told by the bytes read against the file's size, or by its size and time
                // after the read (gzip, or a change inside what was read ahead).
                EXPECT_TRUE(what.find(c.message) != std::string::npos ||
                            what.find("changed while it was being read") != std::string::npos)
                    << what;
            }
            EXPECT_EQ(textOf(store), u"kept");
            fs::remove(path);
        }
    }
}

std::string gunzipped(const fs::path& path)
{
    helixor::seqio::ByteSource in(path.string());
    std::string bytes;
    char buf[4096];
    while (const std::size_t n = in.read(buf, sizeof buf))
        bytes.append(buf, n);
    return bytes;
}

TEST(SaveTextFile, WritesUtf8WithLfInPiecesOfAnySize)
{
    const std::u16string text =
        u">h\u00e9 \U0001F9EC\r\nACGT\r\nAC\rGT\nTT\r\n\r\n\u4e2d\u00e9\U0001F9ECend";
    const std::string bytes =
        ">h\xC3\xA9 \xF0\x9F\xA7\xAC\nACGT\nAC\nGT\nTT\n\n\xE4\xB8\xAD\xC3\xA9\xF0\x9F\xA7\xAC"
        "end\n";
    TextStore store;
    store.assign(text);
    store.replace(10, 0, u""); // the gap inside the text
    const fs::path path = tempPath("save.fa");
    for (std::size_t piece = 2; piece < 2 * text.size() + 4; piece += 2) {
        StreamControl control;
        control.pieceBytes = piece;
        ASSERT_TRUE(saveTextFile(store, path, false, control));
        ASSERT_EQ(readRaw(path), bytes) << "piece " << piece;
    }
    ASSERT_TRUE(saveTextFile(store, path, true));
    EXPECT_EQ(gunzipped(path), bytes);
    // A text of plain letters in blocks and a last line with its break.
    store.assign(std::u16string(1000, u'A') + u"\r\n");
    ASSERT_TRUE(saveTextFile(store, path, false));
    EXPECT_EQ(readRaw(path), std::string(1000, 'A') + "\n");
    store.assign(u"");
    ASSERT_TRUE(saveTextFile(store, path, false));
    EXPECT_EQ(readRaw(path), "");
    fs::remove(path);
}

TEST(SaveTextFile, ALoneSurrogateOrCancelLeavesTheFileAsItWas)
{
    const fs::path path = tempPath("kept.fa");
    writeRaw(path, "old\n");
    TextStore store;
    store.assign(std::u16string(5000, u'A') + u'\xD800' + u"x");
    try {
        saveTextFile(store, path, false);
        ADD_FAILURE() << "no error";
    } catch (const helixor::seqio::UnwritableText& e) {
        EXPECT_STREQ(e.what(), "The text holds a lone surrogate code unit (U+D800) at offset 5000, "
                               "which a UTF-8 file cannot hold. Remove it and save again.");
    }
    EXPECT_EQ(readRaw(path), "old\n");

    store.assign(std::u16string(100000, u'A'));
    std::atomic<bool> cancel{false};
    StreamControl control;
    control.pieceBytes = 1000;
    control.cancel = &cancel;
    control.progress = [&](std::uint64_t done, std::uint64_t) { cancel = done > 20000; };
    EXPECT_FALSE(saveTextFile(store, path, false, control));
    EXPECT_EQ(readRaw(path), "old\n");
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(path.filename().string() + "."),
                  std::string::npos)
            << "a temporary file left: " << entry.path();
    fs::remove(path);
}

} // namespace
