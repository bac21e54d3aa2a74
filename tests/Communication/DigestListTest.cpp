/*
 * Checks the digest list that turns game data paths into entry names and keeps a hex digest text
 * for each. MakeEntryName and Md5Hex are pinned by tables; the DigestListFiles fixture carves 120
 * files of edge sizes out of one random 4 MiB buffer through BytesView and compares the list with
 * a single-threaded pass over the same files. Hashes may finish out of order and on worker
 * threads, so the tests cover a name added many times, reads through Get, GetNames and a parameter
 * form, a reader running during the adds, and destroying the list while hashes are pending.
 */
#include "Communication/DigestList.h"
#include "Communication/ParameterList.h"
#include "LibTavirno/TextHelpers.h"
#include "Storage/MemoryBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <thread>

namespace {

TEST(MakeEntryName, DropsGameDataAndJoinsPieces)
{
    // A leading GameData folder is dropped whatever its case and the rest joined with '_'; an
    // empty piece stays, doubling the '_', and "GameData" alone leaves an empty name.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"GameData/Course/Course01.txt", "Course_Course01.txt"},
        {"GameData\\CarLogic\\Common\\a.txt", "CarLogic_Common_a.txt"},
        {"gamedata/BikeData.txt", "BikeData.txt"},
        {"a.txt", "a.txt"},
        {"GameData", ""},
        {"A//b", "A__b"},
        {"", ""},
        // A path with "/" is never split at "\" as well.
        {"GameData/CarLogic/\\Common/x.txt", "CarLogic_\\Common_x.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeEntryName(c.path), c.name) << c.path;
}

TEST(Md5Hex, WritesBytesAsSignedHex)
{
    // The expected texts pin the exact byte-to-text conversion, not only the hash, since their
    // groups differ in length with the byte values.
    EXPECT_EQ(Md5Hex("", 0), "ffffffd41dffffff8cffffffd9ffffff8f00ffffffb204ffffffe9ffffff8009ffffff98ffffffecfffffff8427e");
    EXPECT_EQ(Md5Hex("abc", 3), "ffffff900150ffffff983cffffffd24fffffffb0ffffffd6ffffff963f7d28ffffffe17f72");
}

// A window on a shared buffer, so that many files of any size cost no copies.
class BytesView final : public Storage::CMemoryBlock {
public:
    // Keeps a pointer into bytes, not a copy, so the string must outlive the view and not be
    // resized meanwhile; offset plus size must stay inside it.
    BytesView(const std::string& bytes, std::size_t offset, std::size_t size)
        : data_(reinterpret_cast<const unsigned char*>(bytes.data()) + offset), size_(size)
    {
    }
    std::size_t GetSize() const override { return size_; }
    const unsigned char* GetData() const override { return data_; }

private:
    const unsigned char* data_;
    std::size_t size_;
};

class DigestListFiles : public testing::Test {
protected:
    DigestListFiles()
    {
        // The fixed seed gives the same bytes, offsets and files on every run, so a failure
        // repeats.
        std::mt19937 random(11);
        bytes.resize(4 << 20);
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        // Sizes around MD5's 64-byte block edges up to a few megabytes.
        const std::size_t sizes[] = {0, 1, 55, 56, 63, 64, 65, 127, 128, 1000, 4096, 65537, 1 << 20, 3 << 20};
        for (int i = 0; i < 120; ++i) {
            // Sizes cycle every 14 files, so among the 120 the 1 MiB and 3 MiB sizes come up eight
            // times each.
            std::size_t size = sizes[static_cast<std::size_t>(i) % std::size(sizes)];
            // Offsets run from 0 to bytes.size() - size, so every file lies inside the buffer; a 3
            // MiB file starts somewhere in the first 1 MiB.
            std::size_t offset = random() % (bytes.size() - size + 1);
            // Files go in turn into three folders, so entry names mix one-, two- and no-prefix
            // forms.
            std::string folder = i % 3 == 0 ? "GameData/Course/" : i % 3 == 1 ? "GameData/CarLogic/Common/" : "GameData/";
            files.push_back({folder + "File" + std::to_string(i) + ".txt", std::make_unique<BytesView>(bytes, offset, size)});
        }
    }

    // What one thread computes for the files added in order.
    std::map<std::string, std::string> Sequential() const
    {
        // Files are written in order, so a later file with the same entry name overwrites an
        // earlier one, which is what each test expects of the list.
        std::map<std::string, std::string> digests;
        for (const auto& file : files)
            digests[MakeEntryName(file.path)] = Md5Hex(file.block->GetData(), file.block->GetSize());
        return digests;
    }
    static std::map<std::string, std::string> Contents(const CDigestList& list)
    {
        // Reads only through GetNames and Get, as a caller outside the list would.
        std::map<std::string, std::string> contents;
        for (const std::string& name : list.GetNames())
            contents[name] = list.Get(name);
        return contents;
    }

    struct File {
        std::string path;
        std::unique_ptr<Storage::CMemoryBlock> block;
    };
    std::string bytes;
    std::vector<File> files;
};

TEST_F(DigestListFiles, EqualsOneThreadsDigestsOfTheSameFiles)
{
    CDigestList list;
    for (const auto& file : files)
        list.Add(file.path, *file.block);
    EXPECT_EQ(Contents(list), Sequential());
}

TEST_F(DigestListFiles, ANameAddedAgainTakesTheLastDigestHoweverTheHashesFinish)
{
    // Large files first: their hashes finish after the small ones added later.
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.block->GetSize() > b.block->GetSize(); });
    for (File& file : files)
        file.path = "GameData/Course/Course01.txt";
    CDigestList list;
    for (const auto& file : files)
        list.Add(file.path, *file.block);
    EXPECT_EQ(Contents(list), Sequential());
    EXPECT_EQ(list.Get("Course_Course01.txt"), Md5Hex("", 0));
}

