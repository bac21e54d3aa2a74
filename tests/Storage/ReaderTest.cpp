/*
 * Tests the text reader that parses ints, doubles, quoted strings and parenthesized lists, from a
 * string and from a file descriptor. Each table row gives an input, a sequence of read kinds and
 * the expected rendered output, and every row runs through both sources, so buffered file reading
 * must match reading from memory. Failures arrive as storage failures caught by CatchStorage. The
 * codes seen are 0 for a malformed token, 4 when input ends where a required int or a double is
 * due, and 6 when the file cannot be read.
 */
#include "Storage/ReaderImplNoPack.h"
#include "StorageTestHelpers.h"

#include "Storage/Writer.h"
#include "support/TempDirectory.h"

#include <fcntl.h>
#include <gtest/gtest.h>

using Storage::CReaderImplNoPack;

namespace {

// Renders a list as "[a,b]", with each string in angle brackets and doubles formatted to 10
// digits. out.size() > 1 means an item follows the bracket, so commas go only between items.
std::string Join(const auto& values)
{
    std::string out = "[";
    for (const auto& value : values) {
        if (out.size() > 1)
            out += ',';
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
            out += "<" + value + ">";
        else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, double>)
            out += Storage::FormatStorageDouble(value, 10);
        else
            out += std::to_string(value);
    }
    return out + "]";
}

// Runs one read per letter (i int, r required int, d double, s string, I int list, D double list,
// S string list) and renders the results, "E<code>" for a failure (which stops the run).
std::string RunReads(Storage::CReader& reader, const std::string& reads)
{
    std::string out;
    for (char kind : reads) {
        // The separator is added before the read, so a failing read shows as "|E<code>", as in
        // "-1|E4".
        if (!out.empty())
            out += '|';
        StorageFailure failure = CatchStorage([&] {
            switch (kind) {
            case 'i': { int v = 0; reader.ReadInt(v); out += std::to_string(v); break; }
            case 'r': { int v = 0; reader.ReadRequiredInt(v); out += std::to_string(v); break; }
            case 'd': { double v = 0; reader.ReadDouble(v); out += Storage::FormatStorageDouble(v, 16); break; }
            case 's': { std::string v; reader.ReadString(v); out += v; break; }
            case 'I': { std::vector<int> v; reader.ReadIntList(v); out += Join(v); break; }
            case 'D': { std::vector<double> v; reader.ReadDoubleList(v); out += Join(v); break; }
            case 'S': { std::vector<std::string> v; reader.ReadStringList(v); out += Join(v); break; }
            }
        });
        // A code of -1 means nothing failed. The first real code ends the run, so later letters
        // are never read.
        if (failure.code >= 0)
            return out + "E" + std::to_string(failure.code);
    }
    return out;
}

struct TokenRow {
    const char* name;
    std::string input;
    std::string reads;
    std::string expected;
};

const TokenRow tokenRows[] = {
    {"comment ends a token", "12#x\n 7", "ii", "12|7"},
    {"every blank kind separates", "1\t2\r\n3 4", "iiii", "1|2|3|4"},
    {"lone minus", "-", "i", "0"},
    {"plus sign", "+5", "i", "5"},
    {"sign inside a number", "1-2", "i", "E0"},
    {"letter in a number", "12a", "i", "E0"},
    {"parenthesis before an int", "(5)", "i", "E0"},
    {"parenthesis after an int", "5(", "i", "E0"},
    {"quote right after an int", "0\"name\"", "i", "E0"},
    {"int then string", "0 \"name\"", "is", "0|name"},
    {"int at the end", "3", "ii", "3|0"},
    {"int after a comment only", "# nothing\n", "i", "0"},
    {"final -1 with no line end", "-1", "i", "-1"},
    {"required int at the end", "-1 # end\n", "rr", "-1|E4"},
    {"required int keeps int rules", "(1", "r", "E0"},
    {"double at the end", "1.5 ", "dd", "1.5|E4"},
    {"two points", "1.5.2", "d", "E0"},
    {"trailing point", "1.", "d", "1."},
    {"leading point", "-.5", "d", "-0.5"},
    {"int as double", "7", "d", "7."},
    {"exponent", "1e5", "d", "E0"},
    {"lone sign as double", "- +", "dd", "0.|0."},
    {"long doubles", "123456789012345678901234.5 0.00000000000000000000000012", "dd",
     "123456789012345685803008.|0.00000000000000000000000012"},
    {"two points in a long double", "12345678901234567890.1.2", "d", "E0"},
    {"double too large for a double", "-1" + std::string(400, '0') + ".5", "d", "E0"},
    {"double too small for a double", "0." + std::string(400, '0') + "1", "d", "E0"},
    {"double too large in a list", "( 1.5 1" + std::string(400, '0') + " )", "D", "E0"},
    {"comment inside a double", "2.5#c\n", "d", "2.5"},
    {"string keeps everything", "\"a b\n#(x)\"", "s", "a b\n#(x)"},
    {"text before a quote dropped", "junk\"kept\"", "s", "kept"},
    {"unclosed string", "\"abc", "s", "E0"},
    {"string at the end", "", "s", "E0"},
    {"string where an int stands", "5 \"x\"", "s", "E0"},
    {"string list", "(\"a b\" \"#c\")", "S", "[<a b>,<#c>]"},
    {"string list with a blank before )", "(\"a\" \"b\" ) \"x\"\n", "S", "[<a>,<b>,<x>]"},
    {"empty string", "(\"\")", "S", "[<>]"},
    {"string list then int", "(\"a\")\n4", "Si", "[<a>]|4"},
    {"int list", "( 1 2 3 )", "I", "[1,2,3]"},
    {"int list without blanks", "(1 2)", "I", "[1,2]"},
    {"empty int lists", "() ( )", "II", "[]|[]"},
    {"comment inside a list", "( 1 # one\n 2 )", "I", "[1,2]"},
    {"unclosed list at the end", "(1 2 3", "I", "[1,2]"},
    {"bad token in a list", "( 1 x )", "I", "E0"},
    {"list where an int stands", "5", "I", "E0"},
    {"double list", "( 0.5 -1. 2 )", "D", "[0.5,-1.,2.]"},
    {"CRLF line ends", "1\r\n\"a\"\r\n( 2 )\r\n3.5\r\n", "isId", "1|a|[2]|3.5"},
    {"ints clamped at ten digits and beyond", "9999999999 -9999999999 99999999999 ( 99999999999 )\n", "iiiI",
     "2147483647|-2147483648|2147483647|[2147483647]"},
    {"comment lines before a number", "# a\n\t# b\r\n 5 # c\n 6\n", "ii", "5|6"},
    {"sixteen digits and fifteen", "0.1000000000000000 ( 0.100000000000000 )\n", "dD", "0.1|[0.1]"},
    {"list values against their parentheses", "(1 2.5)\n(1.5 2)\n", "DD", "[1.,2.5]|[1.5,2.]"},
    {"text before a list dropped", "junk( 1 2 )\n", "I", "[1,2]"},
    {"comments around a list's parentheses", "# a\n( 1 # b\n)\n# c\n(\n# d\n)\n", "II", "[1]|[]"},
};

