/*
 * Spreads a 64-bit seed over four 32-bit words, then steps them on each draw. Both ranges and
 * value01 use up draws from this one sequence, so repeating a run needs the same calls in the same
 * order.
 */
#include "platform/core/random.h"

namespace fw {
namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
// k must be 1 to 31; at 0 the right shift by 32 would be undefined.
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::reseed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = splitmix(x), b = splitmix(x);
  s_[0] = uint32_t(a);
  s_[1] = uint32_t(a >> 32);
  s_[2] = uint32_t(b);
  s_[3] = uint32_t(b >> 32);
}

uint32_t Random::nextU32() {
  const uint32_t result = rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

float Random::value01() {
  // 24 random bits over 2^24 - 1 reaches 1.0 exactly, so both ends are possible.
  return float(nextU32() >> 8) / float((1u << 24) - 1);
}

float Random::range(float a, float b) { return a + (b - a) * value01(); }

int Random::range(int a, int b) {
  if (b <= a) return a;
  const uint64_t span = uint64_t(int64_t(b) - int64_t(a));
  // Keeps the product's high 32 bits: with span 10, a draw of 2^31 gives 5.
  return int(int64_t(a) + int64_t((uint64_t(nextU32()) * span) >> 32));
}

}  // namespace fw
