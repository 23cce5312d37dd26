/*
 * Checks the external force reader on ExternalForces.dat texts given to a TrainInput fixture with
 * a fixed vehicle library and train organization. Each force is a header line of bridge node,
 * component and kind. A harmonic force (kind 0) follows with a line of amplitude, frequency and
 * phase. Any other kind follows with a table length and point count, then one time and value point
 * per line. Nodes come back as their place in the node list, and components are turned when the
 * bridge's vertical axis is z. Missing or empty files give no forces, a frequency too high for the
 * time step warns once, and bad input stops with code 1 and one error line.
 */
#include "input/external_forces.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "train_input_fixture.h"

namespace tb {
namespace {

using test::TrainInput;

// Runs the reader on the context the fixture prepared with its forces text.
void read_forces(TrainInput& in) { read_external_forces(*in.t); }

TEST(ExternalForces, HarmonicAndTabulatedForcesReadIntoTheTable) {
  // Kinds 1 and 5 both read a table. The words after each line's numbers are accepted because they
  // begin with a letter.
  TrainInput in(test::kVehicleLibrary, test::kTrainOrganization,
                "3\n"
                "10 2 0       node, component, harmonic\n"
                "1000 2 0.5\n"
                "20 3 1       tabulated\n"
                "4 3          table length, points\n"
                "0 0          one point per record\n"
                "1 100\n"
                "2 0\n"
                "30 6 5\n"
                "6 5          a later table, longer than the first\n"
                "0.5 -50\n"
                "1.5 -50\n"
                "2.5 -40\n"
                "3.5 -30\n"
                "4.5 -20\n");
  read_forces(in);
  EXPECT_EQ(in.t.console(), "");
  // The forces unit stays open after the read.
  EXPECT_TRUE(in.t->units.is_open(in.t->control.unit_external_forces));
  const ExternalForceTable& e = in.t->external_forces;
  ASSERT_EQ(e.external_force_count, 3);
  // Nodes 10, 20 and 30 come back as 1, 2 and 3. Kind 5 is kept as written, and the harmonic force
  // has point count 0.
  const int node[] = {1, 2, 3}, dof[] = {2, 3, 6}, kind[] = {0, 1, 5}, points[] = {0, 3, 5};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(e.force_node(i), node[i - 1]);
    EXPECT_EQ(e.force_dof(i), dof[i - 1]);
    EXPECT_EQ(e.force_kind(i), kind[i - 1]);
    EXPECT_EQ(e.force_point_count(i), points[i - 1]);
  }
  EXPECT_EQ(e.force_amplitude(1), 1000.0f);
  EXPECT_EQ(e.force_frequency(1), 2.0f);
  EXPECT_EQ(e.force_phase(1), 0.5f);
  // A tabulated force keeps amplitude 0.
  EXPECT_EQ(e.force_amplitude(2), 0.0f);
  // The longest table length sizes the tables; a column holds its own
  // points and zeros below them.
  ASSERT_EQ(e.force_table_time.extent(1), 6);
  // Indices are (point, force), so force 2's table of length 4 still gets 6 rows.
  ASSERT_EQ(e.force_table_time.extent(2), 3);
  const float time2[] = {0, 1, 2, 0, 0, 0}, value2[] = {0, 100, 0, 0, 0, 0};
  const float time3[] = {0.5, 1.5, 2.5, 3.5, 4.5, 0}, value3[] = {-50, -50, -40, -30, -20, 0};
  for (int j = 1; j <= 6; ++j) {
    EXPECT_EQ(e.force_table_time(j, 2), time2[j - 1]);
    EXPECT_EQ(e.force_table_value(j, 2), value2[j - 1]);
    EXPECT_EQ(e.force_table_time(j, 3), time3[j - 1]);
    EXPECT_EQ(e.force_table_value(j, 3), value3[j - 1]);
    // The harmonic force's column stays all zeros.
    EXPECT_EQ(e.force_table_time(j, 1), 0.0f);
  }
}

TEST(ExternalForces, ForcesGivenWithTheVerticalAxisAsZTurnToTheInternalAxes) {
  // (y, z) := (z, -y): the vertical force and moment written as components 3
  // and 6 act as 2 and 5, the lateral ones written as 2 and 5 act as 3 and 6
  // with their signs turned; amplitudes and table values alike. The same
  // file given y up keeps every component and sign.
  const std::string file =
      "7\n"
      "10 1 0\n100 1 0\n"
      "10 2 0\n200 1 0\n"
      "10 3 0\n300 1 0\n"
      "10 4 0\n400 1 0\n"
      "10 5 0\n500 1 0\n"
      "10 6 0\n600 1 0\n"
      "20 2 1\n2 2\n0 -70\n1 70\n";
  // The same text is read with the flag at 0 (y up, nothing turned) and at 1.
  for (const std::int32_t vertical_is_z : {0, 1}) {
    TrainInput in(test::kVehicleLibrary, test::kTrainOrganization, file);
    // Set before reading, since the stored components and signs depend on it.
    in.t->solution.bridge_vertical_is_z = vertical_is_z;
    read_forces(in);
    EXPECT_EQ(in.t.console(), "");
    const ExternalForceTable& e = in.t->external_forces;
    ASSERT_EQ(e.external_force_count, 7);
    // When z is up, 2 and 3 swap and 5 and 6 swap. The forces written as 2 and 5 take sign -1, so
    // 200 is stored as -200 on component 3.
    const int z_up_dof[] = {1, 3, 2, 4, 6, 5, 3};
    const float z_up_sign[] = {1, -1, 1, 1, -1, 1, -1};
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(e.force_dof(i), vertical_is_z ? z_up_dof[i - 1] : i) << i;
      EXPECT_EQ(e.force_amplitude(i), 100.0f * i * (vertical_is_z ? z_up_sign[i - 1] : 1.0f)) << i;
    }
    EXPECT_EQ(e.force_dof(7), vertical_is_z ? 3 : 2);
    EXPECT_EQ(e.force_table_time(2, 7), 1.0f);
    // Table values change sign while times do not: -70 read on component 2 is stored as 70 on
    // component 3.
    EXPECT_EQ(e.force_table_value(1, 7), vertical_is_z ? 70.0f : -70.0f);
    EXPECT_EQ(e.force_table_value(2, 7), vertical_is_z ? -70.0f : 70.0f);
  }
}

