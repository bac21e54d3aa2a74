// The storage's tokenizer: every kind of value read over the bytes until the first error,
// one kind at a time and then all kinds in turn.
#include "Platform/MFC/Exception.h"
#include "Storage/ReaderImplNoPack.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int KindCount = 7;

void ReadKind(Storage::CReader& reader, int kind)
{
    std::vector<std::string> strings;
    std::vector<double> doubles;
    std::vector<int> ints;
    std::string text;
    double number = 0;
    int integer = 0;
    switch (kind) {
    case 0: reader.ReadStringList(strings); break;
    case 1: reader.ReadString(text); break;
    case 2: reader.ReadDoubleList(doubles); break;
    case 3: reader.ReadDouble(number); break;
    case 4: reader.ReadIntList(ints); break;
    case 5: reader.ReadInt(integer); break;
    default: reader.ReadRequiredInt(integer); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int pass = 0; pass <= KindCount; ++pass) {
        Storage::CReaderImplNoPack reader(bytes, "fuzz.txt");
        try {
            // Reads past the end give zeros or throw; the bound keeps the quiet ones finite.
            for (std::size_t i = 0; i <= size; ++i)
                ReadKind(reader, pass < KindCount ? pass : static_cast<int>(i % KindCount));
        } catch (CException* e) {
            e->Delete();
        }
    }
    return 0;
}
