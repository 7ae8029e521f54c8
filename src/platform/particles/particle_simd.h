#pragma once
// Four-float vectors for the particle hot loops, written with GCC/Clang vector extensions so the
// same source compiles to SSE on x86-64, NEON on ARM64 (phones) and WASM SIMD in the browser,
// without intrinsics. Other compilers (or FW_PARTICLES_SCALAR) get a plain-array fallback with
// the same interface.
//
// Half floats: halfBits rounds like floatToHalf (platform/core/half_float.h), with ARM64's own
// conversion there and integer steps elsewhere; x86 processors with F16C (every x86-64 phone
// and desktop since 2013, but not the baseline the program is built for) have halfBitsF16c,
// which only a function built for F16C may call, after hasF16c().
#include <cstdint>
#include <cstring>

#include "platform/core/half_float.h"

#if defined(__SSE__) && !defined(FW_PARTICLES_SCALAR)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__) && !defined(FW_PARTICLES_SCALAR)
#include <emmintrin.h>
#endif
#if (defined(__GNUC__) || defined(__clang__)) && !defined(FW_PARTICLES_SCALAR) && defined(__x86_64__)
#define FW_SIMD_F16C 1
#include <immintrin.h>
#endif
#if (defined(__GNUC__) || defined(__clang__)) && !defined(FW_PARTICLES_SCALAR) && defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace fw::simd {

#if (defined(__GNUC__) || defined(__clang__)) && !defined(FW_PARTICLES_SCALAR)

typedef float v4 __attribute__((vector_size(16)));
typedef int v4i __attribute__((vector_size(16)));
typedef uint32_t v4u __attribute__((vector_size(16)));

inline v4 splat(float x) { return v4{x, x, x, x}; }
inline v4 load(const float* p) {
  v4 v;
  std::memcpy(&v, p, sizeof v);  // unaligned-safe; one vector load
  return v;
}
inline void store(float* p, v4 v) { std::memcpy(p, &v, sizeof v); }
// A store that goes around the caches (p 16-byte aligned), for output written once, larger
// than the cache, and read only later: no cache line is read first, and nothing else is
// evicted for it. streamFence() orders such stores before later ones.
inline void streamStore(float* p, v4 v) {
#if defined(__SSE__)
  _mm_stream_ps(p, v);
#else
  store(p, v);
#endif
}
inline void streamFence() {
#if defined(__SSE__)
  _mm_sfence();
#endif
}
inline float lane(v4 v, int i) { return v[i]; }
inline v4 vmin(v4 a, v4 b) { return a < b ? a : b; }
inline v4 vmax(v4 a, v4 b) { return a > b ? a : b; }
inline v4i truncate(v4 v) { return __builtin_convertvector(v, v4i); }
inline v4 toFloat(v4i v) { return __builtin_convertvector(v, v4); }
inline int lanei(v4i v, int i) { return v[i]; }
// Bit k set where lane k of a >= b (false for NaN, as the scalar comparison).
inline unsigned greaterEqualBits(v4 a, v4 b) {
#if defined(__SSE__)
  return unsigned(_mm_movemask_ps(__m128(a >= b)));
#else
  const v4i m = (a >= b) & v4i{1, 2, 4, 8};
  return unsigned(m[0] | m[1] | m[2] | m[3]);
#endif
}

// Double lanes, for sums the scalar code does in double precision: lanes 0, 1 (low) or 2, 3
// (high) of a v4 widened exactly, and two such pairs rounded back into one v4.
#define FW_SIMD_DOUBLES 1
typedef double v2d __attribute__((vector_size(16)));
typedef int64_t v2l __attribute__((vector_size(16)));
typedef float v2f __attribute__((vector_size(8)));
typedef int32_t v2i __attribute__((vector_size(8)));
inline v2d splatd(double x) { return v2d{x, x}; }
#if defined(__SSE2__)
inline v2d lowDoubles(v4 v) { return v2d(_mm_cvtps_pd(__m128(v))); }
inline v2d highDoubles(v4 v) { return v2d(_mm_cvtps_pd(_mm_movehl_ps(__m128(v), __m128(v)))); }
inline v4 toFloats(v2d lo, v2d hi) { return v4(_mm_movelh_ps(_mm_cvtpd_ps(__m128d(lo)), _mm_cvtpd_ps(__m128d(hi)))); }
// Two double-lane masks (all ones where true) as one four-lane mask.
inline v4i joinMasks(v2l lo, v2l hi) { return v4i(_mm_shuffle_ps(__m128(lo), __m128(hi), _MM_SHUFFLE(2, 0, 2, 0))); }
#else
inline v2d lowDoubles(v4 v) { return __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1), v2d); }
inline v2d highDoubles(v4 v) { return __builtin_convertvector(__builtin_shufflevector(v, v, 2, 3), v2d); }
inline v4 toFloats(v2d lo, v2d hi) {
  return __builtin_shufflevector(__builtin_convertvector(lo, v2f), __builtin_convertvector(hi, v2f), 0, 1, 2, 3);
}
inline v4i joinMasks(v2l lo, v2l hi) {
  return __builtin_shufflevector(__builtin_convertvector(lo, v2i), __builtin_convertvector(hi, v2i), 0, 1, 2, 3);
}
#endif
// Bit k set where lane k of a mask is true.
inline unsigned maskBits(v4i m) {
#if defined(__SSE__)
  return unsigned(_mm_movemask_ps(__m128(m)));
#else
  const v4i b = m & v4i{1, 2, 4, 8};
  return unsigned(b[0] | b[1] | b[2] | b[3]);
#endif
}