TEST(ExternalForces, AFileWithoutForcesGivesNoneAndNoMessage) {
  // An empty file, blank lines only, and a count of 0 all mean no forces.
  for (const char* file : {"", "\n\n", "0\n"}) {
    TrainInput in(test::kVehicleLibrary, test::kTrainOrganization, file);
    read_forces(in);
    EXPECT_EQ(in.t.console(), "") << file;
    EXPECT_EQ(in.t->external_forces.external_force_count, 0) << file;
    // With no forces the table arrays are not allocated at all.
    EXPECT_FALSE(in.t->external_forces.force_table_time.allocated());
  }
}

TEST(ExternalForces, AFileThatIsNotThereGivesNoneAndIsNotCreated) {
  TrainInput in;
  // Closes the fixture's unit, deletes its file, then reopens the unit as old, so the reader meets
  // a unit whose file is not there.
  in.t->units.close(in.t->control.unit_external_forces);
  std::filesystem::remove(in.t.dir / "ExternalForces.dat");
  in.t->units.open(in.t->control.unit_external_forces, "ExternalForces.dat", OpenMode::old, UnitForm::text);
  read_forces(in);
  EXPECT_EQ(in.t->external_forces.external_force_count, 0);
  EXPECT_EQ(in.t.console(), "");
  // The read must leave no file behind under that name.
  EXPECT_FALSE(std::filesystem::exists(in.t.dir / "ExternalForces.dat"));
}

