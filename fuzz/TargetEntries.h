#pragma once

#include <cstddef>
#include <cstdint>

// The entry of each target, one source file each under targets/.
namespace fuzz {

int fuzzSound(const std::uint8_t* data, std::size_t size);
int fuzzFont(const std::uint8_t* data, std::size_t size);
int fuzzSettings(const std::uint8_t* data, std::size_t size);
int fuzzScenario(const std::uint8_t* data, std::size_t size);
int fuzzSampler(const std::uint8_t* data, std::size_t size);
int fuzzTuning(const std::uint8_t* data, std::size_t size);
int fuzzPicture(const std::uint8_t* data, std::size_t size);
int fuzzObj(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
