// What reading and writing do with the files a user owns: links, owners, modes and hard links
// kept on a save, a record put back among the others byte for byte, UTF-16 read as text,
// binary data and special files refused.

#include "seqio/bytesource.h"
#include "seqio/filewriter.h"
#include "seqio/sequencefile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace helixor::seqio;

// A folder of this test process alone, emptied at the end.
class Folder {
public:
    // Each Folder gets a path made of the process id and the next counter value, so two folders in
    // one test never share a path. Clearing the path first removes anything a finished process
    // with the same id left behind.
    Folder()
        : path_(fs::temp_directory_path() / ("helixor_safety_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(counter_++)))
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // remove_all deletes symbolic links themselves and not what they point to, so the link to
    // /dev/null made below is removed safely.
    ~Folder() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

private:
    // This counter is shared by every Folder in the process, and each construction takes the next
    // value.
    static inline int counter_ = 0;
    fs::path path_;
};

// Binary mode writes CR, LF and NUL bytes exactly as given. The temporary stream closes at the end
// of the statement, so the file is complete before the next line reads it.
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

// The result of stat is not checked, so a path that cannot be read gives a zeroed struct.
struct stat statOf(const fs::path& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// An empty result means the read succeeded, and tests compare with "" to check that. Exceptions
// other than SequenceFileError pass through to the test.
std::string readError(const fs::path& path, const ReadOptions& options = {})
{
    try {
        readSequenceFile(path, options);
    } catch (const SequenceFileError& e) {
        return e.what();
    }
    return "";
}

// The byte order mark comes first, then each UTF-16 code unit as two bytes in the chosen order.
// For example, '>' (0x003E) becomes 3E 00 when little is true and 00 3E otherwise. A character
// outside the basic plane is already two surrogate units in the u16string, so it becomes four
// bytes.
std::string utf16(std::u16string_view text, bool little)
{
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        bytes += little ? lo : hi;
        bytes += little ? hi : lo;
    }
    return bytes;
}

TEST(SafeWriter, WritesTheFileALinkNamesAndKeepsTheLink)
{
    Folder folder;
    fs::create_directories(folder / "real");
    writeRaw(folder / "real/target.fa", ">old\nAC\n");
    // The relative target is resolved against the link's folder, not the working directory.
    fs::create_symlink("real/target.fa", folder / "relative.fa");
    fs::create_symlink(folder / "relative.fa", folder / "chain.fa");
    // The target does not exist yet, so the write has to create real/new.fa through the link.
    fs::create_symlink("real/new.fa", folder / "dangling.fa");
    const struct {
        const char* link;
        const char* target;
    } cases[] = {{"relative.fa", "real/target.fa"},
                 {"chain.fa", "real/target.fa"},
                 {"dangling.fa", "real/new.fa"}};
    // After this loop the real folder holds exactly target.fa and new.fa, which is what the count
    // of two below checks.
    for (const auto& c : cases) {
        const std::string text = std::string(">through ") + c.link + "\nGG\n";
        writeFileAtomically(folder / c.link, text, false);
        EXPECT_TRUE(fs::is_symlink(folder / c.link)) << c.link;
        EXPECT_EQ(readRaw(folder / c.target), text) << c.link;
    }
    // No temporary file is left beside the link or the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), fs::directory_iterator()), 2);
}

TEST(SafeWriter, KeepsModeHardLinksAndOwner)
{
    Folder folder;
    const fs::path file = folder / "kept.fa";
    writeRaw(file, ">old\nACGT\n");
    ::chmod(file.c_str(), 0640);
    writeFileAtomically(file, ">new\nTT\n", false);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
    EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);

    // A second name for the same file sees the new text: the file is written into, not
    // replaced; a gzip text as well.
    fs::create_hard_link(file, folder / "other.fa");
    // The inode is recorded before the write. The same inode and a link count of 2 afterwards show
    // that the existing file was written into rather than swapped for a new one.
    const ino_t inode = statOf(file).st_ino;
    writeFileAtomically(file, ">linked\nCCCC\n", false);
    EXPECT_EQ(statOf(file).st_ino, inode);
    EXPECT_EQ(statOf(file).st_nlink, 2u);
    EXPECT_EQ(readRaw(folder / "other.fa"), ">linked\nCCCC\n");
    // The gzip text is written through the second name and then read through the first. Getting
    // "A" back shows that the read detects compression from the content, since kept.fa has no .gz
    // suffix.
    writeFileAtomically(folder / "other.fa", ">short\nA\n", true);
    EXPECT_EQ(readSequenceFile(file).records.at(0).sequence, "A");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);

