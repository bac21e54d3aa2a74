// Reads and tokenises a generated 10 MB data file through the storage reader,
// the way the start-up reads the data tree.
#include "Storage/StorageImplNoPack.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

namespace {

// Seconds on the monotonic clock, so a change to the wall clock cannot shift a measured interval.
double Seconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One record in the style of the scenario and course files.
const char record[] =
    "3 # シナリオ番号\n"
    "12\t# コース番号\n"
    "180 # コースの制限時間\n"
    "\"時間内に荷物を届けること\" # クリア条件\n"
    "(\"東京都千代田区1-2-3\" \"ビル5階\") # 荷送人住所\n"
    "( 0 1 2 ) # 選択可能バイクリスト\n"
    "( 100 3 500 2 1200 4 ) # 上り車線混雑具合\n"
    "( 0.35 0.35 0.35 1. 1. 1. 0.5 0.5 0.5 0.2 0.2 0.2 ) # ライト\n"
    "-12.5 # 配置y座標\n"
    "1034.75 # 配置x座標\n";

} // namespace

int main()
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "pavek-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    fs::path root(pattern);
    fs::create_directories(root / "data");

    std::string text;
    // The record is repeated until the text reaches at least 10 MiB, so the file ends on a whole
    // record.
    while (text.size() < 10 * 1024 * 1024)
        text += record;
    std::ofstream(root / "data" / "big.txt", std::ios::binary) << text;
    int records = 0;
    // The scenario-number comment appears once in each record, so counting it gives the number of
    // records the read loop must take.
    for (std::size_t from = 0; (from = text.find("# シナリオ番号", from)) != std::string::npos; ++from)
        ++records;

    Storage::CStorageImplNoPack storage(root.string() + "/data/");
    double best = 1e9;
    long checksum = 0;
    for (int run = 0; run < 5; ++run) {
        double start = Seconds();
        // A new reader is opened in every run, so each run reads the file from the start.
        std::unique_ptr<Storage::CReader> reader(storage.OpenReader("big.txt"));
        for (int i = 0; i < records; ++i) {
            int a, b, c;
            std::string s;
            std::vector<std::string> sl;
            std::vector<int> il, il2;
            std::vector<double> dl;
            double y, x;
            reader->ReadInt(a);
            reader->ReadInt(b);
            reader->ReadInt(c);
            reader->ReadString(s);
            reader->ReadStringList(sl);
            reader->ReadIntList(il);
            reader->ReadIntList(il2);
            reader->ReadDoubleList(dl);
            reader->ReadDouble(y);
            reader->ReadDouble(x);
            // The checksum gathers values from every read; a total of zero makes the program
            // return 1.
            checksum += a + b + c + static_cast<long>(s.size() + sl.size() + il.size() + il2.size() + dl.size()) +
                        static_cast<long>(x + y);
        }
        double elapsed = Seconds() - start;
        if (elapsed < best)
            best = elapsed;
    }
    fs::remove_all(root);
    if (checksum == 0)
        return 1;
    // Megabytes per second from the text size in MiB divided by the best of the five runs.
    std::printf("storage: tokenise MB/s = %.1f\n", static_cast<double>(text.size()) / (1024.0 * 1024.0) / best);
    return 0;
}
