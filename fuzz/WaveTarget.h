#pragma once
// One sound file through the wave-data factory and every read the sound component makes.
#include <cstddef>
#include <cstdint>

namespace Fuzz {

void RunWave(const std::uint8_t* data, std::size_t size);

} // namespace Fuzz
