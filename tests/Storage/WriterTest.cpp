/*
 * Checks the no-pack storage writer byte for byte against a table of expected text. It then writes
 * a mix of values and reads them back through the no-pack reader to confirm each one comes back
 * unchanged. Last, it writes and reads a double while a decimal-comma numeric locale is set. Each
 * golden row gets its own writer over a fresh string, so one row's output never prefixes
 * another's. The round trip instead shares one buffer, so its reads must follow the exact order of
 * the writes.
 */
#include "Storage/ReaderImplNoPack.h"
#include "Storage/Writer.h"

#include <gtest/gtest.h>

#include <clocale>

using Storage::CWriterImplNoPack;

namespace {

// One golden case: a label reported on failure, a call that makes one write, and the exact text
// that write must append.
struct WriteRow {
    const char* name;
    void (*write)(Storage::CWriter&);
    const char* bytes;
};

// Every value ends in a newline. A double with no fraction keeps a trailing dot (1.0 gives "1."),
// and a single double prints up to 16 significant digits in fixed form. List items sit
// space-separated inside parentheses. The 1/3 inside a list is cut to 0.3333333333, so single
// doubles and listed doubles are not formatted alike.
const WriteRow writeRows[] = {
    {"int", [](Storage::CWriter& w) { w.WriteInt(-42); }, "-42\n"},
    {"double one", [](Storage::CWriter& w) { w.WriteDouble(1.0); }, "1.\n"},
    {"double half", [](Storage::CWriter& w) { w.WriteDouble(0.5); }, "0.5\n"},
    {"double tenth", [](Storage::CWriter& w) { w.WriteDouble(0.1); }, "0.1\n"},
    {"double third", [](Storage::CWriter& w) { w.WriteDouble(1.0 / 3); }, "0.3333333333333333\n"},
    {"double zero", [](Storage::CWriter& w) { w.WriteDouble(0.0); }, "0.\n"},
    {"tiny double in fixed form", [](Storage::CWriter& w) { w.WriteDouble(5.551115123125783e-17); },
     "0.00000000000000005551115123125783\n"},
    {"huge double in fixed form", [](Storage::CWriter& w) { w.WriteDouble(1e20); }, "100000000000000000000.\n"},
    {"string", [](Storage::CWriter& w) { w.WriteString("a b"); }, "\"a b\"\n"},
    {"int list", [](Storage::CWriter& w) { w.WriteIntList({1, 2}); }, "( 1 2 )\n"},
    {"empty int list", [](Storage::CWriter& w) { w.WriteIntList({}); }, "( )\n"},
    {"double list", [](Storage::CWriter& w) { w.WriteDoubleList({0.5, 2.0, 1.0 / 3}); }, "( 0.5 2. 0.3333333333 )\n"},
    {"string list", [](Storage::CWriter& w) { w.WriteStringList({"a", "b"}); }, "( \"a\" \"b\" )\n"},
};

TEST(Writer, GoldenBytes)
{
    for (const WriteRow& row : writeRows) {
        std::string pending;
        // A new buffer per row, and EXPECT rather than ASSERT, so every failing row is reported
        // with its name.
        CWriterImplNoPack writer(pending);
        row.write(writer);
        EXPECT_EQ(pending, row.bytes) << row.name;
    }
}

TEST(Writer, RoundTripThroughTheReader)
{
    // Compared with exact equality after the round trip, including 0.1 and 1/3, which binary
    // cannot hold exactly, and the two extremes the golden table prints in long fixed form.
    const std::vector<double> doubles{0.0, 0.1, 1.0 / 3, 123.25, -7.5, 5.551115123125783e-17, 1e20};
    std::string pending;
    CWriterImplNoPack writer(pending);
    // The minimum int is spelled as -2147483647 - 1 because the literal 2147483648 does not fit in
    // int, so negating it would not give an int.
    writer.WriteInt(-2147483647 - 1);
    for (double d : doubles)
        writer.WriteDouble(d);
    // A multi-byte UTF-8 string holding a space and parentheses, which the list syntax also uses;
    // it must read back identical.
    writer.WriteString("表示 #(x)");
    writer.WriteIntList({5, -6, 0});

    // Reads must follow the write order: one int, seven doubles, one string, one int list.
    Storage::CReaderImplNoPack reader(pending, "x");
    int i = 0;
    reader.ReadInt(i);
    EXPECT_EQ(i, -2147483647 - 1);
    for (double expected : doubles) {
        // Preset to -1 so a read that leaves d untouched still fails, even on the 0.0 row.
        double d = -1;
        reader.ReadDouble(d);
        EXPECT_EQ(d, expected);
    }
    std::string s;
    reader.ReadString(s);
    EXPECT_EQ(s, "表示 #(x)");
    std::vector<int> list;
    reader.ReadIntList(list);
    EXPECT_EQ(list, (std::vector<int>{5, -6, 0}));
}

TEST(Writer, NumbersIgnoreTheProcessLocale)
{
    // A decimal-comma locale must not leak into the data files.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns static storage that the next call may overwrite, so the name is copied
    // first; a null result falls back to "C".
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no decimal-comma locale installed (tools/setup makes one)";
    std::string pending;
    CWriterImplNoPack writer(pending);
    writer.WriteDouble(1.5);
    // Dot-decimal input is parsed while the comma locale is active, so reading must ignore the
    // locale as well.
    Storage::CReaderImplNoPack reader(std::string("2.25"), "x");
    double d = 0;
    reader.ReadDouble(d);
    // Restored before any check, so later tests run in the original locale whatever the results.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(pending, "1.5\n");
    EXPECT_EQ(d, 2.25);
}

} // namespace
