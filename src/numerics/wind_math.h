// Small single-precision helpers of the wind loading.
#pragma once

#include <cstdint>

namespace tb {

// x^n for n >= 0 by repeated squaring in single precision (x^0 = 1, also for
// x = 0).
inline float integer_power(float x, std::int32_t n) {
  std::uint32_t m = static_cast<std::uint32_t>(n);
  float y = (m % 2u) != 0u ? x : 1.0f;
  while ((m >>= 1u) != 0u) {
    x = x * x;
    if ((m % 2u) != 0u) y = y * x;
  }
  return y;
}

// Bilinear interpolation in a cell of four samples: v00 at the cell's lower
// corner, v10 one step on along the first axis, v01 one step on along the
// second, v11 both; tau and xi in [0, 1] are the fractions of the steps along
// the two axes. At a corner the weights are 1, 0, 0, 0 exactly, so the
// corner's sample comes back unchanged; along an edge the value depends only
// on that edge's two samples, so neighbouring cells meet continuously.
inline float bilinear_interpolate(float tau, float xi, float v00, float v10, float v01, float v11) {
  const float t0 = 1.0f - tau;
  const float x0 = 1.0f - xi;
  return x0 * (t0 * v00 + tau * v10) + xi * (t0 * v01 + tau * v11);
}

}  // namespace tb
