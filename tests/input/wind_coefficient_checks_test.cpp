/*
 * Checks that warn_of_implausible_mean_wind reports a row-1 value lying outside the range of real
 * wind with one console line each, and stays silent for values exactly at the bounds. Each case
 * swaps the first line of the base file for its own row, reads the field parameters, runs the
 * check as a separate step, and compares the whole console text.
 */
#include "input/wind_coefficient_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/wind_coefficients.h"
#include "input/wind_input_fixture.h"
#include "test_support.h"

namespace tb {
namespace {

using test::base_lines;
using test::join;

TEST(WindCoefficientChecks, AMeanWindThatNoWindHasWarns) {
  // A direction beyond a full turn, an air density outside 0.5 to 2 kg/m3, a
  // mean wind speed beyond the 50 m/s of any wind in which trains run: one
  // line each, saying what the value probably is; the values at the bounds
  // pass.
  const std::string head = " Warning: Wind_Coefficients.dat (row 1, air density, mean wind speed and direction): ";
  // Every warning ends with this tail, because an implausible value is only reported and the
  // reading keeps it.
  const std::string goes_on = "; the run goes on with it.\n";
  // Each case pairs a row 1 with the exact expected console text, and an empty text means no
  // warning. Each warning line names the unit the value was probably given in, converted: 72 read
  // as km/h is 72 / 3.6 = 20 m/s, and 30 read as degrees is 30 * pi / 180 = 0.5236 rad.
  const struct {
    const char* row1;
    std::string console;
  } cases[] = {
      {"1.225 25 30", head + "wind direction 30 rad, beyond the 2 pi (6.283 rad) of a full turn: probably degrees "
                             "(0.5236 rad); the direction is an angle in radians" + goes_on},
      {"1.225 25 -90", head + "wind direction -90 rad, beyond the 2 pi (6.283 rad) of a full turn: probably degrees "
                              "(-1.571 rad); the direction is an angle in radians" + goes_on},
      {"1225 25 0", head + "air density 1225 kg/m3, outside the 0.5 to 2 kg/m3 of air: probably g/m3 (1.225 kg/m3)" +
                        goes_on},
      {"0.001225 25 0", head + "air density 0.001225 kg/m3, outside the 0.5 to 2 kg/m3 of air: probably g/cm3 or "
                               "t/m3 (1.225 kg/m3)" + goes_on},
      {"12.25 25 0", head + "air density 12.25 kg/m3, outside the 0.5 to 2 kg/m3 of air: probably not kg/m3; air at sea level has "
                         "1.225 kg/m3" + goes_on},
      {"1.225 72 0.5236", head + "mean wind speed 72 m/s, beyond the 50 m/s of any wind in which trains run (lines "
                                 "close at about 30 m/s): probably km/h (20 m/s); the mean wind speed is in m/s" +
                              goes_on},
      {"1.225 250 0", head + "mean wind speed 250 m/s, beyond the 50 m/s of any wind in which trains run (lines "
                             "close at about 30 m/s): probably not m/s; the mean wind speed is in m/s" + goes_on},
      {"2 50 -6.2831855", ""},
      {"0.5 20 6.2831855", ""},
  };
  // Each case starts from fresh base lines, so only row 1 differs from a valid file.
  for (const auto& c : cases) {
    std::vector<std::string> lines = base_lines();
    lines[0] = c.row1;
    test::WindInput in(join(lines));
    // All these values must read without error, since they are warnings and not stops; the ASSERT
    // ends the test if a row fails to read, because the check needs the read parameters.
    ASSERT_TRUE(read_wind_field_parameters(*in.t, in.t->control.unit_wind_coefficients)) << c.row1;
    warn_of_implausible_mean_wind(*in.t);
    EXPECT_EQ(in.t.console(), c.console) << c.row1;
  }
}

}  // namespace
}  // namespace tb