    // GTEST_SKIP ends the test here, and the expectations already checked above still count.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs the superuser";
    const fs::path theirs = folder / "theirs.fa";
    writeRaw(theirs, ">theirs\nAC\n");
    // These ids only need to differ from the test user's; no account with them has to exist.
    ASSERT_EQ(::chown(theirs.c_str(), 4321, 4322), 0);
    ::chmod(theirs.c_str(), 0604);
    writeFileAtomically(theirs, ">theirs\nGG\n", false);
    const struct stat st = statOf(theirs);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(readRaw(theirs), ">theirs\nGG\n");
}

TEST(SafeWriter, DeviceIsWrittenStraightAndAFolderWithoutRoomSaysWhatToDo)
{
    Folder folder;
    // The write must go straight into the device through the link. The count below shows that the
    // folder still holds only the link and no leftover temporary file.
    fs::create_symlink("/dev/null", folder / "null");
    writeFileAtomically(folder / "null", ">x\nAC\n", false);
    EXPECT_TRUE(fs::is_symlink(folder / "null"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

    // The superuser ignores folder permissions, so the locked-folder case cannot fail for root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may make a file in any folder";
    fs::create_directories(folder / "locked");
    writeRaw(folder / "locked/a.fa", ">a\nAC\n");
    ::chmod((folder / "locked").c_str(), 0555);
    try {
        writeFileAtomically(folder / "locked/a.fa", ">a\nGG\n", false);
        ADD_FAILURE() << "saved in a folder that takes no new file";
    } catch (const SequenceFileError& e) {
        EXPECT_NE(std::string(e.what()).find("in a folder you can write to"), std::string::npos)
            << e.what();
    }
    ::chmod((folder / "locked").c_str(), 0755);
    EXPECT_EQ(readRaw(folder / "locked/a.fa"), ">a\nAC\n");
}

// Each record's place in its file, and the file written again with one record replaced.
TEST(RecordExtents, PutBackKeepsEveryOtherByte)
{
    // The records mix LF and CRLF endings, trailing blank lines, and a last record with no final
    // newline. whole starts with a lone "\n", so the first record's extent begins at offset 1.
    const std::string records[] = {">one first\nAAAA\nAA\n\n", ">two\r\nCC\r\nC\r\n",
                                   ">three\nGGG\n\n\n", ">four\nTT"};
    std::string whole = "\n";
    for (const std::string& r : records)
        whole += r;
    Folder folder;
    // Each round writes whole again, so every k starts from the original text.
    for (const bool gzip : {false, true}) {
        for (std::size_t k = 0; k < 4; ++k) {
            const fs::path file = folder / (gzip ? "several.fa.gz" : "several.fa");
            writeFileAtomically(file, whole, gzip);
            const SequenceFileContents contents = readSequenceFile(file);
            ASSERT_EQ(contents.extents.size(), 4u);
            ASSERT_TRUE(contents.identity);
            const ByteExtent extent = contents.extents[k];
            // The range must equal the record exactly, which shows that an extent includes the
            // record's CRs and trailing blank lines.
            EXPECT_EQ(readContentRange(file, extent, *contents.identity), records[k]);

            std::string edited = records[k];
            // This changes the first character after the header line and keeps the length. For
            // example, ">two\r\nCC..." has its '\n' at index 5, so index 6 becomes 'n'.
            edited[edited.find('\n') + 1] = 'n';
            replaceContentRange(file, extent, edited, *contents.identity);
            std::string expected = whole;
            // The same extent offsets are applied to the plain text for both plain and gzip files,
            // so extents count content bytes, not compressed bytes.
            expected.replace(extent.offset, extent.length, edited);
            const SequenceFileContents back = readSequenceFile(file);
            EXPECT_EQ(back.compressed, gzip);
            // The identity from the new read is used, because the replace changed the file.
            EXPECT_EQ(readContentRange(file, {0, expected.size()}, *back.identity), expected)
                << "record " << k + 1 << (gzip ? " gzip" : "");
        }
    }
}

TEST(RecordExtents, AChangedFileIsNotWritten)
{
    Folder folder;
    const fs::path file = folder / "changing.fa";
    writeRaw(file, ">a\nAC\n>b\nGG\n");
    const SequenceFileContents contents = readSequenceFile(file);
    // The first record grows by two bytes, so the stored extent for the second record no longer
    // matches the file. The stale identity must make the replace throw and leave the new content
    // untouched.
    writeRaw(file, ">a\nACGT\n>b\nGG\n");
    EXPECT_THROW(replaceContentRange(file, contents.extents[1], ">b\nTT\n", *contents.identity),
                 SequenceFileError);
    EXPECT_EQ(readRaw(file), ">a\nACGT\n>b\nGG\n");
}

TEST(Utf16, ReadAsTextAndWrittenBackInItsOwnForm)
{
    Folder folder;
    // The header holds two-byte UTF-8 characters and one character outside the basic plane, which
    // is stored as a surrogate pair. Lines end in CRLF.
    const std::u16string text = u">s1 \u00e9t\u00e9 \U0001F9EC\r\nACGT\r\nAC\r\n>s2\r\nGG\r\n";
    for (const bool little : {true, false}) {
        for (const bool gzip : {false, true}) {
            const fs::path file = folder / "wide.fa";
            writeFileAtomically(file, utf16(text, little), gzip);
            const SequenceFileContents contents = readSequenceFile(file);
            EXPECT_EQ(contents.encoding, little ? TextEncoding::Utf16Le : TextEncoding::Utf16Be);
            ASSERT_EQ(contents.records.size(), 2u);
            EXPECT_EQ(contents.records[0].description, "\xc3\xa9t\xc3\xa9 \xf0\x9f\xa7\xac");
            EXPECT_EQ(contents.records[0].sequence, "ACGTAC");
            EXPECT_EQ(contents.records[1].sequence, "GG");

            // Putting a record back keeps the file UTF-16 with its mark, every other byte kept.
            replaceContentRange(file, contents.extents[1], ">s2\r\nTT\r\n", *contents.identity);
            std::u16string expected = text;
            // The text ends "GG\r\n", so size minus 4 is the first G, and its two code units
            // become TT.
            expected.replace(expected.size() - 4, 2, u"TT");
            ByteSource raw(file.string());
            EXPECT_EQ(raw.compressed(), gzip);
            // A byte comparison is made only for plain files. For gzip, the check is only that
            // compression was kept.
            if (!gzip) {
                EXPECT_EQ(readRaw(file), utf16(expected, little));
            }
        }
    }
}

TEST(Utf16, BrokenTextAndBinaryDataAreRefusedByName)
{
    Folder folder;
    const struct {
        const char* name;
        std::string bytes;
        const char* saying;
    } cases[] = {
        {"lone.fa", std::string("\xFF\xFE>\0\x00\xD8\n\0", 8), "invalid UTF-16 at byte offset 4"},
        {"odd.fa", std::string("\xFE\xFF\0>\0", 5), "in the middle of a character"},
        {"nul.fa", std::string(">a\nAC\0GT\n", 9), "nul.fa is not a text file"},
        {"elf.bin", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "elf.bin is not a text file"},
        {"wide-nul.fa", utf16(std::u16string(u">a\r\nA\0C", 7), true), "is not a text file"},
    };
    // The lengths are given because of the embedded NULs. In "lone.fa", bytes 4 and 5 form the
    // unit 0xD800, a high surrogate followed by '\n', hence offset 4. "odd.fa" ends with half a
    // code unit.
    for (const auto& c : cases) {
        writeRaw(folder / c.name, c.bytes);
        const std::string message = readError(folder / c.name);
        EXPECT_NE(message.find(c.saying), std::string::npos) << c.name << ": " << message;
    }
}

// Open at a window takes regular files only and answers at once; a tool reads pipes.
TEST(RegularFilesOnly, SpecialFilesAreRefusedWithoutWaiting)
{
    Folder folder;
    const fs::path fifo = folder / "pipe.fa";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ReadOptions window;
    // With this option set, special files must be refused before they are opened, so the reads
    // below return at once instead of waiting on the pipe.
    window.regularFileOnly = true;
    const struct {
        fs::path path;
        const char* saying;
    } cases[] = {{fifo, "pipe.fa is a named pipe (FIFO), not a file"},
                 {"/dev/zero", "/dev/zero is a device"},
                 {folder.path(), "is a folder"}};
    for (const auto& c : cases) {
        const std::string message = readError(c.path, window);
        EXPECT_NE(message.find(c.saying), std::string::npos) << message;
    }

    // Opening the FIFO for writing waits until the reader opens it. The thread therefore runs
    // alongside the default read, which accepts pipes, and is joined only after that read returns.
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) {
            (void)!::write(fd, ">p\nACGT\n", 8);
            ::close(fd);
        }
    });
    const SequenceFileContents piped = readSequenceFile(fifo);
    writer.join();
    ASSERT_EQ(piped.records.size(), 1u);
    EXPECT_EQ(piped.records[0].sequence, "ACGT");
}

TEST(RegularFilesOnly, TextPastTheLimitStops)
{
    Folder folder;
    const fs::path file = folder / "large.fa.gz";
    // The content is 5 + 100000 + 1 = 100006 bytes. Its gzip form is far smaller than either
    // limit, so the limit applies to the decompressed text: 50000 is refused and 200000 passes.
    writeFileAtomically(file, ">big\n" + std::string(100000, 'A') + "\n", true);
    ReadOptions window;
    window.regularFileOnly = true;
    window.contentLimit = 50000;
    EXPECT_NE(readError(file, window).find("large.fa.gz is too large to open"), std::string::npos);
    window.contentLimit = 200000;
    EXPECT_EQ(readError(file, window), "");
}

} // namespace