// Rows become columns: in a = (a0 a1 a2 a3) ... out r0 = (a0 b0 c0 d0), r1 = (a1 b1 c1 d1) ...
inline void transpose(v4 a, v4 b, v4 c, v4 d, v4& r0, v4& r1, v4& r2, v4& r3) {
  v4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  v4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  v4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  v4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  r0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}


// Lanes as bits and back.
inline v4u bitsOf(v4 v) { return (v4u)v; }
inline v4 floatsOf(v4u v) { return (v4)v; }
inline v4 vfloor(v4 v) {
  const v4 t = toFloat(truncate(v));
  return t + toFloat(t > v);  // a true comparison is -1
}
inline v4u toUnsigned(v4 v) { return (v4u)truncate(v); }

// Each lane's half float in its low 16 bits, the high bits 0.
inline v4u halfBits(v4 f) {
#if defined(__aarch64__)
  return (v4u)vmovl_u16(vreinterpret_u16_f16(vcvt_f16_f32((float32x4_t)f)));
#else
  // The steps of floatToHalf, each lane through all three ways and the right one kept.
  const v4u u = bitsOf(f);
  const v4u sign = (u >> 16) & 0x8000u;
  const v4u a = u & 0x7fffffffu;
  const v4u normal = (a - (112u << 23) + 0xfffu + ((a >> 13) & 1u)) >> 13;
  const v4u small = bitsOf(floatsOf(a) + splat(0.5f)) - 0x3f000000u;
  const v4u special = a > 0x7f800000u ? (0x7e00u | ((a >> 13) & 0x3ffu)) : v4u{0x7c00u, 0x7c00u, 0x7c00u, 0x7c00u};
  v4u h = a < (113u << 23) ? small : normal;
  h = a >= (143u << 23) ? special : h;
  return h | sign;
#endif
}
// lo's half floats in the low 16 bits of each lane, hi's in the high 16.
inline v4u halfPair(v4 lo, v4 hi) { return halfBits(lo) | halfBits(hi) << 16; }

// Lane moves: (a0 b0 a1 b1), (a2 b2 a3 b3), (a0 a1 b0 b1), (a2 a3 b2 b3).
inline v4u interleaveLow(v4u a, v4u b) { return __builtin_shufflevector(a, b, 0, 4, 1, 5); }
inline v4u interleaveHigh(v4u a, v4u b) { return __builtin_shufflevector(a, b, 2, 6, 3, 7); }
inline v4u lowHalves(v4u a, v4u b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5); }
inline v4u highHalves(v4u a, v4u b) { return __builtin_shufflevector(a, b, 2, 3, 6, 7); }
// Eight bytes from each of two places, as one vector (in registers: through memory, the two
// halves would wait for their stores to land before the vector could be read).
inline v4u loadPairs(const void* lo, const void* hi) {
  typedef uint64_t v2u64 __attribute__((vector_size(16)));
  uint64_t a, b;
  std::memcpy(&a, lo, sizeof a);
  std::memcpy(&b, hi, sizeof b);
  return (v4u)v2u64{a, b};
}

#if FW_SIMD_F16C
inline bool hasF16c() { return __builtin_cpu_supports("f16c"); }
__attribute__((target("f16c"))) inline v4u halfBitsF16c(v4 f) {
  return (v4u)_mm_unpacklo_epi16(_mm_cvtps_ph(__m128(f), _MM_FROUND_TO_NEAREST_INT), _mm_setzero_si128());
}
__attribute__((target("f16c"))) inline v4u halfPairF16c(v4 lo, v4 hi) {
  return (v4u)_mm_unpacklo_epi16(_mm_cvtps_ph(__m128(lo), _MM_FROUND_TO_NEAREST_INT),
                                 _mm_cvtps_ph(__m128(hi), _MM_FROUND_TO_NEAREST_INT));
}
#endif

#else

