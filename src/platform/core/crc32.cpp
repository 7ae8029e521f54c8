/*
 * Computes the checksum bit by bit without a table; passing an earlier result as `previous`
 * continues it over further bytes.
 */
#include "platform/core/crc32.h"

namespace fw {

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t previous) {
  uint32_t crc = ~previous;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace fw
