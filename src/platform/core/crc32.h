#pragma once
// The CRC-32 of zlib, PNG and Ethernet (polynomial 0xEDB88320, reflected): a check that
// catches every changed byte, every burst of up to 32 bits and almost every other typo.
#include <cstdint>
#include <span>

namespace fw {

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t previous = 0);

}  // namespace fw
