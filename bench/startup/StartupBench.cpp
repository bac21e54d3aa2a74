// The loader's start-up pass (digests of every collected file, then every record
// file read and built) over a generated 50 MB data tree, against md5sum over the
// same files in the same run; and the scenario list of one course of as many control
// points as a course may hold, which the loader judges by the road they build.
#include "Communication/DigestList.h"
#include "GameData/CourseData.h"
#include "GameData/DataLoader.h"
#include "Storage/StorageImplNoPack.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <time.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Seconds on the monotonic clock, so a change to the wall clock during a run cannot shift a
// measured interval.
double Seconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Writes the generated files under root/data and keeps what the report needs: the paths handed to
// md5sum and the total bytes written.
class Tree {
public:
    explicit Tree(fs::path root) : root_(std::move(root)) {}

    void Put(const std::string& relative, const std::string& bytes)
    {
        fs::path path = root_ / "data" / relative;
        // The relative name may hold several directory levels, as GameData/CarLogic/Common does,
        // so every parent is created first.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        // The rfind with position 0 is a prefix test, so files under UserData/ count toward the
        // tree size but are not handed to md5sum, and every other file is.
        if (relative.rfind("UserData/", 0) != 0)
            files_.push_back(path.string());
        bytes_ += bytes.size();
    }
    const std::vector<std::string>& Files() const { return files_; }
    std::size_t Bytes() const { return bytes_; }

private:
    fs::path root_;
    std::vector<std::string> files_;
    std::size_t bytes_ = 0;
};

// Number of course files written and of scenario lines in Scenario.txt; each scenario line carries
// its index twice, from 1 to this count.
const int courseCount = 24;

std::string Course()
{
    std::string text = "50 # 制限速度\n( 1000 400 9000 401 )\n( 410 411 412 413 )\n(\n";
    // Control points every 100 m from 0 to 9000 inclusive, 91 points in all.
    for (int z = 0; z <= 9000; z += 100)
        text += "  0. 0. " + std::to_string(z) + ". 0\n";
    text += ")\n";
    // Roadside objects make up the bulk of a course file.
    while (text.size() < 1000000) {
        // The position is the text's current size modulo 9000 with a fraction appended, so it
        // stays inside the 9000 m road; at a size of 1000 the line reads 520 1000.5.
        text += "520 " + std::to_string(text.size() % 9000) + ".5 -15.25 90   # 看板\n";
        text += "590 " + std::to_string(text.size() % 9000) + ". -6.5 0 ( 0 0 )   # 路上駐車\n";
    }
    return text + "-1\n1 -1 100. 200.\n-1\n";
}

// Control points 0.9 m apart along z, 90 km of road.
std::string LongestCourse()
{
    std::string text = "50\n( )\n( 410 )\n(\n";
    // std::to_string of a double prints six decimals, so point 3 is written as 2.700000.
    for (int i = 0; i < GameData::CCourseData::MaxCount; ++i)
        text += "  0. 0. " + std::to_string(i * 0.9) + " 0\n";
    return text + ")\n-1\n-1\n";
}

// One header line and then count scenario lines, with -1 after the last.
std::string Scenarios(int count)
{
    std::string text = "30. 12000 3000 15000 2000 3000 3. 5. 5. 5. \"End.ogg\"\n";
    for (int i = 1; i <= count; ++i)
        text += std::to_string(i) + " " + std::to_string(i) +
                " 150 1200 \"条件\" (\"住所\") \"送り主\" (\"届け先住所\") \"届け先\" (\"品名\") \"bgm.ogg\" ( 0 ) "
                "( 9500 20 ) ( 9500 20 ) ( 50 10 0 15 20 5 ) ( 20 10 0 5 0 20 ) 1 700 900 -1 \"sky.x\" \"road.bmp\" "
                "( 0.4 0.4 0.4 1. 1. 1. 0.3 0.3 0.3 0.2 0.2 0.2 )\n";
    return text + "-1\n";
}

