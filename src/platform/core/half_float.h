#pragma once
// IEEE half floats (binary16): a sign, five exponent bits and ten fraction bits, up to 65504,
// with subnormals down to 2^-24. floatToHalf rounds to nearest, ties to even, as the
// processors' own conversions do (x86 F16C, ARM's FCVT), and gives the same bits as they do for
// every input: overflow to infinity, NaN kept quiet with its sign and top fraction bits.
#include <cstdint>
#include <cstring>

namespace fw {

inline uint16_t floatToHalf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  const uint32_t sign = (u >> 16) & 0x8000u;
  const uint32_t a = u & 0x7fffffffu;
  uint32_t h;
  if (a >= (143u << 23)) {  // 65536 and up: past the largest half even after rounding
    h = a > 0x7f800000u ? 0x7e00u | ((a >> 13) & 0x3ffu) : 0x7c00u;
  } else if (a < (113u << 23)) {  // below 2^-14: a subnormal half or zero
    // Adding 0.5 puts the half's last fraction bit (2^-24) at the float's last place, so
    // the float addition does the rounding.
    float m;
    std::memcpy(&m, &a, sizeof m);
    m += 0.5f;
    std::memcpy(&h, &m, sizeof h);
    h -= 0x3f000000u;
  } else {
    // Rebias the exponent and round the thirteen dropped bits, ties to the even fraction.
    h = (a - (112u << 23) + 0xfffu + ((a >> 13) & 1u)) >> 13;
  }
  return uint16_t(h | sign);
}

inline float halfToFloat(uint16_t h) {
  const uint32_t sign = uint32_t(h & 0x8000u) << 16;
  const uint32_t e = (h >> 10) & 0x1fu, m = h & 0x3ffu;
  uint32_t u;
  if (e == 0x1fu) {
    u = sign | 0x7f800000u | (m << 13);
  } else if (e != 0) {
    u = sign | ((e + 112u) << 23) | (m << 13);
  } else {  // subnormal or zero: exactly m * 2^-24
    float f = float(m) * (1.0f / 16777216.0f);
    std::memcpy(&u, &f, sizeof u);
    u |= sign;
  }
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace fw
