// The constant 2*pi of every conversion from Hz to rad/s and of the random
// phases, in single precision.
#pragma once

namespace tb {

// The single-precision value of the decimal 6.283185 (0x40C90FDA), one unit
// below the float nearest to 2*pi (0x40C90FDB); the results are those of
// this value, not of the nearer float.
inline constexpr float two_pi = 6.283185f;

// (2*pi)^2 as the float product two_pi * two_pi (0x421DE9E5, the float of the
// decimal 39.478413), for omega^2 = (2*pi)^2 f^2.
inline constexpr float two_pi_squared = two_pi * two_pi;

}  // namespace tb
