#pragma once
// Structure-of-arrays particle state: one contiguous float stream per attribute, all streams in
// one 64-byte-aligned block, so that the per-frame loops walk plain float arrays the compiler
// can vectorise. Grows geometrically on demand (never per particle); deaths swap-remove.
//
// Start values (lifetime, size, rotation, colour, frame) are often the same for every particle
// of an emitter. Such a stream stays *uniform*: one value, no per-particle storage, nothing to
// read in the frame loops or move on a death. The first particle that differs turns it into a
// real stream (filled with the old value). Read them through get() or uniform()/stream().
// Streams are padded to a multiple of 16 floats, so the hot loops may read whole vectors past
// the last particle (those lanes hold zeros or values of particles that died, and an age of 0).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace fw {

class ParticleStorage {
 public:
  enum Stream : int {
    PosX, PosY, PosZ,     // simulation space (emitter frame when local, world when world)
    VelX, VelY, VelZ,     // units per second, simulation space
    Age,                  // normalised age: 0 at birth, dies at >= 1
    InvLifetime,          // 1 / lifetime in seconds
    Size,                 // start size × multiplier (× inherited size)
    Rotation,             // degrees
    ColorR, ColorG, ColorB, ColorA,  // start colour, linear
    Frame,                // texture-sheet start frame as a fraction of the sheet
    kFixedStreams
  };

  ParticleStorage() = default;
  ParticleStorage(const ParticleStorage&) = delete;
  ParticleStorage& operator=(const ParticleStorage&) = delete;
  ParticleStorage(ParticleStorage&& o) noexcept { *this = std::move(o); }
  ParticleStorage& operator=(ParticleStorage&& o) noexcept {
    data_ = std::move(o.data_);
    stride_ = std::exchange(o.stride_, 0);
    count_ = std::exchange(o.count_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
    extra_ = std::exchange(o.extra_, 0);
    std::memcpy(uniform_, o.uniform_, sizeof uniform_);
    std::memcpy(uniformValue_, o.uniformValue_, sizeof uniformValue_);
    return *this;
  }

  int size() const { return count_; }
  int capacity() const { return capacity_; }
  int streamCount() const { return kFixedStreams + extra_; }

  // Extra per-particle streams after the fixed ones (a birth sub-emitter's fractional emission).
  // Changing the number keeps the fixed streams and zeroes the extra ones.
  void setExtraStreams(int n);
  int extraStreams() const { return extra_; }

  float* stream(int s) { return data_.get() + size_t(s) * stride_; }
  const float* stream(int s) const { return data_.get() + size_t(s) * stride_; }

  static constexpr bool canBeUniform(int s) { return s >= InvLifetime && s < kFixedStreams; }
  bool isUniform(int s) const { return canBeUniform(s) && uniform_[s]; }
  float uniformValue(int s) const { return uniformValue_[s]; }
  // Value of particle i in any stream.
  float get(int s, int i) const { return isUniform(s) ? uniformValue_[s] : stream(s)[i]; }
  // Writes particle i of a start-value stream, keeping it uniform while that holds.
  void set(int s, int i, float v) {
    if (uniform_[s]) {
      if (count_ == 1 || sameBits(v, uniformValue_[s])) {
        uniformValue_[s] = v;
        return;
      }
      materialize(s);
    }
    stream(s)[i] = v;
  }

  // Adds one particle at the end (capacity must allow it) with its values, one per fixed
  // stream, the start values kept uniform while that holds (as set() does); the extra streams
  // start at 0. One pass down the streams.
  void push(const float (&v)[kFixedStreams]) {
    const int i = count_++;
    float* p = data_.get() + i;
    const size_t stride = stride_;
#pragma GCC unroll 8
    for (int s = 0; s < InvLifetime; ++s) p[size_t(s) * stride] = v[s];
#pragma GCC unroll 8
    for (int s = InvLifetime; s < kFixedStreams; ++s) {
      if (uniform_[s]) {
        if (count_ == 1 || sameBits(v[s], uniformValue_[s])) {
          uniformValue_[s] = v[s];
          continue;
        }
        materialize(s);
      }
      p[size_t(s) * stride] = v[s];
    }
    for (int s = 0; s < extra_; ++s) p[size_t(kFixedStreams + s) * stride] = 0.0f;
  }

  // Makes room for at least n particles, keeping the live ones.
  void reserve(int n);
  // Adds one particle at the end (capacity must allow it) and returns its index; its values
  // are for the caller to write, the extra streams start at 0.
  int push() {
    int i = count_++;
    for (int s = kFixedStreams; s < kFixedStreams + extra_; ++s) stream(s)[i] = 0.0f;
    return i;
  }
  // Removes particle i by moving the last one into its place.
  void swapRemove(int i) {
    int last = --count_;
    if (i != last) {
      float* base = data_.get();
      const size_t stride = stride_;
      // Position, velocity and age are never uniform.
#pragma GCC unroll 8
      for (int s = 0; s < InvLifetime; ++s, base += stride) base[i] = base[last];
#pragma GCC unroll 8
      for (int s = InvLifetime; s < kFixedStreams; ++s, base += stride)
        if (!uniform_[s]) base[i] = base[last];
      for (int s = 0; s < extra_; ++s, base += stride) base[i] = base[last];
    }
    stream(Age)[last] = 0.0f;  // lanes past size() never hold an age >= 1 (table indices)
    if (count_ == 0) resetUniform();
  }
  void clear();

  // FNV-1a over the live values of every stream (determinism tests).
  uint64_t hash(uint64_t h = 1469598103934665603ull) const;

 private:
  struct AlignedDelete {
    void operator()(float* p) const;
  };
  void reallocate(int capacity, int extra);
  void materialize(int s);
  void resetUniform();
  static bool sameBits(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y;
  }

  std::unique_ptr<float[], AlignedDelete> data_;
  size_t stride_ = 0;  // floats between streams: capacity rounded up to a cache line
  int count_ = 0;
  int capacity_ = 0;
  int extra_ = 0;
  bool uniform_[kFixedStreams] = {false, false, false, false, false, false, false,
                                  true, true, true, true, true, true, true, true};
  float uniformValue_[kFixedStreams] = {};
};

}  // namespace fw
