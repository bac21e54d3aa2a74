#pragma once
// One X file through both of its readers: the file interface walked object by object, and
// the device wrapper's frame and animation loading on the null device. The text and binary
// targets fix the header so that the mutations go to the body.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Fuzz {

void RunXFile(std::string_view header, const std::uint8_t* data, std::size_t size);

} // namespace Fuzz
