#pragma once
// Four-float vectors for the particle hot loops, written with GCC/Clang vector extensions so the
// same source compiles to SSE on x86-64, NEON on ARM64 (phones) and WASM SIMD in the browser,
// without intrinsics. Other compilers (or FW_PARTICLES_SCALAR) get a plain-array fallback with
// the same interface.
#include <cstring>

#if defined(__SSE__) && !defined(FW_PARTICLES_SCALAR)
#include <xmmintrin.h>
#endif

namespace fw::simd {

#if (defined(__GNUC__) || defined(__clang__)) && !defined(FW_PARTICLES_SCALAR)

typedef float v4 __attribute__((vector_size(16)));
typedef int v4i __attribute__((vector_size(16)));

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

#endif

}  // namespace fw::simd
