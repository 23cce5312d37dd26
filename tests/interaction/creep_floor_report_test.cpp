#include "interaction/creep_floor_report.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

// The advice keeps a tenth in hand and cuts to two figures, so that the time
// step it names lies below the one that would just reach the floor.
TEST(CreepFloorReport, TheAdvisedTimeStepLiesBelowTheOneThatReachesTheFloor) {
  const struct {
    double time_step, ratio;
    const char* text;
  } cases[] = {{2.0E-4, 1.3, "1.3E-4"},  // 0.9 * 2E-4 / 1.3 = 1.385E-4
               {1.0E-3, 1.5, "6.0E-4"},  // exactly two figures
               {2.0E-4, 10.0, "1.8E-5"},
               {5.0E-3, 1.01, "4.4E-3"},
               {2.0E-4, 1.0, "0"},  // not below the floor
               {2.0E-4, 0.5, "0"}};
  for (const auto& c : cases) {
    const double advised = time_step_that_follows(c.time_step, c.ratio);
    EXPECT_EQ(time_step_text(advised), c.text) << c.time_step << " " << c.ratio;
    if (c.ratio > 1.0) {
      EXPECT_LT(advised * c.ratio, c.time_step);
    }
  }
  EXPECT_EQ(time_step_text(2.0E-4), "2.0E-4");
  EXPECT_EQ(time_step_text(9.99E-5), "1.0E-4");
  EXPECT_EQ(time_step_text(0.01), "1.0E-2");
}

}  // namespace
}  // namespace tb
