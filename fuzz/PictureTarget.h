#pragma once
// One picture file through its decoder, the fitting to a texture, and the device wrapper's
// textures and sprites made from files on the null device.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace D3DX {
struct DecodedImage;
}

namespace Fuzz {

using Decoder = std::optional<D3DX::DecodedImage> (*)(const std::uint8_t* data, std::size_t size);

void RunPicture(Decoder decode, const std::uint8_t* data, std::size_t size);

} // namespace Fuzz