// A harmonic force above half the sampling rate of the time step (1/(2 dt),
// 5000 Hz at the default 1.0E-4 s) reaches the bridge as a slower alias: one
// warning line names the first such force, and the run goes on.
TEST(ExternalForces, AHarmonicForceAboveHalfTheSamplingRateWarnsOnce) {
  // Force 2's 6283.2 Hz is above 1/(2*0.0001 s) = 5000 Hz. The message's 1000 Hz is 6283.2 / 2*pi,
  // the value if the input were rad/s.
  const std::string warning =
      " Warning: ExternalForces.dat (force 2 of 3, amplitude, frequency and phase; count on line 1): harmonic "
      "frequency 6283.2 Hz, above the 5000 Hz, half the sampling rate 1/(2 dt), that the time step 0.0001 s of "
      "SolutionParameters.dat resolves";
  const std::string probably =
      ": probably an angular frequency in rad/s (1000 Hz) or a time step too long for the force; the force reaches "
      "the bridge as a slower alias; the run goes on with it.\n";
  // A third frequency of exactly 5000 Hz is not above the limit and adds nothing. A frequency of
  // -5001 Hz is above it in size, so the sign is ignored, and it is counted in the same single
  // line as "1 more force".
  const struct {
    const char* what;
    const char* third;  // the third force's frequency
    std::string console;
  } cases[] = {
      {"one force", "5000", warning + probably},
      {"two forces", "-5001", warning + " (and 1 more force alike)" + probably},
  };
  for (const auto& c : cases) {
    // Three forces on component 2 at nodes 10, 20 and 30; only the third one's frequency changes
    // between cases.
    TrainInput in(test::kVehicleLibrary, test::kTrainOrganization,
                  std::string("3\n10 2 0\n1000 2 0\n20 2 0\n1000 6283.2 0\n30 2 0\n1000 ") + c.third + " 0\n");
    read_forces(in);
    // The warning is printed, but the read does not stop.
    EXPECT_EQ(in.t.console(), c.console) << c.what;
  }
}

