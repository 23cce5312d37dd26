#include "wind/wind_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/wind_input_fixture.h"
#include "test_support.h"

namespace tb {
namespace {

using test::base_lines;
using test::join;

struct WindInput : test::WindInput {
  using test::WindInput::WindInput;
  void read() { set_up_wind(*t, t->control.unit_wind_coefficients); }
};

TEST(WindCoefficients, GeneratesTheFieldAndSortsTheGroups) {
  WindInput in(join(base_lines()));
  in.read();
  RunContext& c = *in.t;
  EXPECT_EQ(in.t.console(), "");
  const WindParameters& w = c.wind;
  // The generated duration replaces the one in the file: 32 steps of 0.25 s.
  EXPECT_EQ(w.wind_duration, 8.0f);
  EXPECT_EQ(c.wind_field.wind_sample_count, 32);
  EXPECT_EQ(c.wind_field.along_wind_turbulence.extent(1), 32);
  EXPECT_EQ(c.wind_field.along_wind_turbulence.extent(2), 4);
  ASSERT_EQ(w.wind_group_count, 2);
  // Positions ascending along the line; nodes 104 and 102 share x = 20 and
  // keep their file order.
  const int group1[] = {3, 4, 2};
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(w.wind_group_nodes(1, j), group1[j - 1]) << j;
  EXPECT_EQ(w.wind_group_nodes(2, 1), 1);
  EXPECT_EQ(w.wind_group_nodes(2, 2), 2);
  EXPECT_TRUE(w.selfexcited_coefficients.allocated());
  EXPECT_EQ(w.selfexcited_coefficients.extent(2), 6);
}

TEST(WindCoefficients, NoPositiveMeanWindLeavesTheWindOffSilently) {
  // An air density of 0 or below also means no wind. Without wind the rows
  // after the first are not read: a roughness length of 0 there is no error.
  const std::string field = "10\n1\n0.05 0 20 4 40 2 0 10 5 1\n";
  for (const std::string& file : {std::string(), "1.225 0 0\n" + field, "1.225 -5 0\n" + field, "0 25 0\n" + field,
                                 "-1 25 0\n" + field, std::string("1.225 0 0\n10\n1\n0 0 20 4 40 2 0 10 5 1\n")}) {
    WindInput in(file);
    in.read();
    RunContext& c = *in.t;
    EXPECT_EQ(in.t.console(), "") << file;
    EXPECT_EQ(c.wind.wind_on, 0) << file;
    EXPECT_EQ(c.wind.wind_point_count, 0) << file;
    EXPECT_FALSE(c.wind_field.along_wind_turbulence.allocated()) << file;
    EXPECT_FALSE(c.units.is_open(c.control.unit_wind_coefficients)) << file;
  }
}

TEST(WindCoefficients, GroupsWithoutElementsAndSetZeroPass) {
  std::vector<std::string> lines = base_lines();
  lines[41] = "0 1";  // a single node carries no element: its set is never used
  lines[42] = "101";
  WindInput in(join(lines));
  in.read();
  EXPECT_EQ(in.t.console(), "");
  EXPECT_EQ(in.t->wind.wind_group_nodes(2, 1), 1);
}

// The smoothing lengths are checked against the generated duration (8 s, not
// the 10 s of the file) before anything is generated, also without turbulence.
TEST(WindCoefficients, SmoothingLengthsAgainstTheGeneratedField) {
  const struct {
    const char* field;
    const char* stop;  // the line after the message; none when the lengths pass
  } cases[] = {
      {"0.05 0 20 4 40 2 0 10 5 2.6666667", nullptr},  // Ts = 8/3 exactly
      {"0.05 0 20 4 40 2 0 10 5 2.6666669",
       "smoothing distance 5 m and time 2.666667 s, must be at most a third of the field, 13.333333 m and 2.6666667 s"},
      {"0.05 0 20 4 40 2 0 10 13.333333 1", nullptr},  // Ls = 40/3
      {"0.05 0 20 4 40 2 0 10 13.4 1",
       "smoothing distance 13.4 m and time 1 s, must be at most a third of the field, 13.333333 m and 2.6666667 s"},
  };
  const std::string message =
      " \xB4\xED\xCE\xF3\xA3\xBAWind_Coefficients.dat! \xC6\xBD\xBB\xAC\xBE\xE0\xC0\xEB\xBB\xF2\xCA\xB1\xBC\xE4\xB2\xBB"
      "\xBA\xCF\xCA\xCA!\n Wind_Coefficients.dat (row 4, field parameters): ";
  for (const auto& cs : cases) {
    std::vector<std::string> lines = base_lines();
    lines[2] = "0";
    lines[3] = cs.field;
    WindInput in(join(lines));
    if (cs.stop) {
      EXPECT_EQ(test::expect_stop([&] { in.read(); }), 1) << cs.field;
      EXPECT_EQ(in.t.console(), message + cs.stop + "\n" + test::pause_text()) << cs.field;
      EXPECT_FALSE(in.t->wind_field.along_wind_turbulence.allocated()) << cs.field;
    } else {
      in.read();
      EXPECT_EQ(in.t.console(), "") << cs.field;
      EXPECT_EQ(in.t->wind_field.wind_sample_count, 32) << cs.field;
    }
  }
}

// The field of the base file starts at 10 m with four points over 40 m, 10 m
// apart: its last point lies at 40 m, and from there on the turbulence is 0.
// With turbulence, a track that ends beyond the last point by more than the
// smoothing distance (5 m; 1 cm when it is 0) gets one line naming the track
// that reaches farthest and a field at the same spacing that reaches its
// end; that field, typed into row 4, is silent.
TEST(WindCoefficients, ATrackThatRunsPastTheTurbulentFieldWarnsOnce) {
  const std::string base_field = "0.05 0 20 4 40 2 0 10 5 1";
  const std::string head = " Warning: Wind_Coefficients.dat (row 4, field parameters): field of 4 points over 40 m "
                           "from 10 m (row 2), its last point at 40 m, short of track ";
  const std::string smoothing = ", beyond the last point by more than the smoothing distance of 5 m";
  const std::string spacing = ": the points lie 10 m apart, the length over the number of points, and from the last "
                              "one on the turbulence stops in one step and is 0: probably a field ";
  const struct {
    const char* what;
    std::vector<float> track_ends;  // tracks from 0 m to each of these
    const char* turbulence;
    std::string field;
    std::string console;
  } cases[] = {
      {"a track to the field's last point", {40.0f}, "1", base_field, ""},
      {"a track to 1 cm beyond it", {40.01f}, "1", base_field, ""},
      {"a track to the smoothing distance beyond it", {45.0f}, "1", base_field, ""},
      {"a track to 1 cm beyond it without smoothing", {40.01f}, "1", "0.05 0 20 4 40 2 0 10 0 1", ""},
      {"a track to 2 cm beyond it without smoothing", {40.02f}, "1", "0.05 0 20 4 40 2 0 10 0 1",
       head + "1, which runs to 40.02 m" + spacing +
           "laid to the track's end, whose last point lies a spacing before the start plus the length; 5 points over "
           "50 m (the same spacing) reach its end; the run goes on with it.\n"},
      {"a track to the field's start plus its length", {50.0f}, "1", base_field,
       head + "1, which runs to 50 m" + smoothing + spacing +
           "laid to the track's end, whose last point lies a spacing before the start plus the length; 5 points over "
           "50 m (the same spacing) reach its end; the run goes on with it.\n"},
      {"a track to 70 m and one to 60 m", {60.0f, 70.0f}, "1", base_field,
       head + "2, which runs to 70 m (and 1 more track alike)" + smoothing + spacing +
           "too short for the track; 7 points over 70 m (the same spacing) reach its end; the run goes on with "
           "it.\n"},
      {"the field that the line gives", {60.0f, 70.0f}, "1", "0.05 0 20 7 70 2 0 10 5 1", ""},
      {"a track to 70 m without turbulence", {70.0f}, "0", base_field, ""},
  };
  for (const auto& cs : cases) {
    std::vector<std::string> lines = base_lines();
    lines[2] = cs.turbulence;
    lines[3] = cs.field;
    WindInput in(join(lines));
    TrackModel& tm = in.t->track;
    const auto tracks = static_cast<std::int32_t>(cs.track_ends.size());
    tm.track_count = tracks;
    tm.control_point_count.resize(tracks);
    tm.control_points.resize(tracks, 2, 7);
    for (std::int32_t i = 1; i <= tracks; ++i) {
      tm.control_point_count(i) = 2;
      tm.control_points(i, 2, 6) = cs.track_ends[i - 1];
    }
    in.read();
    EXPECT_EQ(in.t.console(), cs.console) << cs.what;
  }
}

TEST(WindCoefficients, BadInputStopsWithItsMessage) {
  const std::string data = "data";
  const std::string node = "node";
  const struct {
    const char* what;
    std::size_t line;
    const char* content;
    const std::string& expected;  // "data" or "node"
    std::string detail;           // the line after the data-error or node-number line
  } cases[] = {
      {"logarithm of a negative profile height", 3, "0.05 21 20 4 40 2 0 10 5 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value height offset 21, the wind profile has no logarithm "
       "at the reference height"},
      {"power of two beyond 32 bits", 3, "0.05 0 20 4 40 2 0 4.5e8 5 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value duration 4.5e+08 s with 4 points, a field beyond "
       "32-bit sample counts or the memory"},
      {"sample count beyond 32 bits", 3, "0.05 0 20 4 40 2 0 1e12 5 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value duration 1e+12 s with 4 points, a field beyond "
       "32-bit sample counts or the memory"},
      {"field beyond the memory", 3, "0.05 0 20 2147483647 40 2 0 262144 5 1", data,
       "Wind_Coefficients.dat (row 4, field parameters): bad value duration 262144 s with 2147483647 points, a field "
       "beyond 32-bit sample counts or the memory"},
      {"node not in the bridge", 42, "101 999", node,
       "Wind_Coefficients.dat (node group 2): node 999 is not in the node list"},
  };
  for (const auto& cs : cases) {
    std::vector<std::string> lines = base_lines();
    lines[cs.line] = cs.content;
    WindInput in(join(lines));
    EXPECT_EQ(test::expect_stop([&] { in.read(); }), 1) << cs.what;
    const std::string expected = &cs.expected == &data
                                     ? test::data_error_line("\\Wind_Coefficients.dat", cs.detail)
                                     : test::node_error_line("\\Wind_Coefficients.dat:Nodeonwind", cs.detail);
    EXPECT_EQ(in.t.console(), expected) << cs.what;
  }
}

TEST(WindCoefficients, SortPairsExchangesValuesWithTheirKeys) {
  std::int32_t values[] = {1, 2, 3, 4, 5};
  float keys[] = {3.0f, 1.0f, 3.0f, 0.0f, 1.0f};
  sort_pairs_ascending(values, keys, 5);
  const std::int32_t sorted[] = {4, 2, 5, 1, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(values[i], sorted[i]) << i;
  EXPECT_EQ(keys[4], 3.0f);
}

}  // namespace
}  // namespace tb