TEST_F(DigestListFiles, EveryReaderSeesEveryDigestAddedBeforeIt)
{
    const std::map<std::string, std::string> expected = Sequential();
    // Three readers of a freshly filled list; the form reader maps each encoded name back through
    // UrlEncode, so the form is compared on its content.
    const struct {
        const char* reader;
        std::function<std::map<std::string, std::string>(const CDigestList&)> read;
    } readers[] = {
        {"GetNames", [](const CDigestList& list) { return Contents(list); }},
        {"Get",
         [&](const CDigestList& list) {
             std::map<std::string, std::string> contents;
             for (const auto& entry : expected)
                 contents[entry.first] = list.Get(entry.first);
             return contents;
         }},
        {"ranking form",
         [&](const CDigestList& list) {
             std::map<std::string, std::string> names;
             for (const auto& entry : expected)
                 names[UrlEncode(entry.first)] = entry.first;
             CParameterList form;
             form.Merge(list);
             std::map<std::string, std::string> contents;
             for (const std::string& pair : SplitString(form.Serialize(), "&")) {
                 std::vector<std::string> parts = SplitString(pair, "=");
                 contents[names.at(parts[0])] = parts[1];
             }
             return contents;
         }},
    };
    for (const auto& r : readers) {
        CDigestList list;
        for (const auto& file : files)
            list.Add(file.path, *file.block);
        EXPECT_EQ(r.read(list), expected) << r.reader;
    }
}

TEST_F(DigestListFiles, AReaderOnAnotherThreadNeverSeesAnUnfinishedDigest)
{
    const std::map<std::string, std::string> expected = Sequential();
    CDigestList list;
    std::atomic<bool> adding{true};
    std::vector<std::string> wrong;
    std::thread reader([&] {
        // Reads the whole list again and again while the main thread adds; any digest that differs
        // from the single-threaded one is kept, so a half-written digest shows up here.
        while (adding) {
            for (const auto& [name, digest] : Contents(list))
                if (expected.at(name) != digest)
                    wrong.push_back(name);
        }
    });
    for (const auto& file : files)
        list.Add(file.path, *file.block);
    adding = false;
    reader.join();
    EXPECT_EQ(wrong, std::vector<std::string>());
    EXPECT_EQ(Contents(list), expected);
}

// A file that counts the reads of its bytes.
class CountingBlock final : public Storage::CMemoryBlock {
public:
    CountingBlock(const Storage::CMemoryBlock& file, std::atomic<int>& reads) : file_(file), reads_(reads) {}
    std::size_t GetSize() const override { return file_.GetSize(); }
    const unsigned char* GetData() const override
    {
        ++reads_;
        return file_.GetData();
    }

private:
    const Storage::CMemoryBlock& file_;
    std::atomic<int>& reads_;
};

TEST_F(DigestListFiles, DestroyingTheListWithHashesPendingIsSafe)
{
    bool someDropped = false;
    for (int round = 0; round < 5; ++round) {
        std::atomic<int> reads{0};
        std::vector<std::unique_ptr<CountingBlock>> blocks;
        for (const auto& file : files)
            blocks.push_back(std::make_unique<CountingBlock>(*file.block, reads));
        {
            CDigestList list;
            for (std::size_t i = 0; i < files.size(); ++i)
                list.Add(files[i].path, *blocks[i]);
        }
        // Taken just after the list is gone: reads may happen before this, none after, which the
        // wait and the second check show.
        int readsWhenDestroyed = reads;
        // Turns true once any round destroyed the list before every file was read, showing that
        // hashes not yet begun are dropped, not run.
        someDropped = someDropped || readsWhenDestroyed < static_cast<int>(files.size());
        // The files may go once the list is gone: no worker reads them any more.
        blocks.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(reads, readsWhenDestroyed) << "round " << round;
    }
    // Megabytes of hashing cannot all be done in the moment between the adds and the destruction.
    EXPECT_TRUE(someDropped) << "the hashes not yet begun were not dropped";
    CDigestList unused;
}

TEST(DigestList, KeepsOneEntryPerNameInBytewiseOrder)
{
    Storage::CMemoryBlockImpl abc("abc", 3), empty("", 0);
    CDigestList list;
    // b.txt is added twice, so the second, empty block wins; B.txt sorts first because names
    // compare by byte, and an unknown name gives an empty text.
    list.Add("GameData/b.txt", abc);
    list.Add("GameData/B.txt", empty);
    list.Add("GameData/b.txt", empty);
    EXPECT_EQ(list.GetNames(), (std::vector<std::string>{"B.txt", "b.txt"}));
    EXPECT_EQ(list.Get("b.txt"), Md5Hex("", 0));
    EXPECT_EQ(list.Get("c.txt"), "");
}

} // namespace
