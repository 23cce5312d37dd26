/*
 * Tests the reader of BrakePara.dat. Brake commands below 10 leave the file unread and uncreated.
 * A well-formed file fills the brake sets and the per-type records. Each malformed or missing file
 * stops the run with a single data-error line. Every test builds its context through
 * BrakeCommands, calls read_brake_parameters, then inspects the brake tables, unit 97, the console
 * and the working directory.
 */
#include "input/brake_parameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/train_builders.h"
#include "test_support.h"

namespace tb {
namespace {

// One train of three vehicles of type 1 whose one speed stage has the brake
// command `command`.
struct BrakeCommands {
  test::TestContext t;

  // Fills every speed stage of the train with the same command, so the reader sees one command
  // value whichever stage it looks at.
  explicit BrakeCommands(float command) {
    // The per-type records are counted by this value, so a file must give exactly one brake set
    // line and one coupler line unless a test raises it.
    t->vehicles.vehicle_type_count = 1;
    test::make_fleet_trains(*t, {1, 1, 1}, 20.0);
    t->trains.brake_setting.fill(command);
  }
};

TEST(BrakeParametersFile, ReadOnlyWithABrakeMode) {
  // 9.99 sits just under the threshold of 10. None of these open unit 97, create the file or
  // allocate type_brake_set.
  for (float command : {0.0f, 0.5f, 9.99f}) {
    BrakeCommands b(command);
    read_brake_parameters(*b.t);
    EXPECT_FALSE(b.t->units.is_open(97));
    EXPECT_FALSE(std::filesystem::exists(b.t.dir / "BrakePara.dat"));
    EXPECT_FALSE(b.t->brakes.type_brake_set.allocated());
  }
}

TEST(BrakeParametersFile, SetsAndPerTypeRecords) {
  BrakeCommands b(300.0f);
  // With two types, the file needs two brake-set records followed by two coupler-spring records.
  b.t->vehicles.vehicle_type_count = 2;
  // Traced: count 3, with trailing text allowed after it; set 1 of kind 0 with five values 2 3 1 1
  // 4; set 2 of kind 2 with 5.9 40; set 3 of kind 3 with 1 2. Types 1 and 2 take sets 2 and 1,
  // then coupler springs 0 and 7. Text after a record's values must begin with a letter.
  test::write_file(b.t.dir / "BrakePara.dat",
                   "3  sets\n0\n2 3 1 1 4\n2\n5.9 40\n3\n1 2\n2 and more\n1\n0\n7\nno more sets\n");
  read_brake_parameters(*b.t);
  const BrakeParameters& bp = b.t->brakes;
  ASSERT_EQ(bp.brake_set_count, 3);
  EXPECT_EQ(bp.brake_kind(1), 0);
  EXPECT_EQ(bp.brake_shoe_count(1), 4.0f);
  // For a kind-0 set the stored force is derived from its values rather than read. Here it is 3
  // times 0.7853981 times 1e-6, written out in float so the comparison is exact.
  EXPECT_EQ(bp.brake_shoe_force(1), 3.0f * 0.7853981f * 1.0E-6f);
  EXPECT_EQ(bp.brake_shoe_count(2), 5.9f);
  EXPECT_EQ(bp.brake_shoe_force(2), 40.0f);
  EXPECT_EQ(bp.brake_kind(3), 3);
  EXPECT_EQ(bp.type_brake_set(1), 2);
  EXPECT_EQ(bp.type_brake_set(2), 1);
  EXPECT_EQ(bp.type_coupler_spring(1), 0);
  EXPECT_EQ(bp.type_coupler_spring(2), 7);
  // After a successful read, unit 97 is left open.
  EXPECT_TRUE(b.t->units.is_open(97));
  EXPECT_EQ(b.t.console(), "");
}

TEST(BrakeParametersFile, BadRecordsAndSetNumbersStop) {
  // A brake command of 10 or more needs the file: one that is not there
  // stops the run as not found and is not created.
  const std::string file = "BrakePara.dat";
  const std::string comment = "; a text after the values must begin with a letter or \"!\"";
  // In "zero shoe count", n = 0 makes the derived force scale infinite, so the stop reports inf.
  const struct {
    const char* what;
    const char* text;  // nullptr: no file
    std::string detail;
  } cases[] = {
      {"missing file", nullptr, file + " (needed by the brake commands of 10 or more): file not found"},
      {"empty file", "", file + ": the file is empty"},
      {"no sets for a type that needs one", "0\n1\n0\n",
       file + " (brake set of vehicle type 1): bad value 1, must name one of the file's 0 brake sets"},
      {"negative set count", "-1\n1\n0\n", file + " (number of brake sets): bad value -1, must be 0 or more"},
      {"set number above the count", "1\n2\n5 40\n2\n0\n",
       file + " (brake set of vehicle type 1): bad value 2, must name one of the file's 1 brake sets"},
      {"set number 0", "1\n2\n5 40\n0\n0\n",
       file + " (brake set of vehicle type 1): bad value 0, must name one of the file's 1 brake sets"},
      {"kind not a number", "1\nx\n5 40\n1\n0\n", file + " line 2 (set 1 of 1, kind; count on line 1): bad value "
                                                         "\"x\", not a number"},
      {"five values not all numbers", "1\n0\n2 3 x 1 4\n1\n0\n",
       file + " line 3 (set 1 of 1, values d, p, r, e, n; count on line 1): bad value \"x\", not a number"},
      {"zero shoe count", "1\n0\n2 3 1 1 0\n1\n0\n",
       file + " (set 1): bad value force scale inf, must be finite and 0 or more"},
      {"negative force scale", "1\n2\n5 -40\n1\n0\n",
       file + " (set 1): bad value force scale -40, must be finite and 0 or more"},
      {"per-type record not a number", "1\n2\n5 40\nx\n0\n",
       file + " line 4 (brake set of vehicle type 1): bad value \"x\", not a number"},
      {"coupler records missing", "1\n2\n5 40\n1\n",
       file + " (coupler spring of vehicle type 1): the file ends after line 4 before this record is complete"},
      // Kinds 0 and 1 give five values, 2 and 3 two; no other kind is defined.
      {"kind 4", "1\n4\n5 40\n1\n0\n",
       file + " (set 1 of 1, kind; count on line 1): bad value kind 4, must be 0 or 1 (a shoe brake set: d, p, r, e, "
              "n follow) or 2 or 3 (a notch brake set: notch level and force scale follow)"},
      {"kind -1", "1\n-1\n2 3 1 1 4\n1\n0\n",
       file + " (set 1 of 1, kind; count on line 1): bad value kind -1, must be 0 or 1 (a shoe brake set: d, p, r, "
              "e, n follow) or 2 or 3 (a notch brake set: notch level and force scale follow)"},
      // Each record on a line of its own: numbers left on a line would be
      // taken for the next record.
      {"a set's values on its kind's line", "1\n0 2 3 1 1 4\n1\n0\n",
       file + " (set 1 of 1, kind; count on line 1): line 2 holds 5 more numbers after the record's values: a set's "
              "kind stands on a line of its own, its values on the next" + comment},
      {"two brake sets on a line", "1\n2\n5 40\n1 1\n0\n",
       file + " (brake set of vehicle type 1): line 4 holds 1 more number after the record's values: one line a "
              "vehicle type: the brake sets of the 1 vehicle type, then their coupler spring ids" + comment},
      {"a set beyond the set count", "1\n2\n5 40\n2\n5 40\n1\n0\n",
       file + " (coupler spring of vehicle type 1): line 5 holds 1 more number after the record's values: one line "
              "a vehicle type: the brake sets of the 1 vehicle type, then their coupler spring ids" + comment},
      {"a line after the last coupler", "1\n2\n5 40\n1\n0\n0\n",
       file + " (coupler spring of vehicle type 1): line 6 begins with a number after the file's last record, which "
              "ends on line 5: values that no count asks for (a count lower than the records given, or records "
              "left in place when a count was changed); lines after the last record must be text"},
  };
  for (const auto& c : cases) {
    // A command of 100 is at or above 10, so every case needs the file.
    BrakeCommands b(100.0f);
    if (c.text) test::write_file(b.t.dir / "BrakePara.dat", c.text);
    // expect_stop yields 1 for a stop. Each case builds a fresh context, so consoles never mix.
    EXPECT_EQ(test::expect_stop([&] { read_brake_parameters(*b.t); }), 1) << c.what;
    EXPECT_EQ(b.t.console(), test::data_error_line("BrakePara.dat", c.detail)) << c.what;
    // The file exists afterwards only where the case wrote it, which proves a missing file is
    // never created.
    EXPECT_EQ(std::filesystem::exists(b.t.dir / "BrakePara.dat"), c.text != nullptr) << c.what;
  }
}

}  // namespace
}  // namespace tb
