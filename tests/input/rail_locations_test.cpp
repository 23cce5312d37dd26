/*
 * Tests of read_rail_locations on small Rails_Location.dat files. Each case writes its file into a
 * fresh test context and opens it on the control's rails unit through RailsRead, then either reads
 * it and checks the stored track model, or expects a stop and compares the console with the
 * data-error line it prints. Anything the read depends on in the context, such as the vertical
 * axis or the bridge's interface node count, has to be set between the construction and the read.
 */
#include "input/rail_locations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "input/rail_locations_fixture.h"
#include "test_support.h"

namespace tb {
namespace {

using test::rails_file;
using test::straight;

// Holds one test context with the file already written and opened; reading is left to read or
// read_stop, so a case can change the context first.
struct RailsRead {
  test::TestContext t;
  explicit RailsRead(const std::string& rails) {
    test::write_file(t.dir / "Rails_Location.dat", rails);
    // The unit number comes from the context's control, so the reader finds the file on the same
    // unit it reads from.
    t->units.open(t->control.unit_rails_location, "Rails_Location.dat", OpenMode::unknown, UnitForm::text);
  }
  void read() { read_rail_locations(*t); }
  // Runs the read under test::expect_stop and returns the status of the stop, which every refusing
  // case here expects to be 1.
  int read_stop() { return test::expect_stop([&] { read(); }); }
};

// The header "0.5 3" gives a node spacing of 0.5 and at most 3 points, and the one track has 3
// points with a gauge of 1.435.
TEST(RailLocations, VerticalAxisAsZTurnsThePointsToTheYUpAxes) {
  // A curve of radius 100 m in the file's horizontal plane (x, y), its arc
  // length falling from 50 to 10 along the points, turning toward -y: its
  // vertical and lateral coordinates, direction angle and curvature are
  // stored in the y-up axes.
  RailsRead r("0.5 3\n1\n3 1.435\n1 2 3 0.1 -0.01 50 0.02\n-18.5687 -1.9668 3 0.3 -0.01 30 0.02\n"
              "-36.9592 -9.7422 3 0.5 -0.01 10 0.02\n");
  // Set before the read, since the turn of the axes happens while the points are stored.
  r.t->solution.bridge_vertical_is_z = 1;
  r.read();
  EXPECT_EQ(r.t.console(), "");
  const TrackModel& tm = r.t->track;
  // Columns 2 to 7 of the first point, "1 2 3 0.1 -0.01 50 0.02": its z of 3 becomes the vertical,
  // its y of 2 the lateral -2, and the direction angle and curvature change sign with the lateral
  // axis (0.1 to -0.1, -0.01 to 0.01), while arc length and cant stay as read.
  const float stored[] = {3, -2, -0.1f, 0.01f, 50, 0.02f};
  for (int c = 2; c <= 7; ++c) EXPECT_EQ(tm.control_points(1, 1, c), stored[c - 2]) << c;
  EXPECT_EQ(tm.track_gauge(1), 1.435f);
  // A file that ends right after its last control point reads without a stop and leaves the option
  // at 0.
  EXPECT_EQ(tm.track_option, 0);  // the file ends before the option
  // The read closes the rails unit once it is done.
  EXPECT_FALSE(r.t->units.is_open(r.t->control.unit_rails_location));
}

TEST(RailLocations, CantsBeyondOneRadStop) {
  // A cant beyond 1 rad at a point stops the read, saying what it would be
  // read as millimetres or degrees. (The values that no railway has and that
  // a run can take are judged by input/rail_location_checks.h.)
  const auto refused = [](std::string_view record, std::string_view problem) {
    // The expected line for a cant refused in the given record, with the file label as the reader
    // names it.
    return test::data_error_line("\\Rails_Location.dat",
                                 "Rails_Location.dat (" + std::string(record) + "): bad value " + std::string(problem));
  };
  // Two points, 40 m apart along x, with the cant of the second given.
  const auto line = [](const char* cant2) {
    // The first point lies at the origin and the second 40 m along x, both straight, with an
    // option of 0 after them; only the cant of the second point varies.
    return std::string("1 2\n1\n2 1.5\n0 0 0 0 0 0 0\n40 0 0 0 0 40 ") + cant2 + "\n0\n";
  };
  // The worked values in the expected lines: 150 taken as millimetres over the 1.5 m gauge is a
  // rise of 0.1, whose arcsine is 0.1002 rad, and taken as degrees it is 150 times pi over 180,
  // 2.618 rad; for -1.5 the same steps give -0.001 and -0.02618.
  const std::string cant_in_radians = ": the cant is an angle in radians, and as millimetres of rise across the gauge "
                                      "of 1.5 m it would be ";
  // The last case checks that the bound of 1 rad is inclusive: it reads with nothing printed.
  const struct {
    const char* what;
    std::string rails;
    std::string console;
  } cases[] = {
      {"a cant typed in millimetres", line("150"),
       refused("track 1, control point 2", "cant 150, must lie within -1 to 1 rad (the track-geometry loads take it "
                                           "as the sine of the cant angle)" +
                                               cant_in_radians + "0.1002 rad, as degrees 2.618 rad")},
      {"a cant of -1.5 rad", line("-1.5"),
       refused("track 1, control point 2", "cant -1.5, must lie within -1 to 1 rad (the track-geometry loads take it "
                                           "as the sine of the cant angle)" +
                                               cant_in_radians + "-0.001 rad, as degrees -0.02618 rad")},
      {"a cant of 1 rad", line("1"), ""},
  };
  for (const auto& c : cases) {
    RailsRead r(c.rails);
    // An empty expected console marks a case that must read; any other case must stop.
    if (!c.console.empty())
      EXPECT_EQ(r.read_stop(), 1) << c.what;
    else
      r.read();
    EXPECT_EQ(r.t.console(), c.console) << c.what;
  }
}

// Each case is a file, or a context setting, that the reader refuses, and each must stop with
// exactly one data-error line naming the record and the value.
TEST(RailLocations, InputErrorsStopTheRead) {
  const auto rails_detail = [](std::string_view detail) {
    return test::data_error_line("\\Rails_Location.dat", detail);
  };
  const struct {
    const char* what;
    std::string rails;
    // Null for most cases; otherwise it changes the context before the read, as the interface node
    // count does for the case of no tracks.
    std::function<void(RunContext&)> setup;
    std::string console;
  } cases[] = {
      {"empty file", "", nullptr, rails_detail("Rails_Location.dat: the file is empty")},
      {"spacing 0", rails_file(0.0f, {straight(0.0f, 40.0f)}, 0), nullptr,
       rails_detail("Rails_Location.dat (header: track node spacing): bad value 0, must be above 0")},
      {"more points than announced", "1 2\n1\n3 1.5\n0 0 0 0 0 0 0\n5 0 0 0 0 5 0\n9 0 0 0 0 9 0\n", nullptr,
       rails_detail("Rails_Location.dat (track 1: number of control points and gauge): bad value 3 control points, "
                    "must be at most 2 (the header's largest)")},
      {"unreadable point", "1 2\n1\n2 1.5\n0 0 0 0 0 0 0\n10 0 x 0 0 10 0\n", nullptr,
       rails_detail("Rails_Location.dat line 5 (control point 2 of 2, track 1; count on line 3): bad value \"x\", not "
                    "a number")},
      {"file ends inside a point", "1 2\n1\n2 1.5\n0 0 0 0 0 0 0\n10 0 0\n", nullptr,
       rails_detail("Rails_Location.dat (control point 2 of 2, track 1; count on line 3): the file ends after line 5 "
                    "before this record is complete")},
      {"a letter for the rail geometry option", "1 2\n1\n2 1.5\n0 0 0 0 0 0 0\n40 0 0 0 0 40 0\nO\n", nullptr,
       rails_detail("Rails_Location.dat line 6 (rail geometry option): bad value \"O\", not a number")},
      {"rail geometry option 2", rails_file(1.0f, {straight(0.0f, 40.0f)}, 2), nullptr,
       rails_detail("Rails_Location.dat (rail geometry option): bad value 2, must be 0 (the irregularity only) or 1 "
                    "(the line's own geometry as well)")},
      {"negative largest number of control points", "1 -1\n1\n2 1.5\n0 0 0 0 0 0 0\n40 0 0 0 0 40 0\n0\n", nullptr,
       rails_detail("Rails_Location.dat (header: largest number of control points): bad value -1, must be 0 or "
                    "more")},
      {"negative control point count of the first of two tracks",
       "1 2\n2\n-1 1.5\n0 0 0 0 0 0 0\n40 0 0 0 0 40 0\n2 1.5\n0 0 0 0 0 0 0\n40 0 0 0 0 40 0\n0\n", nullptr,
       rails_detail("Rails_Location.dat (track 1: number of control points): bad value -1, must be 2 or more")},
      {"gauge 0", "1 2\n1\n2 0\n0 0 0 0 0 0 0\n40 0 0 0 0 40 0\n0\n", nullptr,
       rails_detail("Rails_Location.dat (track 1: number of control points and gauge): bad value gauge 0 m, must be "
                    "above 0 (the distance between the contact points of the two rails)")},
      {"negative gauge of the second track",
       "1 2\n2\n2 1.435\n0 0 0 0 0 0 0\n40 0 0 0 0 40 0\n2 -1.435\n0 0 4 0 0 0 0\n40 0 4 0 0 40 0\n0\n", nullptr,
       rails_detail("Rails_Location.dat (track 2: number of control points and gauge): bad value gauge -1.435 m, must "
                    "be above 0 (the distance between the contact points of the two rails)")},
      {"one control point", "1 2\n1\n1 1.5\n0 0 0 0 0 0 0\n0\n", nullptr,
       rails_detail("Rails_Location.dat (track 1: number of control points): bad value 1, must be 2 or more")},
      // A record of a counted list that leaves numbers on its line: a gauge
      // typed with a decimal comma, a point with a value too many; and a
      // point left after its track's count was lowered, whose line the rail
      // geometry option takes: the stop names that line, not the option's.
      {"a gauge typed with a decimal comma", "1 2\n1\n2 1,493\n0 0 0 0 0 0 0\n40 0 0 0 0 40 0\n0\n", nullptr,
       rails_detail("Rails_Location.dat (track 1 of 1, number of control points and gauge; count on line 2): line 3 "
                    "holds 1 more number after the last value of this record: a value too many, or values left in "
                    "place when a count was changed; \"1,493\" reads as the values 1 and 493: a comma separates "
                    "values, and the decimal sign is a point; a text after the values must begin with a letter or "
                    "\"!\"")},
      {"a point with eight values", "1 2\n1\n2 1.5\n0 0 0 0 0 0 0 0\n40 0 0 0 0 40 0\n0\n", nullptr,
       rails_detail("Rails_Location.dat (control point 1 of 2, track 1; count on line 3): line 4 holds 1 more "
                    "number after the last value of this record: a value too many, or values left in place when a "
                    "count was changed; a text after the values must begin with a letter or \"!\"")},
      {"a point left after its count", "1 3\n1\n2 1.5\n0 0 0 0 0 0 0\n20 0 0 0 0 20 0\n40 0 0 0 0 40 0\n0\n",
       nullptr,
       rails_detail("Rails_Location.dat (rail geometry option): line 6 holds 6 more numbers after the record's "
                    "values: the option stands alone on the line after the 2 control points of track 1, whose count "
                    "stands on line 3 (a line of seven numbers there is a control point beyond that count); a text "
                    "after the values must begin with a letter or \"!\"")},
      {"no track under interface nodes", "1 2\n0\n0\n", [](RunContext& c) { c.bridge.interface_node_count = 5; },
       rails_detail("Rails_Location.dat (number of tracks): bad value 0, must be 1 or more for the bridge's "
                    "interface nodes")},
  };
  // Each case gets a fresh RailsRead, so an earlier stop leaves no open unit or console text
  // behind for the next one.
  for (const auto& c : cases) {
    RailsRead r(c.rails);
    // Applied after the file is opened but before the read, which is the order the reader's checks
    // need.
    if (c.setup) c.setup(*r.t);
    EXPECT_EQ(r.read_stop(), 1) << c.what;
    EXPECT_EQ(r.t.console(), c.console) << c.what;
  }
}

}  // namespace
}  // namespace tb
