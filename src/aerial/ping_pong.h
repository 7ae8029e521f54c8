#pragma once
#include <cmath>

namespace fw {

// A triangle wave of the running time: climbs from 0 to `length` and back, one period every
// 2 × `length` seconds. Wobbling shells and rockets read it, so they all swing in step.
inline float pingPong(double t, float length) {
  const double period = 2.0 * double(length);
  double r = std::fmod(t, period);
  if (r < 0.0) r += period;
  return float(double(length) - std::abs(r - double(length)));
}

}  // namespace fw
