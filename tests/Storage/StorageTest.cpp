/*
 * Tests the storage that reads game files from a root folder and commits text that writers build
 * up. Each fixture test gets a fresh temporary directory with the root at its data/ subfolder. Put
 * and Get write and read there directly, while storage goes through its own path lookup. The tests
 * cover folding of path case and separators, the code and full path of each failure, size bounds,
 * caching of enumerated files, and the single pending text writers share until Commit. They also
 * cover commits that fail part-way and must leave any previous file in place.
 */
#include "Storage/StorageImplNoPack.h"
#include "StorageTestHelpers.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Storage::CStorageImplNoPack;

namespace {

class StorageTest : public ::testing::Test {
protected:
    TempDirectory dir;
    // Members initialize in declaration order: dir first, then root from its path, then storage
    // from root.
    std::string root = dir.Path() + "/data/";
    CStorageImplNoPack storage{root};

    void Put(const std::string& relative, const std::string& bytes) { dir.Write("data/" + relative, bytes); }
    std::string Get(const std::string& relative) { return dir.Read("data/" + relative); }

    std::string ReadAll(const std::string& path)
    {
        // The caller owns the block, which is freed here after its bytes are copied into the
        // string.
        std::unique_ptr<Storage::CMemoryBlock> block(storage.ReadFile(path));
        return std::string(reinterpret_cast<const char*>(block->GetData()), block->GetSize());
    }
    int FirstInt(const std::string& path)
    {
        std::unique_ptr<Storage::CReader> reader(storage.OpenReader(path));
        // The reader sets 0 at the end of input, so an empty file gives 0 rather than this -1.
        int value = -1;
        reader->ReadInt(value);
        return value;
    }
    void WriteInts(std::initializer_list<int> values)
    {
        // Each writer adds to the storage's pending text, and destroying the writer leaves that
        // text for Commit.
        std::unique_ptr<Storage::CWriter> writer(storage.OpenWriter());
        for (int v : values)
            writer->WriteInt(v);
    }
};

TEST_F(StorageTest, MissingFilesNameTheFullPath)
{
    // Each of the three ways of opening a missing file fails with code 1 and names the path joined
    // to the root. Each lambda disposes of what it got, so a success would not leak.
    for (auto open : std::initializer_list<std::function<void()>>{
             [&] { delete storage.OpenReader("GameData/none.txt"); },
             [&] { delete storage.ReadFile("GameData/none.txt"); },
             [&] { storage.OpenStream("GameData/none.txt")->Release(); }}) {
        StorageFailure failure = CatchStorage(open);
        EXPECT_EQ(failure.code, 1);
        EXPECT_EQ(failure.fileName, root + "GameData/none.txt");
    }
}

TEST_F(StorageTest, FolderCannotBeOpenedAsAFile)
{
    Put("GameData/Course/Course01.txt", "1");
    // Asked for as a whole block, a folder is refused with code 3.
    StorageFailure failure = CatchStorage([&] { delete storage.ReadFile("GameData/Course"); });
    EXPECT_EQ(failure.code, 3);
    EXPECT_EQ(failure.fileName, root + "GameData/Course");
    // A folder opens for reading but fails at the first read.
    std::unique_ptr<Storage::CReader> reader(storage.OpenReader("GameData/Course"));
    EXPECT_EQ(CatchStorage([&] { int v; reader->ReadInt(v); }).code, 6);
}

TEST_F(StorageTest, EmptyFileIsAnErrorAsABlockButEmptyAsText)
{
    Put("empty.txt", "");
    // An empty file fails as a block with code 2 but reads as text, yielding 0. Enumerating it
    // changes nothing, so ReadFile still fails afterwards.
    EXPECT_EQ(CatchStorage([&] { delete storage.ReadFile("empty.txt"); }).code, 2);
    EXPECT_EQ(FirstInt("empty.txt"), 0);
    storage.Enumerate("empty.txt", [](const std::string&, const Storage::CMemoryBlock&) {});
    EXPECT_EQ(CatchStorage([&] { delete storage.ReadFile("empty.txt"); }).code, 2);
}

TEST_F(StorageTest, PathsIgnoreCaseAndSeparator)
{
    Put("GameData/Course/Course01.txt", "11");
    // Case, backslashes and doubled separators are all folded, for readers, blocks and streams
    // alike.
    EXPECT_EQ(FirstInt("gamedata\\COURSE/course01.TXT"), 11);
    EXPECT_EQ(ReadAll("GAMEDATA//course\\COURSE01.txt"), "11");
    Com::IStream* stream = storage.OpenStream("gamedata/course/course01.txt");
    ASSERT_TRUE(stream);
    stream->Release();
}

TEST_F(StorageTest, DoubleByteNamesAreNotFolded)
{
    // The trail byte of "ア" is "A"; folding it would find the wrong file.
    Put("ア.txt", "1");
    EXPECT_EQ(FirstInt("ア.txt"), 1);
    // This byte pair with a lowercase second byte must not find the file, so it fails with code 1
    // like any missing file.
    EXPECT_EQ(CatchStorage([&] { FirstInt("\x83" "a.txt"); }).code, 1);
}

TEST_F(StorageTest, EnumerationCachesWhatItHandsOut)
{
    Put("GameData/Course/Course01.txt", "1");
    Put("GameData/Course/Course02.TXT", "2");
    Put("GameData/Course/notes.doc", "x");
    Put("GameData/CarLogic/Common/Base.txt", "c");
    Put("GameData/CarLogic/Table.txt", "t");
    Put("GameData/Other/Course03.txt", "o");

    std::vector<std::string> names;
    auto collect = [&](const std::string& name, const Storage::CMemoryBlock& block) {
        names.push_back(name + "=" + std::string(reinterpret_cast<const char*>(block.GetData()), block.GetSize()));
    };
    storage.Enumerate("GameData/Course/*.txt", collect);
    storage.Enumerate("GameData/CarLogic/*.txt", collect);
    storage.Enumerate("GameData/CarLogic/\\Common/*.txt", collect);
    // Enumerating Course again hands out nothing more.
    storage.Enumerate("GameData/Course/*.txt", collect);
    // A missing folder calls nothing and raises no failure.
    storage.Enumerate("GameData/Missing/*.txt", collect);
    EXPECT_EQ(names, (std::vector<std::string>{"gamedata/course/course01.txt=1", "gamedata/course/course02.txt=2",
                                               "gamedata/carlogic/table.txt=t",
                                               "gamedata/carlogic/common/base.txt=c"}));

    // The game keeps using the bytes that were enumerated.
    Put("GameData/Course/Course01.txt", "99");
    // Later reads of an enumerated file get the cached bytes, not the new "99".
    EXPECT_EQ(FirstInt("gamedata\\COURSE/course01.TXT"), 1);
    EXPECT_EQ(ReadAll("GameData/Course/Course01.txt"), "1");
}

TEST_F(StorageTest, FilesBeyondTheSizeOfTheirKindAreRefusedUnread)
{
    // Sparse files: huge to the storage, a few bytes on disk. Each kind is allowed a byte more
    // than the next kind's bound, so that every bound is seen to be its own.
    struct Case {
        const char* name;
        std::uint64_t size;
        std::function<void(const std::string&)> open;
        bool refused;
    };
    // 64 GiB.
    const std::uint64_t huge = std::uint64_t{64} << 30;
    const Case cases[] = {
        {"text at its bound", Storage::MaxTextFileSize, [&](const std::string& p) { FirstInt(p); }, false},
        {"text beyond", Storage::MaxTextFileSize + 1, [&](const std::string& p) { FirstInt(p); }, true},
        {"huge text", huge, [&](const std::string& p) { FirstInt(p); }, true},
        {"enumerated beyond", Storage::MaxTextFileSize + 1,
         [&](const std::string& p) { storage.Enumerate(p, [](const std::string&, const Storage::CMemoryBlock&) {}); },
         true},
        {"huge enumerated", huge,
         [&](const std::string& p) { storage.Enumerate(p, [](const std::string&, const Storage::CMemoryBlock&) {}); },
         true},
        {"whole file at its bound", Storage::MaxWholeFileSize, [&](const std::string& p) { delete storage.ReadFile(p); },
         false},
        {"whole file beyond", Storage::MaxWholeFileSize + 1, [&](const std::string& p) { delete storage.ReadFile(p); },
         true},
        {"stream at its bound", Storage::MaxStreamFileSize,
         [&](const std::string& p) { storage.OpenStream(p)->Release(); }, false},
        {"huge stream", huge, [&](const std::string& p) { storage.OpenStream(p)->Release(); }, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "GameData/big" + std::to_string(n++) + ".txt";
        // What a reader meets first ends at once, whatever follows it.
        Put(name, "7\n");
        // truncate extends the two-byte file to the case's size with a hole, so it takes almost no
        // disk space.
        ASSERT_EQ(::truncate((root + name).c_str(), static_cast<off_t>(c.size)), 0) << c.name;
        StorageFailure failure = CatchStorage([&] { c.open(name); });
        // A refused open fails with code 3 and the full path. An accepted one raises nothing, seen
        // as code -1 and an empty name.
        EXPECT_EQ(failure.code, c.refused ? 3 : -1) << c.name;
        EXPECT_EQ(failure.fileName, c.refused ? root + name : "") << c.name;
    }
}

// Writers append to one pending text that Commit writes and then clears. The second commit
// therefore holds only 3, and a commit with nothing pending writes an empty file.
TEST_F(StorageTest, WritersShareOnePendingTextUntilCommit)
{
    WriteInts({1});
    WriteInts({2});
    storage.Commit("UserData/UserData.txt");
    EXPECT_EQ(Get("UserData/UserData.txt"), "1\n2\n");
    WriteInts({3});
    storage.Commit("UserData/Option.txt");
    EXPECT_EQ(Get("UserData/Option.txt"), "3\n");
    storage.Commit("UserData/Empty.txt");
    EXPECT_EQ(Get("UserData/Empty.txt"), "");
}

TEST_F(StorageTest, CommitFindsAnExistingFolderInAnyCase)
{
    // The folder exists as "userdata", and committing to "UserData/OPTION.txt" replaces its
    // Option.txt instead of making a new folder.
    Put("userdata/Option.txt", "old");
    WriteInts({4});
    storage.Commit("UserData/OPTION.txt");
    EXPECT_EQ(Get("userdata/Option.txt"), "4\n");
}

TEST_F(StorageTest, FailedOpenOnCommitDropsItsText)
{
    // A file named Blocked stands where the folder must go, so Commit fails with code 1 and drops
    // its pending text. The next commit holds only 2.
    Put("Blocked", "a file where a folder should be");
    WriteInts({1});
    EXPECT_EQ(CatchStorage([&] { storage.Commit("Blocked/UserData.txt"); }).code, 1);
    WriteInts({2});
    storage.Commit("UserData/UserData.txt");
    EXPECT_EQ(Get("UserData/UserData.txt"), "2\n");
}

// The write fails half-way in a child whose file size limit is tiny.
int CommitWithTinyDisk(CStorageImplNoPack& storage, const std::string& path)
{
    // The work runs in a forked child, so the size limit and the writer's pending text stay out of
    // the test process.
    pid_t child = fork();
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the 16-byte limit fail with an error instead of
        // killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::unique_ptr<Storage::CWriter> writer(storage.OpenWriter());
        writer->WriteString(std::string(200, 'x'));
        StorageFailure failure = CatchStorage([&] { storage.Commit(path); });
        // The exit status carries the failure code, or 100 when Commit raised nothing. _exit skips
        // the exit handlers and static destructors the child inherited.
        _exit(failure.code < 0 ? 100 : failure.code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(StorageTest, FailedWriteKeepsThePreviousFile)
{
    Put("UserData/UserData.txt", "( )\n0\n");
    // Replacing an existing file fails with code 8, keeps its old contents and leaves no .tmp file
    // behind.
    EXPECT_EQ(CommitWithTinyDisk(storage, "UserData/UserData.txt"), 8);
    EXPECT_EQ(Get("UserData/UserData.txt"), "( )\n0\n");
    EXPECT_FALSE(std::filesystem::exists(root + "UserData/UserData.txt.tmp"));

    // Writing a new file fails with code 7 and leaves no file.
    EXPECT_EQ(CommitWithTinyDisk(storage, "UserData/New.txt"), 7);
    EXPECT_FALSE(std::filesystem::exists(root + "UserData/New.txt"));
}

// Root passes permission checks through its capability to override them; with that out of
// effect it is held to the mode bits like anyone else. Restored at the end of the scope.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride()
    {
        // capget fills saved_ with the two words that version 3 uses. If it fails nothing changes,
        // and active_ stays false.
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Both capabilities are numbered below 32, so their bits sit in the first word's effective
        // set. The permitted set is left alone, so the saved sets can be restored.
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        lowered[0].effective &= ~(1u << CAP_DAC_READ_SEARCH);
        active_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutPermissionOverride()
    {
        // Capabilities are restored only if capset lowered them, putting back the sets read at
        // construction.
        if (active_)
            syscall(SYS_capset, &header_, saved_);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

TEST_F(StorageTest, ReadOnlyFolderKeepsThePreviousFile)
{
    // Declared first, so the lowered capabilities last through both chmod calls and the commit.
    WithoutPermissionOverride asAnyUser;
    Put("UserData/Option.txt", "old");
    chmod((root + "UserData").c_str(), 0555);
    WriteInts({1});
    // The read-only folder makes Commit fail with code 3. Mode 0755 is restored before Get and
    // before the temporary directory is removed.
    EXPECT_EQ(CatchStorage([&] { storage.Commit("UserData/Option.txt"); }).code, 3);
    chmod((root + "UserData").c_str(), 0755);
    EXPECT_EQ(Get("UserData/Option.txt"), "old");
}

class RecordingObserver : public Storage::CStorageObserver {
public:
    // Every path except skip.txt is reported. The size noted is the block's byte count, or 0 for a
    // stream.
    bool IsTarget(const std::string& path) override { return path != "skip.txt"; }
    void OnReadText(const std::string& path, const Storage::CMemoryBlock& b) override { Note("text", path, b.GetSize()); }
    void OnReadFile(const std::string& path, const Storage::CMemoryBlock& b) override { Note("file", path, b.GetSize()); }
    void OnOpenStream(const std::string& path, Com::IStream*) override { Note("stream", path, 0); }
    std::vector<std::string> calls;

private:
    void Note(const char* what, const std::string& path, std::size_t size)
    {
        calls.push_back(std::string(what) + " " + path + " " + std::to_string(size));
    }
};

// The observer hears one call per kind for a.txt, none for skip.txt, and none after
// ReleaseObserver.
TEST_F(StorageTest, ObserverHearsOfUncachedFiles)
{
    Put("a.txt", "12");
    Put("skip.txt", "1");
    auto observer = std::make_shared<RecordingObserver>();
    storage.SetObserver(observer);
    FirstInt("a.txt");
    ReadAll("a.txt");
    storage.OpenStream("a.txt")->Release();
    FirstInt("skip.txt");
    storage.ReleaseObserver();
    FirstInt("a.txt");
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"text a.txt 2", "file a.txt 2", "stream a.txt 0"}));
}

TEST(StorageInstance, ReplaceableForTests)
{
    // ReplaceStorage returns the instance it replaced, which is put back at once, before any
    // check.
    auto replaced = Storage::ReplaceStorage(std::make_unique<CStorageImplNoPack>("elsewhere/"));
    StorageFailure failure = CatchStorage([] { delete Storage::GetStorage().OpenReader("x.txt"); });
    Storage::ReplaceStorage(std::move(replaced));
    EXPECT_EQ(failure.fileName, "elsewhere/x.txt");
    // The restored instance looks under its default root, data/.
    failure = CatchStorage([] { delete Storage::GetStorage().OpenReader("no-such-file.txt"); });
    EXPECT_EQ(failure.fileName, "data/no-such-file.txt");
}

} // namespace