TEST(ExternalForces, BadInputStopsWithTheReadersOwnLabel) {
  const std::string file = "ExternalForces.dat";
  // This ending closes both "numbers left on a line" messages: trailing text passes only when it
  // begins with a letter or "!".
  const std::string comment = "; a text after the values must begin with a letter or \"!\"";
  // The node flag selects the node-error line form, which only the bridge node missing from the
  // node list uses. Every other case expects the data-error form.
  const struct {
    const char* what;
    const char* forces;
    bool node;
    std::string detail;
  } cases[] = {
      {"a count that is no number", "none\n", false,
       file + " line 1 (number of forces): bad value \"none\", not a number"},
      {"a negative count", "-1\n", false, file + " (number of forces): bad value -1, must be 0 or more"},
      {"list ends early", "2\n10 2 0\n1000 2 0\n", false,
       file + " (force 2 of 2, node, component and kind; count on line 1): the file ends after line 3 before this "
              "record is complete"},
      {"read error before an unknown node", "1\n15 2 0\n1000 x 0\n", false,
       file + " line 3 (force 1 of 1, amplitude, frequency and phase; count on line 1): bad value \"x\", not a number"},
      {"a letter in a force header", "1\n10 2 O\n1000 2 0\n", false,
       file + " line 2 (force 1 of 1, node, component and kind; count on line 1): bad value \"O\", not a number"},
      {"more points than the table", "1\n10 2 1\n2 3\n0 0\n1 1\n2 2\n", false,
       file + " (force 1, table length and point count): bad value point count 3, must be at most 2 (the table "
              "length)"},
      {"a later table with more points than its own length, fewer than the first's",
       "2\n10 2 1\n5 2\n0 0\n1 1\n20 1 1\n2 3\n0 0\n1 1\n2 2\n", false,
       file + " (force 2, table length and point count): bad value point count 3, must be at most 2 (the table "
              "length)"},
      {"table header unreadable", "2\n10 2 1\nx 2\n20 1 0\n1 1 0\n", false,
       file + " line 3 (force 1 of 2, table length and point count; count on line 1): bad value \"x\", not a number"},
      {"a letter in a table point", "1\n10 2 1\n2 2\n0 0\n1 l00\n", false,
       file + " line 5 (point 2 of 2, force 1; count on line 3): bad value \"l00\", not a number"},
      {"component 0", "1\n10 0 0\n1000 2 0\n", false,
       file + " (force 1, node, component and kind): bad value component 0, must be 1 to 6"},
      {"component 7", "1\n10 7 0\n1000 2 0\n", false,
       file + " (force 1, node, component and kind): bad value component 7, must be 1 to 6"},
      {"a negative point count", "1\n10 2 1\n2 -1\n", false,
       file + " (force 1, table length and point count): bad value point count -1, must be 0 or more"},
      {"a negative table length", "1\n10 2 1\n-2 0\n", false,
       file + " (force 1, table length and point count): bad value table length -2, must be 0 or more"},
      {"a count that the file cannot hold", "100000000\n10 2 0\n1000 2 0\n", false,
       file + " (number of forces): bad value force count 100000000, more records than the 6 values that the rest "
              "of the file holds"},
      {"node not of the bridge", "1\n15 2 0\n1000 2 0\n", true,
       file + " (force 1, bridge node): node 15 is not in the node list"},
      // A table is interpolated in the order of its points, between two of
      // them at least.
      {"times that decrease", "1\n10 2 1\n4 4\n0 0\n2 -1e5\n1 -1e5\n3 -1e5\n", false,
       file + " (point 3 of 4, force 1; count on line 3): bad value time 1 s, below the 2 s of point 2: the times "
              "of a table must not decrease"},
      {"a table without a point", "1\n10 2 1\n2 0\n", false,
       file + " (force 1, table length and point count): bad value point count 0, must be 2 or more (the force is "
              "interpolated between its points and is 0 outside them)"},
      {"a table of one point", "1\n10 2 1\n2 1\n0 5\n", false,
       file + " (force 1, table length and point count): bad value point count 1, must be 2 or more (the force is "
              "interpolated between its points and is 0 outside them)"},
      // Every record on a line of its own: numbers left on a line would be
      // taken for the next record.
      {"two points on a line", "1\n10 2 1\n2 2\n0 0 1 100\n2 0\n", false,
       file + " (point 1 of 2, force 1; count on line 3): line 4 holds 2 more numbers after the record's values: a "
              "table's points stand one a line, time and value" + comment},
      {"a harmonic force on its header's line", "1\n10 2 0 1000 2 0\n", false,
       file + " (force 1 of 1, node, component and kind; count on line 1): line 2 holds 3 more numbers after the "
              "record's values: a force's node, component and kind stand on one line, its values on the next" +
              comment},
      {"a point beyond the point count", "1\n10 2 1\n3 2\n0 0\n1 1\n2 2\n", false,
       file + " (force 1 of 1; count on line 1): line 6 begins with a number after the file's last record, which "
              "ends on line 5: values that no count asks for (a count lower than the records given, or records "
              "left in place when a count was changed); lines after the last record must be text"},
  };
  // A fresh fixture per case. Each case must stop with code 1 and print exactly its one expected
  // line.
  for (const auto& c : cases) {
    TrainInput in(test::kVehicleLibrary, test::kTrainOrganization, c.forces);
    EXPECT_EQ(test::expect_stop([&] { read_forces(in); }), 1) << c.what;
    EXPECT_EQ(in.t.console(), c.node ? test::node_error_line(file, c.detail) : test::data_error_line(file, c.detail))
        << c.what;
  }
}

}  // namespace
}  // namespace tb
