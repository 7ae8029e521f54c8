/*
 * Manages the single block behind the particle streams: growing it, changing its number of
 * streams, and expanding a uniform stream into per-particle values. Growth and stream changes
 * share one reallocation that carries over live values only; emptying the store keeps the block.
 */
#include "platform/particles/particle_storage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fw {

namespace {
constexpr size_t kAlign = 64;
constexpr size_t kFloatsPerLine = kAlign / sizeof(float);
}  // namespace

// The block comes from the aligned operator new[], so it must be released with the same alignment.
void ParticleStorage::AlignedDelete::operator()(float* p) const {
  ::operator delete[](p, std::align_val_t(kAlign));
}

void ParticleStorage::reallocate(int capacity, int extra) {
  // Whole cache lines keep every stream's start aligned: a capacity of 100 gives a stride of 112
  // floats.
  size_t stride = (size_t(capacity) + kFloatsPerLine - 1) / kFloatsPerLine * kFloatsPerLine;
  size_t streams = size_t(kFixedStreams + extra);
  float* raw = static_cast<float*>(::operator new[](std::max<size_t>(1, stride * streams) * sizeof(float),
                                                    std::align_val_t(kAlign)));
  std::unique_ptr<float[], AlignedDelete> fresh(raw);
  int keep = std::min(count_, capacity);
  for (size_t s = 0; s < streams; ++s) {
    float* dst = raw + s * stride;
    bool uniform = s < size_t(kFixedStreams) && uniform_[s];
    // Extra streams survive only if their number is unchanged, as in reserve(); otherwise they
    // restart at zero.
    bool old = s < size_t(kFixedStreams) || (s < size_t(kFixedStreams + extra_) && extra == extra_);
    size_t copied = 0;
    if (old && !uniform && data_ && keep > 0) {
      copied = size_t(keep);
      std::memcpy(dst, data_.get() + s * stride_, copied * sizeof(float));
    }
    std::memset(dst + copied, 0, (stride - copied) * sizeof(float));  // padding lanes read by the vector loops
  }
  data_ = std::move(fresh);
  stride_ = stride;
  capacity_ = capacity;
  count_ = keep;
  extra_ = extra;
}

void ParticleStorage::materialize(int s) {
  float* p = stream(s);
  // When push() calls this, count_ already includes the new particle, whose slot is filled here
  // and then overwritten.
  for (int i = 0; i < count_; ++i) p[i] = uniformValue_[s];
  uniform_[s] = false;
}

void ParticleStorage::resetUniform() {
  for (int s = InvLifetime; s < kFixedStreams; ++s) uniform_[s] = true;
}

void ParticleStorage::clear() {
  // Needs the old count_, so it comes before the reset.
  if (count_ > 0) std::memset(stream(Age), 0, size_t(count_) * sizeof(float));
  count_ = 0;
  resetUniform();
}

void ParticleStorage::setExtraStreams(int n) {
  if (n == extra_) return;
  reallocate(capacity_, n);
}

void ParticleStorage::reserve(int n) {
  if (n <= capacity_) return;
  reallocate(n, extra_);
}

uint64_t ParticleStorage::hash(uint64_t h) const {
  auto mix = [&h](const void* p, size_t bytes) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(&count_, sizeof count_);
  for (int s = 0; s < streamCount(); ++s) {
    if (isUniform(s)) {
      // With no particles the value may be a leftover from dead ones, so it is not hashed.
      if (count_ > 0) mix(&uniformValue_[s], sizeof(float));
    } else {
      mix(stream(s), size_t(count_) * sizeof(float));
    }
  }
  return h;
}

}  // namespace fw