struct v4 {
  float x[4];
  float& operator[](int i) { return x[i]; }
  float operator[](int i) const { return x[i]; }
};
struct v4i {
  int x[4];
};
#define FW_V4_OP(op)                                                      \
  inline v4 operator op(v4 a, v4 b) {                                     \
    return v4{{a.x[0] op b.x[0], a.x[1] op b.x[1], a.x[2] op b.x[2], a.x[3] op b.x[3]}}; \
  }                                                                       \
  inline v4& operator op##=(v4& a, v4 b) { return a = a op b; }
FW_V4_OP(+)
FW_V4_OP(-)
FW_V4_OP(*)
#undef FW_V4_OP
inline v4 splat(float x) { return v4{{x, x, x, x}}; }
inline v4 load(const float* p) {
  v4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store(float* p, v4 v) { std::memcpy(p, &v, sizeof v); }
inline void streamStore(float* p, v4 v) { store(p, v); }
inline void streamFence() {}
inline float lane(v4 v, int i) { return v.x[i]; }
inline v4 vmin(v4 a, v4 b) {
  for (int i = 0; i < 4; ++i) a.x[i] = a.x[i] < b.x[i] ? a.x[i] : b.x[i];
  return a;
}
inline v4 vmax(v4 a, v4 b) {
  for (int i = 0; i < 4; ++i) a.x[i] = a.x[i] > b.x[i] ? a.x[i] : b.x[i];
  return a;
}
inline v4i truncate(v4 v) { return v4i{{int(v.x[0]), int(v.x[1]), int(v.x[2]), int(v.x[3])}}; }
inline v4 toFloat(v4i v) { return v4{{float(v.x[0]), float(v.x[1]), float(v.x[2]), float(v.x[3])}}; }
inline int lanei(v4i v, int i) { return v.x[i]; }
inline unsigned greaterEqualBits(v4 a, v4 b) {
  unsigned m = 0;
  for (int i = 0; i < 4; ++i) m |= a.x[i] >= b.x[i] ? 1u << i : 0u;
  return m;
}
inline void transpose(v4 a, v4 b, v4 c, v4 d, v4& r0, v4& r1, v4& r2, v4& r3) {
  r0 = v4{{a.x[0], b.x[0], c.x[0], d.x[0]}};
  r1 = v4{{a.x[1], b.x[1], c.x[1], d.x[1]}};
  r2 = v4{{a.x[2], b.x[2], c.x[2], d.x[2]}};
  r3 = v4{{a.x[3], b.x[3], c.x[3], d.x[3]}};
}


struct v4u {
  uint32_t x[4];
  uint32_t operator[](int i) const { return x[i]; }
};
#define FW_V4U_OP(op)                                                                        \
  inline v4u operator op(v4u a, v4u b) {                                                     \
    return v4u{{a.x[0] op b.x[0], a.x[1] op b.x[1], a.x[2] op b.x[2], a.x[3] op b.x[3]}}; \
  }                                                                                          \
  inline v4u operator op(v4u a, uint32_t b) { return a op v4u{{b, b, b, b}}; }
FW_V4U_OP(|)
FW_V4U_OP(&)
FW_V4U_OP(<<)
#undef FW_V4U_OP
inline v4u bitsOf(v4 v) {
  v4u u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
inline v4 floatsOf(v4u u) {
  v4 v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}
inline v4 vfloor(v4 v) {
  for (float& f : v.x) f = float(int(f)) > f ? float(int(f)) - 1.0f : float(int(f));
  return v;
}
inline v4u toUnsigned(v4 v) { return v4u{{uint32_t(int(v.x[0])), uint32_t(int(v.x[1])), uint32_t(int(v.x[2])), uint32_t(int(v.x[3]))}}; }
inline v4u halfBits(v4 f) {
  return v4u{{floatToHalf(f.x[0]), floatToHalf(f.x[1]), floatToHalf(f.x[2]), floatToHalf(f.x[3])}};
}
inline v4u halfPair(v4 lo, v4 hi) { return halfBits(lo) | halfBits(hi) << 16u; }
inline v4u interleaveLow(v4u a, v4u b) { return v4u{{a.x[0], b.x[0], a.x[1], b.x[1]}}; }
inline v4u interleaveHigh(v4u a, v4u b) { return v4u{{a.x[2], b.x[2], a.x[3], b.x[3]}}; }
inline v4u lowHalves(v4u a, v4u b) { return v4u{{a.x[0], a.x[1], b.x[0], b.x[1]}}; }
inline v4u highHalves(v4u a, v4u b) { return v4u{{a.x[2], a.x[3], b.x[2], b.x[3]}}; }
inline v4u loadPairs(const void* lo, const void* hi) {
  v4u v;
  std::memcpy(&v.x[0], lo, 8);
  std::memcpy(&v.x[2], hi, 8);
  return v;
}

#endif

}  // namespace fw::simd
