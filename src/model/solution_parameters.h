// SolutionParameters: the run settings of "SolutionParameters.dat" and the
// settings the program fixes itself.
#pragma once

#include <cstdint>

namespace tb {

namespace method {
inline constexpr std::int32_t post_processing = -1;
inline constexpr std::int32_t wilson_theta = 0;
inline constexpr std::int32_t newmark = 1;
inline constexpr std::int32_t explicit_two_step = 2;
inline constexpr std::int32_t runge_kutta = 4;
}  // namespace method

struct SolutionParameters {
  // The six records of the file, at the values that a record the file lacks
  // keeps (the reader starts from these).
  std::int32_t integration_method = 4;     // -1 post-processing, 0 Wilson, 1 Newmark, 2 explicit, 4 Runge-Kutta
  float time_step = 1.0E-4f;               // s
  std::int32_t output_step_interval = 10;  // results every N steps
  std::int32_t contact_option = 0;         // 1 spatial, 0 vertical only, -1 moving load; 2 or more: as 0, code 2 only
  // Record 5 ("Coordination_sys_bridge"), 0 or 1; 1: the input files give
  // the bridge's vertical axis as z (0: as y).
  std::int32_t bridge_vertical_is_z = 0;
  // Record 6 ("IsContact,StiContact and DamContact"), the track contact
  // spring of the wheels of contact code 0, against wheel-rail jump: 1 the
  // spring, 0 none (the linear contact spring, then Hertz contact once the
  // bridge moves under the wheels).
  std::int32_t track_contact_spring_on = 0;
  float track_contact_stiffness = 0.0f;  // N/m, per wheel
  float track_contact_damping = 0.0f;    // N s/m, per wheel

  // Fixed settings, which no record sets.
  float integration_parameter = 0.25f;
  std::int32_t max_iterations = 10;
  float iteration_tolerance = 0.01f;
};

}  // namespace tb
