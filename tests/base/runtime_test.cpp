/*
 * Tests the runtime helpers: loading a whole file into a buffer, checking that a file opens,
 * allocators that end the process when memory runs out, one-line logging to stderr, copies cut to
 * their buffer, and fatal_error. The death tests expect the failing call to print one fatal: line
 * on stderr and exit with status 1.
 */
#include "base/runtime.h"

#include <gtest/gtest.h>

#include <vector>

#include "author/files.h"

namespace {

// The sixteen bytes after the data are all zero, even for an empty file, and the size pointer may
// be null.
TEST(LoadWholeFile, LoadsBytesWithSixteenZeroBytesAfterThem) {
    struct Case {
        const char* name;
        Bytes content;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", {'a', 'b', 'c'}},
        {"with NUL bytes", {'a', 0, 'b', 0, 0, 'c'}},
        {"odd bytes", {0xFF, 0x80, 0x00, 0x01, 0x7F}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "f.bin";
        ASSERT_TRUE(write_file(path, c.content));
        // Preset to a value no case has, so the check below shows that load_whole_file wrote the
        // size.
        uint64_t size = 12345;
        FileBuffer buf = load_whole_file(path.c_str(), &size);
        ASSERT_NE(buf, nullptr);
        EXPECT_EQ(size, c.content.size());
        for (size_t i = 0; i < c.content.size(); ++i)
            EXPECT_EQ(buf[i], c.content[i]);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(buf[c.content.size() + i], 0);
        EXPECT_NE(load_whole_file(path.c_str(), nullptr), nullptr);
    }
}

TEST(LoadWholeFile, MissingFileOrDirectoryIsNone) {
    TempDir dir;
    uint64_t size = 7;
    EXPECT_EQ(load_whole_file((dir / "missing").c_str(), &size), nullptr);
    // A failed load leaves *size untouched, and a directory fails just like a missing file.
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(load_whole_file(dir.str().c_str(), &size), nullptr);
}

TEST(FileExists, OpensForReading) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir / "here", {}));
    EXPECT_TRUE(file_exists((dir / "here").c_str()));
    EXPECT_FALSE(file_exists((dir / "gone").c_str()));
}

// A zero size still gives a pointer with at least one writable byte. calloc_or_die with either
// count or size zero still gives a zeroed first byte.
TEST(Allocation, ZeroSizesGiveUsableMemory) {
    void* a = alloc_or_die(0);
    ASSERT_NE(a, nullptr);
    *static_cast<char*>(a) = 1;
    std::free(a);
    for (auto [count, size] : {std::pair<uint64_t, uint64_t>{0, 4}, {4, 0}, {0, 0}}) {
        unsigned char* z = static_cast<unsigned char*>(calloc_or_die(count, size));
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z[0], 0);
        std::free(z);
    }
    unsigned char* z = static_cast<unsigned char*>(calloc_or_die(3, 5));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(z[i], 0);
    std::free(z);
}

TEST(LogLine, AlwaysAddsOneNewline) {
    testing::internal::CaptureStderr();
    log_line("audio: %s", "gone");
    log_line("ends in newline\n");
    // The newline is added even when the format already ends in one, so the second call yields
    // two.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "audio: gone\nends in newline\n\n");
}

TEST(TextCopy, CutsToTheBufferSize) {
    char small[5];
    // The copy is cut to the array's size, so five bytes hold four characters and the terminator.
    text_copy(small, "abcdefgh");
    EXPECT_STREQ(small, "abcd");
    text_copy(small, "ab");
    EXPECT_STREQ(small, "ab");
}

using RuntimeDeathTest = testing::Test;

TEST_F(RuntimeDeathTest, FatalErrorPrintsOneLineAndExitsWithOne) {
    EXPECT_EXIT(fatal_error("broken %d", 7), testing::ExitedWithCode(1), "^fatal: broken 7\n$");
}

// 1 << 62 bytes is 4611686018427387904. calloc_or_die multiplies 2^31 by 2^31 to the same total
// and reports that total. A failing std::vector allocation also prints the same line and exits
// with 1 instead of throwing.
TEST_F(RuntimeDeathTest, ExhaustedMemoryEndsTheProcessWithTheSizeAskedFor) {
    const uint64_t huge = uint64_t{1} << 62;
    // The pattern lets other output come first but requires the fatal line to be the last one.
    EXPECT_EXIT(alloc_or_die(huge), testing::ExitedWithCode(1),
                "(^|\n)fatal: out of memory \\(4611686018427387904 bytes\\)\n$");
    EXPECT_EXIT(calloc_or_die(uint64_t{1} << 31, uint64_t{1} << 31), testing::ExitedWithCode(1),
                "(^|\n)fatal: out of memory \\(4611686018427387904 bytes\\)\n$");
    EXPECT_EXIT(
        {
            std::vector<char> v(static_cast<size_t>(huge));
            v[0] = 1;
        },
        testing::ExitedWithCode(1),
        "(^|\n)fatal: out of memory \\(4611686018427387904 bytes\\)\n$");
}

}  // namespace