std::string RuleFile()
{
    std::string text;
    // Repeated until the text reaches at least 1,000,000 bytes; the doubled backslash writes a
    // single backslash into the file.
    while (text.size() < 1000000)
        text += "moveJudgement(keepLane) :- speed(S), S < 40, \\+ signalState(red, 30), lane(L), L < 0.\n"
                "% 前の車との距離を見て速度を決める\n";
    return text;
}

// Writes 24 course files that share one text and 26 rule files that share another, each just over
// 1,000,000 bytes, which makes the 50 files of the roughly 50 MB tree; the remaining record files
// are small.
void MakeTree(Tree& tree)
{
    tree.Put("GameData/Scenario.txt", Scenarios(courseCount));
    std::string course = Course();
    for (int i = 1; i <= courseCount; ++i)
        tree.Put(GameData::CDataLoader::GetCourseFileName(i), course);
    std::string rules = RuleFile();
    for (int i = 0; i < 20; ++i)
        tree.Put("GameData/CarLogic/Rule" + std::to_string(i) + ".txt", rules);
    for (int i = 0; i < 6; ++i)
        tree.Put("GameData/CarLogic/Common/Common" + std::to_string(i) + ".txt", rules);
    tree.Put("GameData/BikeData.txt",
             "( 8 11 14 17 20 ) ( 20 25 30 35 40 ) 1 \"b\" 50 \"c\" 2 2 60 100 \"d\" 90 \"p.bmp\" \"s.x\" \"r.x\" "
             "( 0.7 1.1 1.8 ) ( 0. 1.3 -0.2 ) \"a.wav\" \"b.wav\" \"c.wav\" \"Meter\" -1\n");
    tree.Put("GameData/AmbientCarSpec/AmbientCarSpec.txt", "0 \"乗用車\" -0.45 1.15 0.2 \"Hand.x\" -1\n");
    const char car[] = "0 0 1.7 1.4 4.3 60. 8. \"m.x\" \"b.x\" \"l.x\" \"w.x\"";
    tree.Put("GameData/AmbientCarSpec/AmbientCarSpec00.txt", std::string(car) + " -1\n");
    tree.Put("GameData/AmbientCarSpec/AmbientCarSpec01.txt", std::string(car) + " 2. 2. 5. \"c.x\" \"F\" -1\n");
    tree.Put("GameData/AmbientCarSpec/AmbientCarSpec02.txt", "\"Bus.txt\" " + std::string(car) + " \"s.x\" -1\n");
    tree.Put("GameData/AmbientCarSpec/AmbientCarSpec03.txt", "\"Taxi.txt\" " + std::string(car) + " \"L\" \"R\" -1\n");
    tree.Put("GameData/AmbientCarSpec/AmbientCarSpec04.txt", "\"Walk.txt\" " + std::string(car) + " \"a.x\" -1\n");
    tree.Put("GameData/AmbientCarSpec/AmbientCarSpec05.txt", std::string(car) + " -1\n");
    tree.Put("GameData/AmbientObjectSpec.txt",
             "400 0 \"m.x\" 1. 1. 10. 1. 1 410 0 \"b.x\" 10. 20. 10. 1. 1 520 1 \"\" 2. 6. 2. 1. 0 \"t.bmp\" "
             "590 0 \"\" 1.7 1.4 4.3 1. 1 -1\n");
    // These two files are read by the loader's pass but, through Put, are left out of md5sum's
    // list.
    tree.Put("UserData/UserData.txt", "( )\n0\n");
    tree.Put("UserData/Option.txt", "9\n1\n1\n1.\n1.\n1\n0\n\"\"\n");
}

// What the main window does at start-up with the data.
struct Split {
    // Both fields start at 1e9 so that the first run always replaces them; each keeps its own
    // minimum over the runs, so the two minima may come from different runs.
    double digest = 1e9;
    double records = 1e9;
};