class TokenizerTable : public ::testing::TestWithParam<TokenRow> {};

TEST_P(TokenizerTable, FromMemory)
{
    // Each row runs here from memory and below from a file, so both sources must tokenize alike.
    CReaderImplNoPack reader(GetParam().input, "data/x.txt");
    EXPECT_EQ(RunReads(reader, GetParam().reads), GetParam().expected);
}

TEST_P(TokenizerTable, FromFile)
{
    TempDirectory dir;
    std::string path = dir.Write("x.txt", GetParam().input);
    CReaderImplNoPack reader(::open(path.c_str(), O_RDONLY), path);
    EXPECT_EQ(RunReads(reader, GetParam().reads), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, TokenizerTable, ::testing::ValuesIn(tokenRows),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character of the row name becomes '_'.
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// List reads append after what the vector already holds.
TEST(Reader, ListsAppendToTheirDestination)
{
    CReaderImplNoPack reader(std::string("( 3 4 )"), "x");
    std::vector<int> values{1, 2};
    reader.ReadIntList(values);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Reader, DoubleByteTextIsKeptByteForByte)
{
    // Both have 0x5C as their second byte, the code of "\".
    const std::string text = "表示ソフト";
    ASSERT_EQ(text[1], '\x5C');
    // Each text is read once as a quoted string and once inside a list, and both must come back
    // byte for byte despite the 0x5C bytes.
    CReaderImplNoPack reader("\"" + text + "\" (\"" + text + "\")", "x");
    std::string single;
    std::vector<std::string> list;
    reader.ReadString(single);
    reader.ReadStringList(list);
    EXPECT_EQ(single, text);
    EXPECT_EQ(list, std::vector<std::string>{text});
}

TEST(Reader, TokensAcrossTheBufferBoundary)
{
    // Values straddle the 65536-byte refill of a file reader.
    std::string text(65534, ' ');
    // With 65534 blanks first, "12345" occupies bytes 65534 to 65538, across the refill.
    text += "12345 \"abc\" ( 1 2 )";
    TempDirectory dir;
    std::string path = dir.Write("big.txt", text);
    CReaderImplNoPack reader(::open(path.c_str(), O_RDONLY), path);
    EXPECT_EQ(RunReads(reader, "isI"), "12345|abc|[1,2]");
}

TEST(Reader, CommentAcrossTheBufferBoundaryKeepsItsToken)
{
    // The token stands in front of a comment that runs past the refill of its buffer.
    std::string text = "4321#" + std::string(70000, 'c') + "\n7";
    TempDirectory dir;
    std::string path = dir.Write("big.txt", text);
    CReaderImplNoPack reader(::open(path.c_str(), O_RDONLY), path);
    // The comment's 70000 bytes span more than one refill, yet 4321 before it and 7 after it both
    // read.
    EXPECT_EQ(RunReads(reader, "ii"), "4321|7");
}

TEST(Reader, ErrorsNameTheFile)
{
    CReaderImplNoPack reader(std::string("x"), "data/GameData/BikeData.txt");
    StorageFailure failure = CatchStorage([&] { int v; reader.ReadInt(v); });
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.fileName, "data/GameData/BikeData.txt");
}

TEST(Reader, ReadFailureOfTheFile)
{
    TempDirectory dir;
    // A folder opens but cannot be read.
    CReaderImplNoPack reader(::open(dir.Path().c_str(), O_RDONLY), dir.Path());
    // Opening a directory read-only succeeds on Linux, but reading it fails, which the reader
    // reports as code 6.
    EXPECT_EQ(CatchStorage([&] { int v; reader.ReadInt(v); }).code, 6);
}

} // namespace
