/*
 * Tests the file-backed COM stream: seeking from each origin, Stat, interface queries with
 * reference counting, the members it leaves unimplemented, and writing. The fixture writes the ten
 * bytes "0123456789" to a temporary file and opens it read-only. TearDown checks that the last
 * Release drops the count to zero, so each test must leave exactly one reference.
 */
#include "Storage/FileStream.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

using namespace Com;

namespace {

class FileStreamTest : public ::testing::Test {
protected:
    TempDirectory dir;
    IStream* stream = nullptr;
    void SetUp() override
    {
        stream = Storage::CreateFileStream(dir.Write("s.bin", "0123456789"), Storage::GenericRead);
        ASSERT_TRUE(stream);
    }
    void TearDown() override
    {
        if (stream) {
            EXPECT_EQ(stream->Release(), 0u);
        }
    }
    // Reads up to size bytes and shrinks the text to the count returned, so a read at the end
    // yields fewer characters or none.
    std::string ReadText(ULONG size)
    {
        std::string text(size, '\0');
        ULONG got = 0;
        EXPECT_EQ(stream->Read(text.data(), size, &got), S_OK);
        text.resize(got);
        return text;
    }
};

TEST_F(FileStreamTest, SeekFromEachOrigin)
{
    // Rows chain, because each read of two bytes advances two: -4 from the end reaches 6, the read
    // leaves 8, and -3 from there reaches 5. Seeking to the end leaves nothing to read.
    struct Row {
        std::int64_t move;
        std::uint32_t origin;
        std::uint64_t position;
        const char* next;
    } rows[] = {
        {3, STREAM_SEEK_SET, 3, "34"}, {2, STREAM_SEEK_CUR, 7, "78"}, {-4, STREAM_SEEK_END, 6, "67"},
        {-3, STREAM_SEEK_CUR, 5, "56"}, {0, STREAM_SEEK_END, 10, ""},
    };
    for (const Row& row : rows) {
        // Preset to 99 so the check proves that Seek writes the new position.
        std::uint64_t position = 99;
        ASSERT_EQ(stream->Seek(row.move, row.origin, &position), S_OK);
        EXPECT_EQ(position, row.position);
        EXPECT_EQ(ReadText(2), row.next);
    }
    // Origin 3 is none of the three origins. Seeking before the start fails instead of clamping to
    // zero.
    EXPECT_EQ(stream->Seek(0, 3, nullptr), E_INVALIDARG);
    EXPECT_EQ(stream->Seek(-20, STREAM_SEEK_SET, nullptr), E_FAIL);
}

TEST_F(FileStreamTest, StatGivesTheSizeAndTimes)
{
    STATSTG stat;
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.type, STGTY_STREAM);
    EXPECT_EQ(stat.size, 10u);
    // Only the high words of the times are checked; nonzero shows both times were filled in.
    EXPECT_NE(stat.modified.high, 0u);
    EXPECT_NE(stat.created.high, 0u);
    EXPECT_EQ(stream->Stat(nullptr, STATFLAG_DEFAULT), E_INVALIDARG);
    // Only STATFLAG_DEFAULT is accepted, with a destination to fill.
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), E_INVALIDARG);
}

TEST_F(FileStreamTest, InterfacesAndCounting)
{
    void* object = nullptr;
    // Each supported interface returns the same object and adds a reference, which is released at
    // once to keep the count at one.
    for (const IID& iid : {IID_IUnknown, IID_ISequentialStream, IID_IStream}) {
        ASSERT_EQ(stream->QueryInterface(iid, &object), S_OK);
        EXPECT_EQ(object, stream);
        stream->Release();
    }
    IID other = IID_IStream;
    // Changing one field makes an unknown IID, which is answered with E_INVALIDARG.
    other.data1 = 0x1234;
    EXPECT_EQ(stream->QueryInterface(other, &object), E_INVALIDARG);
    EXPECT_EQ(stream->QueryInterface(IID_IStream, nullptr), E_INVALIDARG);
    // The count starts at one after CreateFileStream, so AddRef gives 2.
    EXPECT_EQ(stream->AddRef(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
}

TEST_F(FileStreamTest, OnlyReadWriteSeekAndStatAreImplemented)
{
    EXPECT_EQ(stream->SetSize(1), E_NOTIMPL);
    EXPECT_EQ(stream->CopyTo(nullptr, 1, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(stream->Commit(0), E_NOTIMPL);
    EXPECT_EQ(stream->Revert(), E_NOTIMPL);
    EXPECT_EQ(stream->LockRegion(0, 1, 0), E_NOTIMPL);
    EXPECT_EQ(stream->UnlockRegion(0, 1, 0), E_NOTIMPL);
    EXPECT_EQ(stream->Clone(nullptr), E_NOTIMPL);
    // Opened for reading: writing fails.
    EXPECT_EQ(stream->Write("x", 1, nullptr), S_FALSE);
}

// A stream opened with GenericWrite writes to the file, and the bytes are there once it is
// released. Opening a missing file for reading gives null.
TEST(FileStream, WriteWhenOpenedForWriting)
{
    TempDirectory dir;
    std::string path = dir.Write("w.bin", "");
    IStream* stream = Storage::CreateFileStream(path, Storage::GenericRead | Storage::GenericWrite);
    ASSERT_TRUE(stream);
    ULONG written = 0;
    EXPECT_EQ(stream->Write("abc", 3, &written), S_OK);
    EXPECT_EQ(written, 3u);
    stream->Release();
    EXPECT_EQ(dir.Read("w.bin"), "abc");
    EXPECT_EQ(Storage::CreateFileStream(dir.File("none"), Storage::GenericRead), nullptr);
}

} // namespace
