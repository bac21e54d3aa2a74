// X files of the text form.
#include "XFileTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::RunXFile("xof 0303txt 0032", data, size);
    return 0;
}