// Times one start-up pass: it points the global storage at the tree, digests the collected files,
// loads each kind of record, and then puts the previous storage back.
double LoaderPass(const fs::path& root, std::size_t& digests, Split& split)
{
    double start = Seconds();
    // ReplaceStorage hands back the storage it displaces, which is restored further down, so every
    // load in between reads the generated tree.
    auto previous = Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(root.string() + "/data/"));
    GameData::CDataLoader loader;
    CDigestList digestList;
    loader.CollectDataFiles([&](const std::string& name, const Storage::CMemoryBlock& block) {
        digestList.Add(name, block);
    });
    double digested = Seconds();
    auto userDatas = loader.LoadUserDatas();
    auto options = loader.LoadOptionData();
    auto scenarios = loader.LoadScenarioDatas();
    auto bikes = loader.LoadBikeDatas();
    auto cars = loader.LoadAmbientCarSpec();
    auto objects = loader.LoadAmbientObjectSpecDatas();
    // The count is the number of digested names plus the number of loaded scenarios; main checks
    // only that it is not zero.
    digests = digestList.GetNames().size() + static_cast<std::size_t>(scenarios->GetSize());
    Storage::ReplaceStorage(std::move(previous));
    double end = Seconds();
    // The digest phase ends when CollectDataFiles returns, and the record phase covers every load
    // after that.
    split.digest = std::min(split.digest, digested - start);
    split.records = std::min(split.records, end - digested);
    return end - start;
}

double ScenarioPass(const fs::path& root)
{
    // The storage swap happens outside the timed span, so only the scenario load is measured.
    auto previous = Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(root.string() + "/data/"));
    double start = Seconds();
    auto scenarios = GameData::CDataLoader().LoadScenarioDatas();
    double end = Seconds();
    Storage::ReplaceStorage(std::move(previous));
    // Anything other than exactly one loaded scenario ends the program with 1, so a course the
    // loader rejects fails the benchmark instead of being timed.
    if (scenarios->GetSize() != 1)
        std::exit(1);
    return end - start;
}

double Md5sumPass(const std::vector<std::string>& files)
{
    std::string command = "md5sum";
    // Every path is wrapped in single quotes so that the shell passes it to md5sum as one
    // argument, and the whole list goes to one md5sum process.
    for (const std::string& file : files)
        command += " '" + file + "'";
    command += " > /dev/null";
    double start = Seconds();
    // A nonzero status from the shell, or from md5sum, ends the program.
    if (std::system(command.c_str()) != 0)
        std::exit(1);
    return Seconds() - start;
}

} // namespace

int main()
{
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the path of the new directory;
    // data() gives it the writable buffer it needs.
    std::string pattern = (fs::temp_directory_path() / "pavek-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    fs::path root(pattern);
    Tree tree(root);
    MakeTree(tree);

    double loaderBest = 1e9, md5Best = 1e9;
    std::size_t digests = 0;
    Split split;
    // Each of the five runs times md5sum and then the loader over the same files, and the best
    // time of each is kept.
    for (int run = 0; run < 5; ++run) {
        md5Best = std::min(md5Best, Md5sumPass(tree.Files()));
        loaderBest = std::min(loaderBest, LoaderPass(root, digests, split));
    }
    // The first tree is removed before the second one is written at the same root; the Tree object
    // still holds its byte count for the report.
    fs::remove_all(root);
    if (digests == 0)
        return 1;

    // The second tree holds only a single scenario and the longest course, which is what
    // ScenarioPass expects to find.
    Tree longest(root);
    longest.Put("GameData/Scenario.txt", Scenarios(1));
    longest.Put(GameData::CDataLoader::GetCourseFileName(1), LongestCourse());
    double longestBest = 1e9;
    for (int run = 0; run < 5; ++run)
        longestBest = std::min(longestBest, ScenarioPass(root));
    fs::remove_all(root);
    std::printf("startup: tree MB = %.1f\n", static_cast<double>(tree.Bytes()) / (1024.0 * 1024.0));
    std::printf("startup: loader ms = %.1f\n", loaderBest * 1000.0);
    std::printf("startup: digest collection ms = %.1f\n", split.digest * 1000.0);
    std::printf("startup: records ms = %.1f\n", split.records * 1000.0);
    std::printf("startup: md5sum ms = %.1f\n", md5Best * 1000.0);
    // Above 1 when the loader's best pass is slower than md5sum's best pass.
    std::printf("startup: ratio = %.2f\n", loaderBest / md5Best);
    std::printf("startup: course of %d points ms = %.1f\n", GameData::CCourseData::MaxCount, longestBest * 1000.0);
    return 0;
}
