/*
 * Tests the reader that takes a vehicle spring file and a bridge spring file into one spring-law
 * table in the run context. A fixture writes both files, reads them and returns which vehicle ids
 * were given. The tests then check the table's counts, and check single law values through f.law,
 * taking an id, a degree of freedom and a value index. The rejection cases each write a pair of
 * files and expect the read to stop with exit_error. Their console is an optional message of the
 * reader's own, then the data-error line that names the file, the record and the value.
 */
#include "input/spring_parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interaction/spring_fixtures.h"
#include "platform/texts.h"
#include "test_support.h"

namespace tb {
namespace {

// The bridge ids are numbered after the vehicle ids, so spring_id_count is the sum 3 + 2 = 5.
// Bridge id 1 becomes table id 4 and bridge id 2 becomes table id 5, which is why the bridge
// values below are looked up under ids 4 and 5.
TEST(SpringParameterFiles, ReadsBothFilesIntoOneTable) {
  test::TwoTypeSpringFiles f;
  const SpringFilesRead read = f.read(f.vehicle_file, f.bridge_file);

  const SpringParameterTable& tab = f.t->springs;
  EXPECT_EQ(tab.vehicle_spring_id_count, 3);
  EXPECT_EQ(tab.vehicle_max_values, 5);
  EXPECT_EQ(tab.bridge_spring_id_count, 2);
  EXPECT_EQ(tab.spring_id_count, 5);
  EXPECT_EQ(tab.max_spring_values, 5);
  // The third extent is checked against the library constant spring_law_value_count and not
  // against any count that the files declare.
  EXPECT_EQ(tab.spring_parameters.extent(3), spring_law_value_count);
  EXPECT_EQ(tab.spring_dof_count, 6);
  EXPECT_EQ(f.law(1, 1, 2), 1000.0f);
  EXPECT_EQ(f.law(1, 3, 1), 3.0f);
  EXPECT_EQ(f.law(1, 3, 5), 0.1f);
  EXPECT_EQ(f.law(2, 6, 2), 50.0f);
  // Bridge ids follow the vehicle ids; with the vertical axis given as z,
  // DOFs 2 and 5 of the file are the lateral DOFs 3 and 6.
  EXPECT_EQ(f.law(5, 3, 1), 100.0f);
  // File DOF 2 of bridge id 5 was moved to DOF 3, so slot 2 of the table gets nothing and stays
  // zero.
  EXPECT_EQ(f.law(5, 2, 1), 0.0f);
  EXPECT_EQ(f.law(4, 6, 3), 20.0f);
  // Id 3's block "3 0" is empty, and given.
  EXPECT_EQ(read.vehicle_ids_given, (std::vector<char>{0, 1, 1, 1}));
  EXPECT_TRUE(read.vehicle_file_open);
  EXPECT_TRUE(read.bridge_file_open);

  // The reader closes both units once it is done, so nothing stays open after a successful read.
  EXPECT_FALSE(f.t->units.is_open(f.t->control.unit_vehicle_springs));
  EXPECT_FALSE(f.t->units.is_open(f.t->control.unit_bridge_springs));
  EXPECT_EQ(f.t.console(), "");
}

// With both files empty, the vehicle id count is taken from the library's max_springs_per_type (2
// here), and the read does not change that count. There are no bridge ids, so the table holds only
// ids 1 and 2, with zero laws.
TEST(SpringParameterFiles, EmptyFilesKeepTheLibrarySpringCount) {
  test::SpringFiles f;
  f.t->vehicles.max_springs_per_type = 2;
  f.read("", "");
  EXPECT_EQ(f.t->vehicles.max_springs_per_type, 2);
  EXPECT_EQ(f.t->springs.vehicle_spring_id_count, 2);
  EXPECT_EQ(f.t->springs.spring_id_count, 2);
  EXPECT_EQ(f.t->springs.bridge_spring_id_count, 0);
  EXPECT_EQ(f.law(2, 1, 1), 0.0f);
  EXPECT_EQ(f.t.console(), "");
}

// ok is a valid file pair. Its header gives one id and a largest value count of 3. Block id 1 has
// one group, DOF 1 with count 3. The values are law code 1, 1000 and 10, so the count includes the
// law code. Each case swaps one of the two files for a bad one and keeps ok as the other.
TEST(SpringParameterFiles, BadInputStopsWithItsMessageAndTheDataErrorLine) {
  const std::string ok = "1 3\n1 1\n1 3\n1 1000 10\n";
  // Builds a reader message as the console shows it: a leading blank, then the text, then an
  // optional suffix such as the block and group numbers.
  auto line = [](std::string_view message, const std::string& rest = "") { return " " + std::string(message) + rest + "\n"; };
  // Worked case "vehicle count mismatch". The header declares 2 ids with at most 4 values. Block
  // id 2 has 0 groups; block id 1 has one group, DOF 3, with count 4 and values "1 1 1 1". Law 1
  // takes 3 values, so the reader's message gets the suffix " 2 1", which names the second block
  // and its first group.
  const std::vector<test::SpringRejectCase> cases = {
      {"vehicle id above the id count", "1 3\n2 1\n1 3\n1 1 1\n", ok, line(text::vehicle_spring_id_count_above_max),
       "v.dat (block 1, id and number of degrees of freedom): bad value id 2, must be 1 to 1 (the header's count)"},
      {"vehicle id above the id count on the last record", "1 3\n2", ok, line(text::vehicle_spring_id_count_above_max),
       "v.dat (block 1, id and number of degrees of freedom): bad value id 2, must be 1 to 1 (the header's count)"},
      {"vehicle record with too many values", "1 3\n1 1\n1 4\n1 1 1 1\n", ok,
       line(text::vehicle_spring_value_count_above_max),
       "v.dat (block 1, degree of freedom group 1, value count): bad value 4, must be at most 3 (the headers' "
       "largest)"},
      {"vehicle count mismatch names the block and group", "2 4\n2 0\n1 1\n3 4\n1 1 1 1\n", ok,
       line(text::vehicle_spring_value_count_mismatch, " 2 1"),
       "v.dat (block 2, degree of freedom group 1, value count): bad value 4, law 1 takes 3 values"},
      {"vehicle power-law damper count mismatch", "1 5\n1 1\n1 3\n4 1 1\n", ok,
       line(text::spring_value_count_mismatch, " 1 1"),
       "v.dat (block 1, degree of freedom group 1, value count): bad value 3, law 4 takes 4 values"},
      {"bridge id above the id count", ok, "1 3\n2 0\n", line(text::bridge_spring_id_count_above_max),
       "b.dat (block 1, id and number of degrees of freedom): bad value id 2, must be 1 to 1 (the header's count)"},
      {"bridge record with too many values", "1 3\n1 0\n", "1 2\n1 1\n1 5\n1 1 1 1 1\n",
       line(text::bridge_spring_value_count_above_max),
       "b.dat (block 1, degree of freedom group 1, value count): bad value 5, must be at most 3 (the headers' "
       "largest)"},
      {"bridge count mismatch", ok, "1 3\n1 1\n1 3\n6 1 1\n", line(text::bridge_spring_value_count_mismatch, " 1 1"),
       "b.dat (block 1, degree of freedom group 1, value count): bad value 3, law 6 takes 2 values"},
      {"negative id count", "-1 3\n", ok, "", "v.dat (header: number of spring ids): bad value -1, must be 0 or more"},
      {"negative largest value count", ok, "1 -1\n1 0\n", "",
       "b.dat (header: largest value count): bad value -1, must be 0 or more"},
      {"negative number of degrees of freedom", "1 3\n1 -1\n", ok, "",
       "v.dat (block 1, id and number of degrees of freedom): bad value number of degrees of freedom -1, must be 0 or "
       "more"},
      {"negative value count", ok, "1 3\n1 1\n1 -1\n1\n", "",
       "b.dat (block 1, degree of freedom group 1, value count): bad value -1, must be 0 or more"},
      {"id 0 with groups", "1 3\n0 1\n1 3\n1 1 1\n", ok, "",
       "v.dat (block 1, id and number of degrees of freedom): bad value id 0, must be 1 to 1 (the header's count)"},
      {"negative id", ok, "1 3\n-1 0\n", "",
       "b.dat (block 1, id and number of degrees of freedom): bad value id -1, must be 1 to 1 (the header's count)"},
      {"DOF 0", "1 3\n1 1\n0 3\n1 1 1\n", ok, "",
       "v.dat (block 1, degree of freedom group 1, degree of freedom): bad value 0, must be 1 to 6"},
      {"DOF 7", ok, "1 3\n1 1\n7 3\n1 1 1\n", "",
       "b.dat (block 1, degree of freedom group 1, degree of freedom): bad value 7, must be 1 to 6"},
      {"code 7", "1 3\n1 1\n1 2\n7 1\n", ok, line(text::unknown_spring_type),
       "v.dat (block 1, degree of freedom group 1, law code and parameters): bad value law code 7, not a law of the "
       "program"},
      {"code 1.5", ok, "1 3\n1 1\n1 1\n1.5\n", line(text::unknown_spring_type),
       "b.dat (block 1, degree of freedom group 1, law code and parameters): bad value law code 1.5, not a law of the "
       "program"},
      {"two-slope damper without a first velocity", "1 5\n1 1\n1 5\n2 100 0 300 1.5\n", ok, "",
       "v.dat (block 1, degree of freedom group 1, law code and parameters): bad value parameters of law 2, the law "
       "cannot use them"},
      {"two-slope damper with equal velocities", "1 5\n1 1\n1 5\n2 100 0.5 300 0.5\n", ok, "",
       "v.dat (block 1, degree of freedom group 1, law code and parameters): bad value parameters of law 2, the law "
       "cannot use them"},
      {"hysteresis without elastic stiffness", ok, "1 4\n1 1\n1 4\n100 0 1 1\n", "",
       "b.dat (block 1, degree of freedom group 1, law code and parameters): bad value parameters of law 100, the law "
       "cannot use them"},
      {"Maxwell element with relaxation time -dt", "1 3\n1 1\n1 3\n102 1 -1e-4\n", ok, "",
       "v.dat (block 1, degree of freedom group 1, law code and parameters): bad value parameters of law 102, the law "
       "cannot use them"},
      {"wedge with a zero divisor", "1 10\n1 1\n1 10\n105 0 0 0 0 1 0 0 0 0\n", ok, "",
       "v.dat (block 1, degree of freedom group 1, law code and parameters): bad value parameters of law 105, the law "
       "cannot use them"},
      {"vehicle block cut short before its group", "1 3\n1 1\n", ok, "",
       "v.dat (degree of freedom group 1 of 1, block 1, degree of freedom and value count; count on line 2): the file "
       "ends after line 2 before this record is complete"},
      {"bridge block cut short in its values", ok, "1 3\n1 1\n1 3\n1 1\n", "",
       "b.dat (value 3 of 3, block 1, degree of freedom group 1; count on line 3): the file ends after line 4 before "
       "this record is complete"},
      // A value count lowered with its values left, and a block beyond the
      // header's count: values that no read takes.
      {"values beyond a law's value count", "1 10\n1 1\n1 2\n7 1 2 3   law 7\n", ok, "",
       "v.dat (value 1 to 2, block 1, degree of freedom group 1; count on line 3): line 4 holds 2 more numbers after "
       "the last value that the count 2 asks for: a count lower than the values given, or values left in place when "
       "the count was changed; a text after the values must begin with a letter or \"!\""},
      {"a block beyond the id count", ok, "1 3\n1 1\n1 3\n1 1000 10\n2 1\n1 3\n1 1000 10\n", "",
       "b.dat (block 1 of 1; count on line 1): line 5 begins with a number after the file's last record, which ends "
       "on line 4: values that no count asks for (a count lower than the records given, or records left in place "
       "when a count was changed); lines after the last record must be text"},
  };
  // The cases run one after another, each with a fresh fixture, so no state from one read carries
  // into the next.
  for (const test::SpringRejectCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::SpringFiles f;
    c.model(*f.t);
    // A rejected file must stop the run with exit_error; the read must not return.
    EXPECT_EQ(test::expect_stop([&] { f.read(c.vehicle, c.bridge); }), exit_error);
    // The data-error line names NonlinearSpringParameters.dat even when the detail names v.dat or
    // b.dat.
    EXPECT_EQ(f.t.console(), c.message + test::data_error_line("\\NonlinearSpringParameters.dat", c.detail));
  }
}

}  // namespace
}  // namespace tb
