#pragma once

#include <cstddef>
#include <cstdint>

// The entry of each target, one source file each under targets/.
namespace fuzz {

int fuzzPicture(const std::uint8_t* data, std::size_t size);
int fuzzObj(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
