#include "platform/math_constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace tb {
namespace {

// The results are those of these bit patterns: two_pi is the float of the
// decimal 6.283185, not the float nearest to 2*pi, and its square is the
// float of the decimal 39.478413.
TEST(MathConstants, TwoPiAndItsSquareHoldTheirBitPatterns) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(two_pi), 0x40C90FDAu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(two_pi_squared), 0x421DE9E5u);
  EXPECT_EQ(two_pi_squared, 39.478413f);
}

}  // namespace
}  // namespace tb
