// Ogg Vorbis sound files.
#include "WaveTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::RunWave(data, size);
    return 0;
}
