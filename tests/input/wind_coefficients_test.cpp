/*
 * Tests how Wind_Coefficients.dat is read into RunContext::wind: read_wind_field_parameters reads
 * the leading rows, and read_wind_coefficient_tables reads the coefficient sets, vehicle stations
 * and node groups. The test fixture writes the text into a file and opens it on the control's wind
 * unit. Each test starts from the valid base_lines and then either reads them whole, cuts them
 * short, removes the file or replaces one line. A valid file is checked value by value. A missing
 * file leaves the wind off, and a file that ends before the stations gives no stations or groups.
 * Each bad value stops the run with code 1 and a message naming the row and the rule broken.
 */
#include "input/wind_coefficients.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/wind_input_fixture.h"
#include "test_support.h"

namespace tb {
namespace {

using test::base_lines;
using test::join;

// The file read in its two steps, without the field generated between them.
struct WindInput : test::WindInput {
  using test::WindInput::WindInput;
  // Keeps the production order of the two steps: the tables are read only when the parameter step
  // returns true.
  void read() {
    // Both steps read from this same unit; the missing-file test closes and reopens it under the
    // same number.
    const std::int32_t unit = t->control.unit_wind_coefficients;
    if (read_wind_field_parameters(*t, unit)) read_wind_coefficient_tables(*t, unit);
  }
};

TEST(WindCoefficientsFile, ReadsEveryRow) {
  WindInput in(join(base_lines()));
  in.read();
  RunContext& c = *in.t;
  EXPECT_EQ(in.t.console(), "");
  // Once both steps are done, the unit is no longer open.
  EXPECT_FALSE(c.units.is_open(c.control.unit_wind_coefficients));
  const WindParameters& w = c.wind;
  EXPECT_EQ(w.wind_on, 1);
  EXPECT_EQ(w.air_density, 1.225f);
  EXPECT_EQ(w.mean_wind_speed, 25.0f);
  // The start of the wind field is row 2, the line after the mean wind.
  EXPECT_EQ(w.wind_field_start, 10.0f);
  EXPECT_EQ(w.turbulence_option, 1);
  // The point count 4 and the cut-off frequency 2 are the fourth and sixth values of row 4 in the
  // base file, as the error cases that change those positions show.
  EXPECT_EQ(w.wind_point_count, 4);
  EXPECT_EQ(w.cutoff_frequency, 2.0f);
  EXPECT_EQ(w.smoothing_time, 1.0f);

  // Coefficient sets are numbered from 1; set 1's dimensions are 3 and 4, and set 2's third
  // dimension is 8.
  ASSERT_EQ(w.coefficient_set_count, 2);
  EXPECT_EQ(w.set_depth(1), 3.0f);
  EXPECT_EQ(w.set_width(1), 4.0f);
  EXPECT_EQ(w.set_third_dimension(2), 8.0f);
  // Term counts of set 1's six polynomials. coef_polys takes set, term, polynomial, so set 2's
  // single term of polynomial p is 0.5 + p; for p = 3 that is 3.5.
  const int counts1[] = {2, 1, 3, 0, 0, 1};
  for (int p = 1; p <= 6; ++p) {
    EXPECT_EQ(w.coef_poly_counts(1, p), counts1[p - 1]) << p;
    EXPECT_EQ(w.coef_poly_counts(2, p), 1) << p;
    EXPECT_EQ(w.coef_polys(2, 1, p), 0.5f + static_cast<float>(p)) << p;
  }
  // Set 1's second term of polynomial 1, within its count of 2.
  EXPECT_EQ(w.coef_polys(1, 2, 1), 0.1f);
  EXPECT_EQ(w.coef_polys(1, 3, 3), 0.03f);
  // Polynomial 5 of set 1 has a term count of 0, so no value is read into its first term and it
  // stays 0.
  EXPECT_EQ(w.coef_polys(1, 1, 5), 0.0f);
  EXPECT_EQ(w.coef_polys(1, 1, 6), 9.0f);

  // vehicle_station_sets takes train, vehicle, station and holds the coefficient set used there;
  // station 3 sits at position 200.
  ASSERT_EQ(w.vehicle_station_count, 3);
  EXPECT_EQ(w.vehicle_station_positions(3), 200.0f);
  EXPECT_EQ(w.vehicle_station_sets(1, 1, 2), 2);
  EXPECT_EQ(w.vehicle_station_sets(1, 3, 3), 2);
  EXPECT_EQ(w.vehicle_station_sets(2, 1, 1), 2);
  // Beyond the two vehicles of train 2's fleet nothing is read.
  EXPECT_EQ(w.vehicle_station_sets(2, 3, 1), 0);

  // The largest group size of 4 also bounds each group's node count, as the error case with 5
  // nodes shows.
  ASSERT_EQ(w.wind_group_count, 2);
  EXPECT_EQ(w.wind_group_max_nodes, 4);
  // Group 2 uses coefficient set 2, which is at most row 5's set count.
  EXPECT_EQ(w.wind_group_set(2), 2);
}

// A file that is absent when read is not an error: no message, and the wind stays off.
TEST(WindCoefficientsFile, AFileThatIsNotThereHasNoWind) {
  WindInput in("");
  RunContext& c = *in.t;
  // The fixture has already opened a file on the unit, so the unit is closed, the file deleted,
  // and the unit reopened in OpenMode::old on the now missing name.
  c.units.close(c.control.unit_wind_coefficients);
  std::filesystem::remove(in.t.dir / "Wind_Coefficients.dat");
  c.units.open(c.control.unit_wind_coefficients, "Wind_Coefficients.dat", OpenMode::old, UnitForm::text);
  in.read();
  EXPECT_EQ(in.t.console(), "");
  EXPECT_EQ(c.wind.wind_on, 0);
  // Neither the open nor the reading creates the file.
  EXPECT_FALSE(std::filesystem::exists(in.t.dir / "Wind_Coefficients.dat"));
}

TEST(WindCoefficientsFile, AFileEndingBeforeTheStationsHasNoStationsOrGroups) {
  WindInput in(join(base_lines(), 31));
  in.read();
  const WindParameters& w = in.t->wind;
  EXPECT_EQ(in.t.console(), "");
  EXPECT_EQ(w.wind_on, 1);
  ASSERT_EQ(w.coefficient_set_count, 2);
  // Missing stations and groups at the end give counts of 0 without any message.
  EXPECT_EQ(w.vehicle_station_count, 0);
  EXPECT_EQ(w.wind_group_count, 0);
}

TEST(WindCoefficientsFile, ARecordThatTheWindNeedsStopsWhenMissingOrNotANumber) {
  // Once the wind is on, the rows up to the coefficient sets are needed; the
  // stations and the node groups may be missing at the end of the file, but
  // a value that does not read as a number is an error wherever it stands.
  const std::string file = "Wind_Coefficients.dat";
  // Each case gives the whole file content and the detail part of the single data-error line
  // expected.
  const struct {
    const char* what;
    std::string content;
    std::string detail;
  } cases[] = {
      {"a first row that is no number", "x\n",
       file + " line 1 (row 1, air density, mean wind speed and direction): bad value \"x\", not a number"},
      {"a direction that is no number", "1.225 25 x\n",
       file + " line 1 (row 1, air density, mean wind speed and direction): bad value \"x\", not a number"},
      {"the file ends after the set count", join(base_lines(), 5),
       file + " (coefficient set 1 of 2, dimensions; count on line 5): the file ends after line 5 before this record "
              "is complete"},
      {"the file ends after the mean wind", join(base_lines(), 1),
       file + " (row 2, start of the wind field): the file ends after line 1 before this record is complete"},
      {"a letter in the field parameters",
       [] {
         std::vector<std::string> lines = base_lines();
         lines[3] = "0.05 0 2O 4 40 2 0 10 5 1";
         return join(lines);
       }(),
       file + " line 4 (row 4, field parameters): bad value \"2O\", not a number"},
      {"a station count that is no number",
       [] {
         std::vector<std::string> lines = base_lines();
         lines[31] = "one";
         return join(lines);
       }(),
       file + " line 32 (row 9, number of vehicle stations): bad value \"one\", not a number"},
      {"a group count that is no number",
       [] {
         std::vector<std::string> lines = base_lines();
         lines[38] = "2 x";
         return join(lines);
       }(),
       file + " line 39 (row 12, number of node groups and largest group): bad value \"x\", not a number"},
  };
  for (const auto& c : cases) {
    WindInput in(c.content);
    // expect_stop runs the reading and returns the stop code, which must be 1 for a data error.
    EXPECT_EQ(test::expect_stop([&] { in.read(); }), 1) << c.what;
    // data_error_line builds the expected text from the file path, with a leading backslash, and
    // the case's detail.
    EXPECT_EQ(in.t.console(), test::data_error_line("\\Wind_Coefficients.dat", c.detail)) << c.what;
  }
}

TEST(WindCoefficientsFile, BadInputStopsWithItsMessage) {
  const std::string data = "data";
  // The reader's own message for the vehicle station set case, compared byte for byte and followed
  // by the pause text.
  const std::string vehicle_sets =
      " \xB4\xED\xCE\xF3\xA3\xBAWind_Coefficients.dat\xD2\xFD\xD3\xC3\xB5\xC4\xB3\xB5\xC1\xBE\xC8\xFD\xB7\xD6\xC1\xA6"
      "\xCF\xB5\xCA\xFD\xB3\xAC\xB3\xF6\xB6\xA8\xD2\xE5\xB7\xB6\xCE\xA7!\n";
  const std::string bridge_sets =
      " \xB4\xED\xCE\xF3\xA3\xBAWind_Coefficients.dat\xD2\xFD\xD3\xC3\xB5\xC4\xC7\xC5\xC1\xBA\xC8\xFD\xB7\xD6\xC1\xA6"
      "\xCF\xB5\xCA\xFD\xB3\xAC\xB3\xF6\xB6\xA8\xD2\xE5\xB7\xB6\xCE\xA7!\n";
  const struct {
    const char* what;
    std::size_t line;
    const char* content;
    const std::string& expected;  // "data" or the reader's own message
    std::string detail;           // the line after the data-error line or the message
  } cases[] = {
      {"turbulence option 2", 2, "2", data,
       "Wind_Coefficients.dat (row 3, turbulence option): bad value 2, must be 1 (turbulence) or 0 (the mean wind "
       "only)"},
      {"roughness length 0", 3, "0 0 20 4 40 2 0 10 5 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value roughness length 0, must be above 0"},
      {"cut-off frequency 0", 3, "0.05 0 20 4 40 0 0 10 5 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value cut-off frequency 0, must be above 0"},
      {"no field points", 3, "0.05 0 20 0 40 2 0 10 5 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value number of points 0, must be 2 or more with "
       "turbulence (row 3): the turbulence is interpolated between two neighbouring points"},
      {"negative point count", 3, "0.05 0 20 -4 40 2 0 10 5 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value number of points -4, must be 2 or more with "
       "turbulence (row 3): the turbulence is interpolated between two neighbouring points"},
      {"one field point with turbulence", 3, "0.05 0 20 1 40 2 0 10 5 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value number of points 1, must be 2 or more with "
       "turbulence (row 3): the turbulence is interpolated between two neighbouring points"},
      // Without turbulence the field is generated all the same, and needs a
      // point (the turbulence option 0 takes line 3, the field parameters
      // move to line 4).
      {"no field point without turbulence", 2, "0\n0.05 0 20 0 40 2 0 10 5 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value number of points 0, must be 1 or more"},
      {"field length 0", 3, "0.05 0 20 4 0 2 0 10 0 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value field length 0, must be above 0"},
      {"reference height 0", 3, "0.05 0 0 4 40 2 0 10 5 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value reference height 0, must be above 0"},
      {"negative set count", 4, "-1", data,
       "Wind_Coefficients.dat (row 5, number of coefficient sets): bad value -1, must be 0 or more"},
      {"eleven terms", 6, "11", data,
       "Wind_Coefficients.dat (coefficient set 1, polynomial 1, number of terms): bad value 11, must be 0 to 10"},
      {"negative term count", 6, "-1", data,
       "Wind_Coefficients.dat (coefficient set 1, polynomial 1, number of terms): bad value -1, must be 0 to 10"},
      {"zero depth of a group's set", 5, "0 4 5", data,
       "Wind_Coefficients.dat (coefficient set 1, dimensions): bad value depth or width 0 of a node group's set, must "
       "not be 0"},
      {"zero width of a group's set", 5, "3 0 5", data,
       "Wind_Coefficients.dat (coefficient set 1, dimensions): bad value depth or width 0 of a node group's set, must "
       "not be 0"},
      {"zero third dimension of a vehicle's first set", 5, "3 4 0", data,
       "Wind_Coefficients.dat (coefficient set 1, dimensions): bad value third dimension 0 of the first station's set "
       "of a vehicle, must not be 0"},
      {"negative station count", 31, "-1", data,
       "Wind_Coefficients.dat (row 9, number of vehicle stations): bad value -1, must be 0 or more"},
      {"stations not in order", 32, "0 100 100", data,
       "Wind_Coefficients.dat (row 10, station positions): bad value position 100 of station 3, the positions must be "
       "distinct and in order"},
      {"vehicle set 0 in a fleet", 37, "1 0 1", data,
       "Wind_Coefficients.dat (row 11, station sets of train 2, vehicle 2): bad value set 0 at station 2, must be 1 to "
       "2"},
      {"vehicle set above the sets", 34, "2 3 2", vehicle_sets,
       "Wind_Coefficients.dat (row 11, station sets of train 1, vehicle 2): set 3 at station 2, must be at most 2 (row "
       "5's number of coefficient sets)"},
      {"negative group count", 38, "-1 4", data,
       "Wind_Coefficients.dat (row 12, number of node groups and largest group): bad value number of node groups -1, "
       "must be 0 or more"},
      {"negative largest group", 38, "2 -1", data,
       "Wind_Coefficients.dat (row 12, number of node groups and largest group): bad value largest group -1, must be 0 "
       "or more"},
      {"more group nodes than the table holds", 39, "1 5", data,
       "Wind_Coefficients.dat (node group 1, set and number of nodes): bad value number of nodes 5, must be 0 to 4 "
       "(row 12's largest)"},
      {"negative group node count", 39, "1 -1", data,
       "Wind_Coefficients.dat (node group 1, set and number of nodes): bad value number of nodes -1, must be 0 to 4 "
       "(row 12's largest)"},
      {"group set above the sets", 41, "3 2", bridge_sets,
       "Wind_Coefficients.dat (node group 2, set and number of nodes): set 3, must be at most 2 (row 5's number of "
       "coefficient sets)"},
      {"group set 0 with an element", 41, "0 2", data,
       "Wind_Coefficients.dat (node group 2, set and number of nodes): bad value set 0, must be 1 to 2"},
      // A record whose length a count gives, and that leaves numbers on its
      // last line: a count lowered with its values left in place, or a value
      // typed twice. Numbers after the last group are values no count takes.
      {"a fourth dimension of a set", 18, "6 7 8 9", data,
       "Wind_Coefficients.dat (coefficient set 2 of 2, dimensions; count on line 5): line 19 holds 1 "
       "more number after the last value of this record: a value too many, or values left in place "
       "when a count was changed; a text after the values must begin with a letter or \"!\""},
      {"a term count lowered", 6, "1", data,
       "Wind_Coefficients.dat (coefficient 1 to 1, coefficient set 1, polynomial 1; count on line 7): line 8 holds 1 "
       "more number after the last value that the count 1 asks for: a count lower than the values given, or values "
       "left in place when the count was changed; a text after the values must begin with a letter or \"!\""},
      {"a term count lowered to 0", 8, "0", data,
       "Wind_Coefficients.dat (coefficient count 0, coefficient set 1, polynomial 2; count on line 9): line 10 holds "
       "1 number, though the count 0 asks for none: the line that a record of count 0 takes is passed over, so its "
       "numbers are values left in place when the count was changed; leave the line empty or write a text on it "
       "that begins with a letter or \"!\""},
      {"a station more than the count", 31, "2", data,
       "Wind_Coefficients.dat (station position 1 to 2, row 10; count on line 32): line 33 holds 1 more number after "
       "the last value that the count 2 asks for: a count lower than the values given, or values left in place when "
       "the count was changed; a text after the values must begin with a letter or \"!\""},
      {"a vehicle's sets at one station more", 36, "2 1 1 1", data,
       "Wind_Coefficients.dat (station set 1 to 3, row 11, train 2, vehicle 1; count on line 32): line 37 holds 1 "
       "more number after the last value that the count 3 asks for: a count lower than the values given, or values "
       "left in place when the count was changed; a text after the values must begin with a letter or \"!\""},
      {"a group's node count lowered", 39, "1 2", data,
       "Wind_Coefficients.dat (node 1 to 2, node group 1; count on line 40): line 41 holds 1 more number after the "
       "last value that the count 2 asks for: a count lower than the values given, or values left in place when the "
       "count was changed; a text after the values must begin with a letter or \"!\""},
      {"a group count lowered", 38, "1 4", data,
       "Wind_Coefficients.dat (node group 1, nodes): line 42 begins with a number after the file's last record, "
       "which ends on line 41: values that no count asks for (a count lower than the records given, or records left "
       "in place when a count was changed); lines after the last record must be text"},
  };
  // Each case starts again from fresh base lines, so exactly one line is changed in each case.
  for (const auto& cs : cases) {
    std::vector<std::string> lines = base_lines();
    lines[cs.line] = cs.content;
    WindInput in(join(lines));
    EXPECT_EQ(test::expect_stop([&] { in.read(); }), 1) << cs.what;
    // Data errors expect data_error_line; a message of the reader's own expects the message, a
    // space, the detail, a newline and the pause text.
    const std::string expected = &cs.expected == &data ? test::data_error_line("\\Wind_Coefficients.dat", cs.detail)
                                                       : cs.expected + " " + cs.detail + "\n" + test::pause_text();
    EXPECT_EQ(in.t.console(), expected) << cs.what;
  }
}

}  // namespace
}  // namespace tb
