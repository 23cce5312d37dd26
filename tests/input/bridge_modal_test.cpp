#include "input/bridge_modal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "input/bridge_modal_checks.h"
#include "interaction/spring_elements.h"
#include "platform/list_read.h"
#include "platform/texts.h"
#include "test_support.h"

namespace tb {
namespace {

// A bridge of five nodes (two per line in places) with three interface nodes,
// two spring elements, two output points and seven modes: substructure 1
// gives four, substructure 2 two, and mode 7 belongs to none. Three excluded
// ranges, the second and third on the line after the header.
const std::string kMaster =
    "5 3 2 2 7 3 2 2\n"
    "  6 7  7 7\n"
    "101 0.0 0.0 0.0   102 10.0 0.0 2.0\n"
    "103 20.0 1.0 5.0\n"
    "104 30.0 -1.5 0.5   105 40.0 0.0 0.0\n"
    "105 101 103\n"
    "101 105 0 7\n"
    "102 104 103 8\n"
    "103 2\n"
    "105 6\n"
    "2\n"
    "\n"
    "modal\\sub\n"
    "   \n"
    "a.txt\n"
    "4\n"
    "2.0 2.0 0.03 0.05\n"
    "modal\\sub\n"
    "b.txt\n"
    "2\n"
    "1.0 10.0 0.02 0.02\n"
    "Post\n"
    "0\n"
    "0\n";

// Modes listed out of order in the frequency table; every mode lists the
// same nodes, mode 3 with zeros; node 999 is not a bridge node; the file
// ends after the last mode.
const std::string kModalA =
    " MODAL ANALYSIS\n"
    " MODE  EIGENVALUE  FREQUENCY (cycle/sec)\n"
    "    1   88.8    1.5\n"
    "    3   1234.0  5.6\n"
    "    2   355.3   3.0\n"
    "    4   1.0     20.0\n"
    " PARTICIPATION\n"
    " DISPLACEMENT MODE SHAPES (N,m)\n"
    " ------------------------------\n"
    " NODE MODE UX UY UZ RX RY RZ  (N,m)\n"
    " 101 1  0.1 0.2 0.3 0.4 0.5 0.6\n"
    " 102 1  1.1 1.2 1.3 1.4 1.5 1.6\n"
    " 999 1  9 9 9 9 9 9\n"
    " 103 1  1 2 3 4 5 6\n"
    " 105 1  0 0 0 0 0 0\n"
    " 101 2  0 0 0 0 0 0\n"
    " 102 2  2.1 2.2 2.3 2.4 2.5 2.6\n"
    " 999 2  9 9 9 9 9 9\n"
    " 103 2  0 0 0 0 0 0\n"
    " 105 2  0 0 0 0 0 0\n"
    " 101 3  0 0 0 0 0 0\n"
    " 102 3  0 0 0 0 0 0\n"
    " 999 3  9 9 9 9 9 9\n"
    " 103 3  0 0 0 0 0 0\n"
    " 105 3  0 0 0 0 0 0\n"
    " 101 4  4.1 4.2 4.3 4.4 4.5 4.6\n"
    " 102 4  0 0 0 0 0 0\n"
    " 999 4  9 9 9 9 9 9\n"
    " 103 4  0 0 0 0 0 0\n"
    " 105 4  -4.1 -4.2 -4.3 -4.4 -4.5 -4.6\n";

// The line after the first "(N,m)" line is itself the second; the file holds
// one mode more than it is asked for. Node 105, which moves in file a, is a
// support of this substructure: it turns, but does not translate.
const std::string kModalB =
    " FREQUENCIES (cycle/sec)\n"
    "  1  0.0  2.0\n"
    "  2  0.0  4.0\n"
    " DISPLACEMENTS (N,m)\n"
    " NODE MODE (N,m)\n"
    " 103 1 0 0 0 0 0 0\n"
    " 104 1 0.5 0 0 0 0 0.01\n"
    " 105 1 0 0 0 0 0 0.02\n"
    " 103 2 0 1 0 0 0 0\n"
    " 104 2 0 0 0 0 0 0\n"
    " 105 2 0 0 0 0 0 0\n"
    " 103 3 7 7 7 7 7 7\n";

struct BridgeCase {
  test::TestContext t;
  explicit BridgeCase(std::optional<std::string> master = kMaster, const std::string& a = kModalA,
                      const std::string& b = kModalB) {
    t->control.input_path = "case";
    t->solution.bridge_vertical_is_z = 1;
    if (master) test::write_file(t.dir / "case/Modal_Substructure_Bridge.dat", *master);
    test::write_file(t.dir / "modal/sub/a.txt", a);
    test::write_file(t.dir / "modal/sub/b.txt", b);
  }
  BridgeModalModel& bridge() { return t->bridge; }
  int stop_of(void (*routine)(RunContext&)) {
    return test::expect_stop([&] { routine(*t); });
  }
};

std::string error_line(std::string_view label, std::string_view detail) { return test::data_error_line(label, detail); }

std::string progress_line(int mode, int file) {
  return "   " + std::string(text::preprocessing_no) + format_integer(mode, 5) + "  " +
         std::string(text::displacement_modes_from) + format_integer(file, 5) + "   " +
         std::string(text::files_read_ok) + "\n";
}

template <class T, int R>
std::vector<T> values(const Array<T, R>& a) {
  return {a.data(), a.data() + a.size()};
}

TEST(BridgeModal, FixtureBridgeIsReadAndPrepared) {
  BridgeCase c;
  prepare_bridge_modal_data(*c.t);
  map_bridge_interface_nodes(*c.t);
  map_bridge_output_nodes(*c.t);
  map_bridge_spring_nodes(*c.t);
  const BridgeModalModel& b = c.bridge();

  EXPECT_EQ(b.bridge_node_count, 5);
  EXPECT_EQ(b.bridge_mode_count, 7);
  EXPECT_EQ(values(b.node_numbers), (std::vector<std::int32_t>{101, 102, 103, 104, 105}));
  // z-upward input: (y, z) := (z, -y).
  EXPECT_EQ(values(b.node_coordinates), (std::vector<float>{0, 10, 20, 30, 40,  //
                                                            0, 2, 5, 0.5f, 0,   //
                                                            0, 0, -1, 1.5f, 0}));
  EXPECT_EQ(values(b.interface_nodes), (std::vector<std::int32_t>{5, 1, 3}));
  EXPECT_EQ(values(b.spring_elements), (std::vector<std::int32_t>{1, 2, 5, 4, 0, 3, 7, 8}));
  EXPECT_EQ(values(b.output_points), (std::vector<std::int32_t>{3, 5, 2, 6}));

  // The second value of a frequency record is overwritten by the third; the
  // second file's modes follow the first's; mode 7 has none.
  EXPECT_EQ(values(b.mode_frequency), (std::vector<float>{1.5f, 3.0f, 5.6f, 20.0f, 2.0f, 4.0f, 0.0f}));

  // Shapes, components converted like the axes; modes 2, 6 and 7 excluded
  // (pairs (2, 2), (6, 7) and (7, 7)), mode 3 is all zeros, node 999 and
  // the second file's third mode are not read.
  Array3<float> shapes(7, 5, 6);
  auto set = [&](int mode, int node, std::vector<float> v) {
    for (int k = 1; k <= 6; ++k) shapes(mode, node, k) = v[k - 1];
  };
  set(1, 1, {0.1f, 0.3f, -0.2f, 0.4f, 0.6f, -0.5f});
  set(1, 2, {1.1f, 1.3f, -1.2f, 1.4f, 1.6f, -1.5f});
  set(1, 3, {1, 3, -2, 4, 6, -5});
  set(4, 1, {4.1f, 4.3f, -4.2f, 4.4f, 4.6f, -4.5f});
  set(4, 5, {-4.1f, -4.3f, 4.2f, -4.4f, -4.6f, 4.5f});
  set(5, 4, {0.5f, 0, 0, 0, 0.01f, 0});
  set(5, 5, {0, 0, 0, 0, 0.02f, 0});
  EXPECT_EQ(values(b.mode_shapes), values(shapes));

  // Excluded pairs stored as read.
  EXPECT_EQ(b.excluded_range_count, 3);
  EXPECT_EQ(std::vector<std::int32_t>(b.excluded_mode_ranges.data(), b.excluded_mode_ranges.data() + 6),
            (std::vector<std::int32_t>{2, 2, 6, 7, 7, 7}));

  // Damping: substructure 1 constant (F2 - 1e-6 <= F1), substructure 2
  // Rayleigh through 0.02 at 1 and 10 Hz for its modes and the mode after
  // them, which without a frequency gets 0.
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(b.mode_damping_ratio(j), 0.03f) << j;
  const double w1 = 2 * M_PI * 1.0, w2 = 2 * M_PI * 10.0, xi = 0.02;
  auto rayleigh = [&](double f) {
    const double w = 2 * M_PI * f;
    return xi * (w1 * w2 / w + w) / (w1 + w2);
  };
  EXPECT_NEAR(b.mode_damping_ratio(5), rayleigh(2.0), 5e-9);
  EXPECT_NEAR(b.mode_damping_ratio(6), rayleigh(4.0), 5e-9);
  EXPECT_EQ(b.mode_damping_ratio(7), 0.0f);
  EXPECT_EQ(values(b.mode_damping_ratio_work), std::vector<float>(7, 0.0f));

  EXPECT_EQ(b.substructure_count, 2);
  EXPECT_EQ(b.substructure_dirs(1), "modal\\sub");
  EXPECT_EQ(b.substructure_files(2), "b.txt");
  EXPECT_EQ(values(b.substructure_mode_counts), (std::vector<std::int32_t>{4, 2}));
  EXPECT_EQ(b.output_point_response.extent(1), 2);
  EXPECT_EQ(b.interface_point_modes.extent(2), 7);
  EXPECT_FALSE(c.t->units.is_open(c.t->control.unit_bridge_master));
  EXPECT_FALSE(c.t->units.is_open(c.t->control.unit_modal_file));

  // One progress line per mode of every file, mode 3 of file 1 included;
  // then the count of the modes without a frequency (mode 7).
  EXPECT_EQ(c.t.console(), progress_line(1, 1) + progress_line(2, 1) + progress_line(3, 1) +
                               progress_line(4, 1) + progress_line(1, 2) + progress_line(2, 2) +
                               " Warning: bridge modes without a frequency: 1 of 7; their quasi-static modal "
                               "displacement is written as 0.\n");
}

TEST(BridgeModal, OnlyAxisConventionOneConverts) {
  for (std::int32_t convention : {0, 2}) {
    BridgeCase c;
    c.t->solution.bridge_vertical_is_z = convention;
    prepare_bridge_modal_data(*c.t);
    const BridgeModalModel& b = c.bridge();
    EXPECT_EQ(b.node_coordinates(3, 2), 1.0f);
    EXPECT_EQ(b.node_coordinates(3, 3), 5.0f);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(b.mode_shapes(1, 3, k), static_cast<float>(k));
  }
}

TEST(BridgeModal, SecondMasterReadGivesTheRawModelAgain) {
  // The first read, on a unit that an earlier reader has moved on.
  BridgeCase first;
  first.t->units.open(4, "case/Modal_Substructure_Bridge.dat", OpenMode::unknown, UnitForm::text);
  read_list(first.t->units, 4, {});
  read_list(first.t->units, 4, {});
  read_bridge_modal_master(*first.t);

  // The start-up reading, the maps, then the second read of the recovery.
  BridgeCase c;
  prepare_bridge_modal_data(*c.t);
  map_bridge_interface_nodes(*c.t);
  map_bridge_output_nodes(*c.t);
  map_bridge_spring_nodes(*c.t);
  BridgeModalModel& b = c.bridge();
  const float* shapes = b.mode_shapes.data();
  const std::int32_t* nodes = b.node_numbers.data();
  const float* modes = b.interface_point_modes.data();
  b.interface_point_modes(1, 1, 1) = 3.0f;  // as the track set-up leaves it
  b.output_point_response(1, 1) = 1.0f;     // as the output leaves it
  read_bridge_modal_master(*c.t);

  const BridgeModalModel& a = first.bridge();
  EXPECT_EQ(b.bridge_node_count, a.bridge_node_count);
  EXPECT_EQ(b.interface_node_count, a.interface_node_count);
  EXPECT_EQ(b.spring_element_count, a.spring_element_count);
  EXPECT_EQ(b.output_point_count, a.output_point_count);
  EXPECT_EQ(b.bridge_mode_count, a.bridge_mode_count);
  EXPECT_EQ(b.excluded_range_count, a.excluded_range_count);
  EXPECT_EQ(values(b.node_numbers), values(a.node_numbers));
  EXPECT_EQ(values(b.node_coordinates), values(a.node_coordinates));
  EXPECT_EQ(values(b.interface_nodes), values(a.interface_nodes));
  EXPECT_EQ(values(b.spring_elements), values(a.spring_elements));
  EXPECT_EQ(values(b.output_points), values(a.output_points));
  EXPECT_EQ(values(b.output_point_response), values(a.output_point_response));
  EXPECT_EQ(values(b.mode_frequency), values(a.mode_frequency));
  EXPECT_EQ(values(b.mode_damping_ratio), values(a.mode_damping_ratio));
  EXPECT_EQ(values(b.mode_damping_ratio_work), values(a.mode_damping_ratio_work));
  EXPECT_EQ(values(b.mode_shapes), values(a.mode_shapes));
  EXPECT_EQ(values(b.interface_point_key), values(a.interface_point_key));
  EXPECT_EQ(values(b.interface_point_modes), values(a.interface_point_modes));
  EXPECT_EQ(b.substructure_count, a.substructure_count);
  EXPECT_EQ(values(b.substructure_dirs), values(a.substructure_dirs));
  EXPECT_EQ(values(b.substructure_files), values(a.substructure_files));
  EXPECT_EQ(values(b.substructure_mode_counts), values(a.substructure_mode_counts));
  EXPECT_EQ(values(b.damping_frequency_1), values(a.damping_frequency_1));
  EXPECT_EQ(values(b.damping_frequency_2), values(a.damping_frequency_2));
  EXPECT_EQ(values(b.damping_ratio_1), values(a.damping_ratio_1));
  EXPECT_EQ(values(b.damping_ratio_2), values(a.damping_ratio_2));

  // Raw numbers, nothing prepared; the tables kept their storage.
  EXPECT_EQ(b.interface_nodes(1), 105);
  EXPECT_EQ(b.node_coordinates(3, 2), 1.0f);
  EXPECT_EQ(values(b.mode_shapes), std::vector<float>(7 * 5 * 6, 0.0f));
  EXPECT_EQ(b.mode_shapes.data(), shapes);
  EXPECT_EQ(b.node_numbers.data(), nodes);
  EXPECT_EQ(b.interface_point_modes.data(), modes);

  // Unit 4 stands at the record after the last damping values.
  std::string line;
  EXPECT_EQ(read_text_record(c.t->units, 4, line, 128), 0);
  EXPECT_EQ(line, "Post");
}

TEST(BridgeModal, MasterWithoutNodesPassesOverTheNodeRecord) {
  BridgeCase c("0 1 0 0 0 0\nthis record holds no nodes\n 7\n0\nPost\n");
  read_bridge_modal_master(*c.t);
  EXPECT_EQ(values(c.bridge().interface_nodes), std::vector<std::int32_t>{7});
  EXPECT_EQ(c.bridge().substructure_count, 0);
  EXPECT_EQ(c.t.console(), "");
}

TEST(BridgeModal, MasterFileErrors) {
  const std::string master = "\\Modal_Substructure_Bridge.dat";
  const std::string output = "\\Modal_Substructure_Bridge.dat:BridgeNodeOutput";
  const std::string springs = "\\Modal_Substructure_Bridge.dat:BridgeNonlinearSpringNode";
  const std::string file = "case/Modal_Substructure_Bridge.dat";
  const auto left_over = [](int count) {
    return " after the last value that the count " + std::to_string(count) +
           " asks for: a count lower than the values given, or values left in place when the count was changed; a "
           "text after the values must begin with a letter or \"!\"";
  };
  // An entry read on its own has the length of its record.
  const std::string entry_left_over =
      " after the last value of this record: a value too many, or values left in place when a count was changed; a "
      "text after the values must begin with a letter or \"!\"";
  const std::string too_many =
      " " + std::string(text::too_many_modes) + "\n" +
      error_line(master, file + " (substructure mode counts): bad value 35 modes in the substructures (mode counts "
                                "on lines 6 and 10), must be at most 34, the header's mode count (line 1)");
  struct Case {
    const char* what;
    std::optional<std::string> file;
    std::string console;
  };
  const Case cases[] = {
      {"missing file", std::nullopt, error_line(master, file + ": file not found")},
      {"empty file", "", error_line(master, file + ": the file is empty")},
      {"ends before a file line", "0 0 0 0 3 0\n\n1\nmodal\n\n   \n",
       error_line(master, file + " (substructure 1 of 1, file line; count on line 3): the file ends after line 6 "
                                 "before this record is complete")},
      {"last damping record short", "0 0 0 0 3 0\n\n1\nd\nf\n3\n1.0 2.0 0.02\n",
       error_line(master, file + " (substructure 1 of 1, damping frequencies and ratios; count on line 3): the file "
                                 "ends after line 7 before this record is complete")},
      {"fewer substructures than announced", "0 0 0 0 3 0\n\n2\nd\nf\n3\n1 2 0.02 0.02\n",
       error_line(master, file + " (substructure 2 of 2, directory line; count on line 3): the file ends after line 7 "
                                 "before this record is complete")},
      {"a letter in the node table", "2 0 0 0 3 0\n1 0 0 0\n2 l 0 0\n0\n",
       error_line(master, file + " line 3 (node 2 of 2; count on line 1): bad value \"l\", not a number")},
      {"a real for a mode count", "0 0 0 0 3 0\n\n1\nd\nf\n3.\n0 0 0.02 0.02\n",
       error_line(master, file + " line 6 (substructure 1 of 1, mode count; count on line 3): bad value \"3.\", must "
                                 "be a whole number")},
      {"a null value for a mode count", "0 0 0 0 3 0\n\n1\nd\nf\n,\n0 0 0.02 0.02\n",
       error_line(master, file + " line 6 (substructure 1 of 1, mode count; count on line 3): bad value \",\", a null "
                                 "value where a value is needed")},
      {"more excluded ranges than the table", "0 0 0 0 3 101\n\n0\n",
       error_line(master, file + " (header: counts and excluded mode ranges): bad value excluded range count "
                                 "101, must be at most 100")},
      {"negative mode count", "0 0 0 0 -1 0\n\n0\n",
       error_line(master, file + " (header: counts and excluded mode ranges): bad value mode count -1, must be 0 "
                                 "or more")},
      {"negative spring element count", "0 0 -1 0 3 0\n\n0\n",
       error_line(master, file + " (header: counts and excluded mode ranges): bad value spring element count -1, "
                                 "must be 0 or more")},
      {"negative excluded range count", "0 0 0 0 3 -1\n\n0\n",
       error_line(master, file + " (header: counts and excluded mode ranges): bad value excluded range count -1, "
                                 "must be 0 or more")},
      {"a node count that the file cannot hold", "100000000 0 0 0 3 0\n1 0 0 0\n0\n",
       error_line(master, file + " (header: counts and excluded mode ranges): bad value node count 100000000, more "
                                 "records than the 5 values that the rest of the file holds")},

      {"negative substructure mode count", "0 0 0 0 3 0\n\n2\nd\nf\n-1\n0 0 0.02 0.02\nd\nf\n2\n0 0 0.02 0.02\n",
       error_line(master, file + " (substructure 1, mode count): bad value -1, must be 0 or more")},
      {"output direction code 7", "1 0 0 1 0 0\n5 0 0 0\n5 7\n0\n",
       error_line(output, file + " (output points): bad value direction 7 of output point 1, must be 1 to 6")},
      {"output direction code 0", "1 0 0 2 0 0\n5 0 0 0\n5 1 5 0\n0\n",
       error_line(output, file + " (output points): bad value direction 0 of output point 2, must be 1 to 6")},
      {"more modes than the bridge has", "0 0 0 0 34 0\n\n2\nd\nf\n20\n0 0 0.02 0.02\nd\ng\n15\n0 0 0.02 0.02\n",
       too_many},
      // Numbers left on the last line of a record whose length a count gives:
      // a count lowered with its values left in place.
      {"an excluded range left after its count", "0 0 0 0 3 0 2 2\n\n0\n",
       error_line(master, file + " (excluded mode range count 0; count on line 1): line 1 holds 2 more numbers" +
                              left_over(0))},
      {"a node left on the last node line", "1 0 0 0 3 0\n1 0 0 0  2 0 0 0\n0\n",
       error_line(master, file + " (node 1 to 1; count on line 1): line 2 holds 4 more numbers" + left_over(1))},
      {"an interface node left", "1 2 0 0 3 0\n1 0 0 0\n1 1 1\n0\n",
       error_line(master, file + " (interface node 1 to 2; count on line 1): line 3 holds 1 more number" +
                              left_over(2))},
      {"a spring-damper element left", "2 0 1 0 3 0\n1 0 0 0\n2 1 0 0\n1 2 0 5 2 1 0 5\n0\n",
       error_line(master, file + " (spring-damper element 1 to 1; count on line 1): line 4 holds 4 more numbers" +
                              left_over(1))},
      {"an output point left", "1 0 0 1 3 0\n1 0 0 0\n1 2 1 3\n0\n",
       error_line(master, file + " (output point 1 to 1; count on line 1): line 3 holds 2 more numbers" +
                              left_over(1))},
      {"a second mode count", "0 0 0 0 3 0\n\n1\nd\nf\n3 3\n0 0 0.02 0.02\n",
       error_line(master, file + " (substructure 1 of 1, mode count; count on line 3): line 6 holds 1 more number" +
                              entry_left_over)},
      {"a fifth damping value", "0 0 0 0 3 0\n\n1\nd\nf\n3\n1 30 0.02 0.02 0.05\n",
       error_line(master, file + " (substructure 1 of 1, damping frequencies and ratios; count on line 3): line 7 "
                                 "holds 1 more number" +
                                 entry_left_over)},
      // Excluded mode ranges must lie within the bridge's modes, first to
      // last: none is put in order or cut to fit.
      {"a reversed excluded range", "0 0 0 0 11 1 5 2\n\n0\n",
       error_line(master, file + " (excluded mode range 1 of 1; count on line 1): bad value 5 to 2, reversed: a "
                                 "range gives its first mode, then its last (2 5)")},
      {"an excluded range beyond the bridge's modes", "0 0 0 0 11 2 1 1 12 12\n\n0\n",
       error_line(master, file + " (excluded mode range 2 of 2; count on line 1): bad value 12 to 12, beyond the "
                                 "bridge's 11 modes: the bridge's modes are 1 to 11, the header's mode count")},
      {"an excluded range from mode 0", "0 0 0 0 11 1\n 0 3\n\n0\n",
       error_line(master, file + " (excluded mode range 1 of 1; count on line 1): bad value 0 to 3, below mode 1: "
                                 "the bridge's modes are 1 to 11, the header's mode count")},
      {"a spring-damper element from a node to itself", "2 0 2 0 3 0\n1 0 0 0\n2 1 0 0\n1 2 0 5\n2 2 0 5\n0\n",
       error_line(springs, file + " (spring-damper element 2): bad value nodes I and J both 2: an element from a "
                                  "node to itself is never stretched, its spring and damper act on nothing")},
      // One modal file for two substructures: its modes would be taken twice.
      {"one modal file in two substructures",
       "0 0 0 0 5 0\n\n2\nmodal\\sub\na.txt\n2\n0 0 0.02 0.02\nmodal/./sub/\na.txt\n2\n0 0 0.02 0.02\n",
       error_line(master, file + " (substructure 2 of 2, file line; count on line 3): modal file modal/sub/a.txt, "
                                 "which substructure 1 names too: its modes would be taken twice and their shapes add, "
                                 "as if that part of the bridge were twice as flexible; each substructure needs a "
                                 "modal file of its own")},
  };
  for (const Case& k : cases) {
    BridgeCase c(k.file);
    EXPECT_EQ(c.stop_of(read_bridge_modal_master), 1) << k.what;
    EXPECT_EQ(c.t.console(), k.console) << k.what;
  }
  // Mode shapes of more nodes and modes than any machine holds stop before
  // anything is allocated, with the size they ask for.
  BridgeCase huge("1000 0 0 0 2000000000 0\n4000*0\n0\n");
  EXPECT_EQ(huge.stop_of(read_bridge_modal_master), 1);
  const std::string data_error = test::data_error_line(master);
  const std::string stop = data_error.substr(0, data_error.find('\n') + 1) + " " + file +
                           " (header: counts and excluded mode ranges): counts that ask for tables (48024.0 GB), "
                           "more than the ";
  EXPECT_EQ(huge.t.console().rfind(stop, 0), 0u) << huge.t.console();
  EXPECT_FALSE(huge.bridge().mode_shapes.allocated());
  // As many modes as the bridge has is accepted.
  BridgeCase ok("0 0 0 0 35 0\n\n2\nd\nf\n20\n0 0 0.02 0.02\nd\ng\n15\n0 0 0.02 0.02\n");
  read_bridge_modal_master(*ok.t);
  EXPECT_EQ(ok.bridge().substructure_count, 2);
}

TEST(BridgeModal, ModalFileErrors) {
  // One substructure of two modes in "modal\sub\a.txt".
  const std::string master = "1 0 0 0 2 0\n101 0 0 0\n1\nmodal\\sub\na.txt\n2\n0 0 0.02 0.02\n";
  const std::string label = "In Modal_Substructure_Bridge.dat:modal\\sub\\a.txt";
  const std::string head = "(cycle/sec)\n1 0 1.0\n2 0 2.0\n(N,m)\n-\n(N,m)\n";
  const std::string shape_headers =
      ": the title of the displacement mode shapes and the column header before their records must each hold it";
  const std::string two_modes = ", but case/Modal_Substructure_Bridge.dat line 6 gives substructure 1 2 modes";
  const std::string mode_by_mode =
      ": the records must come mode by mode, every record of mode 1, then every record of mode 2, and so on";
  struct Case {
    const char* what;
    std::optional<std::string> file;
    std::string console;
  };
  const Case cases[] = {
      {"missing modal file", std::nullopt,
       error_line(label,
                  "modal/sub/a.txt (the modal file of substructure 1, named from the working directory): "
                  "file not found")},
      {"no frequency table", "(N,m)\n-\n(N,m)\n101 1 1 2 3 4 5 6\n",
       error_line(label,
                  "modal/sub/a.txt: the file ends after line 4 without a line holding \"(cycle/sec)\" "
                  "before the frequency table")},
      // The title and the column header of the shape table must each hold
      // "(N,m)": the stop says which of them lacks it.
      {"no \"(N,m)\" in the column header", "(cycle/sec)\n1 0 1.0\n2 0 2.0\n(N,m)\n-\n101 1 1 2 3 4 5 6\n",
       error_line(label,
                  "modal/sub/a.txt: line 4 holds \"(N,m)\", but line 5, the last before the mode-shape records, does "
                  "not" +
                      shape_headers)},
      {"no \"(N,m)\" in the title", "(cycle/sec)\n1 0 1.0\n2 0 2.0\nTITLE\n(N,m)\n101 1 1 2 3 4 5 6\n",
       error_line(label,
                  "modal/sub/a.txt: line 5 holds \"(N,m)\" and the mode-shape records follow it, but no line before it "
                  "does" +
                      shape_headers)},
      {"no \"(N,m)\" at all", "(cycle/sec)\n1 0 1.0\n2 0 2.0\nTITLE\n-\n101 1 1 2 3 4 5 6\n",
       error_line(label, "modal/sub/a.txt: no line after line 3 holds \"(N,m)\"" + shape_headers)},
      {"frequency record of mode 3", "(cycle/sec)\n1 0 1.0\n3 0 2.0\n(N,m)\n-\n(N,m)\n",
       error_line(label, "modal/sub/a.txt (frequency table, record 2 of 2): bad value mode number 3, must be 1 to 2")},
      {"frequency record of mode 0", "(cycle/sec)\n0 0 1.0\n",
       error_line(label, "modal/sub/a.txt (frequency table, record 1 of 2): bad value mode number 0, must be 1 to 2")},
      {"a frequency that is not a number", "(cycle/sec)\n1 0 1.0\n2 0 2.O\n(N,m)\n-\n(N,m)\n",
       error_line(label, "modal/sub/a.txt line 3 (frequency table, record 2 of 2): bad value \"2.O\", not a number")},
      // Tables that end before the master file's mode count (line 6) name
      // both counts.
      {"fewer frequency records than modes", "(cycle/sec)\n1 0 1.0\n(N,m)\n-\n(N,m)\n",
       error_line(label, "modal/sub/a.txt: the frequency table holds 1 mode (line 2)" + two_modes)},
      {"no frequency record", "(cycle/sec)\n(N,m)\n-\n(N,m)\n",
       error_line(label, "modal/sub/a.txt: the frequency table after line 1 holds no mode" + two_modes)},
      {"file ends before mode 2", head + "101 1 1 2 3 4 5 6\n",
       progress_line(1, 1) +
           error_line(label, "modal/sub/a.txt: the displacement mode shapes end after mode 1 (line 7)" + two_modes)},
      {"text before mode 2", head + "101 1 1 2 3 4 5 6\nend of table\n101 2 1 1 1 1 1 1\n",
       progress_line(1, 1) +
           error_line(label, "modal/sub/a.txt: the displacement mode shapes end after mode 1 (line 7)" + two_modes)},
      {"no shape record", head,
       progress_line(1, 1) +
           error_line(label, "modal/sub/a.txt: the displacement mode shapes after line 6 hold no record" + two_modes)},
      // A record cut short is named as such, on its line, not as the end of
      // the table.
      {"file ends inside a record of mode 2", head + "101 1 1 2 3 4 5 6\n101 2 1 2\n",
       error_line(label, "modal/sub/a.txt (displacement mode shapes): line 8 holds 4 values where a record takes 8, "
                         "its node, its mode and six components: a value missing from it; the file ends before the "
                         "rest")},
      // A record a value short would take the first value of the next
      // record's line and lose that record: the stop names the short line.
      {"a record a value short, before another", head + "101 1 1 2 3 4 5\n101 2 1 1 1 1 1 1\n",
       error_line(label, "modal/sub/a.txt (displacement mode shapes): line 7 holds 7 values where a record takes 8, "
                         "its node, its mode and six components: a value missing from it; its read took the rest "
                         "from line 8 and left 7 more numbers there, the record of that line, which no read takes")},
      {"the last record a value short, before a line of text",
       head + "101 1 1 2 3 4 5 6\n101 2 1 1 1 1 1\nStress resultants\n",
       error_line(label, "modal/sub/a.txt (displacement mode shapes): line 8 holds 7 values where a record takes 8, "
                         "its node, its mode and six components: a value missing from it; its read ran on to line 9 "
                         "for the rest, where \"Stress\" is no number")},
      {"a shape value that is not a number in the last mode", head + "101 1 1 2 3 4 5 6\n101 2 1 1 1 1 l 1\n",
       error_line(label, "modal/sub/a.txt line 8 (displacement mode shapes): bad value \"l\", not a number")},
      // 0 is a rigid-body mode; below it the modal damping would change sign.
      {"a negative frequency", "(cycle/sec)\n1 0 0.0\n2 0 -2.0\n(N,m)\n-\n(N,m)\n",
       error_line(label,
                  "modal/sub/a.txt (frequency table, record 2 of 2): bad value frequency -2 Hz of mode 2, must be 0 "
                  "or more (0: a rigid-body mode)")},
      // A mode given twice leaves the other without a frequency.
      {"a frequency table that gives mode 1 twice", "(cycle/sec)\n1 0 1.0\n1 0 2.0\n(N,m)\n-\n(N,m)\n",
       error_line(label,
                  "modal/sub/a.txt (frequency table, record 2 of 2): bad value mode number 1, given on line 2 too: "
                  "the first 2 records must give each of modes 1 to 2 once")},
      // Shape records must come mode by mode: written node by node, the
      // records of node 102 would come after the last mode's and be lost.
      {"shape records node by node", head + "101 1 1 2 3 4 5 6\n101 2 1 1 1 1 1 1\n102 1 1 2 3 4 5 6\n"
                                            "102 2 1 1 1 1 1 1\n",
       progress_line(1, 1) + error_line(label, "modal/sub/a.txt (displacement mode shapes): line 9 holds a record of "
                                               "mode 1 (node 102) after one of mode 2 (line 8)" + mode_by_mode)},
      // ... also when the file holds more modes than the substructure takes:
      // the records after the last mode taken are read for their order.
      {"shape records node by node, of more modes than taken",
       head + "101 1 1 2 3 4 5 6\n101 2 1 1 1 1 1 1\n101 3 1 1 1 1 1 1\n102 1 1 2 3 4 5 6\n",
       progress_line(1, 1) + progress_line(2, 1) +
           error_line(label, "modal/sub/a.txt (displacement mode shapes): line 10 holds a record of mode 1 (node 102) "
                             "after one of mode 3 (line 9)" + mode_by_mode)},
      // Modes listed 2, 1: mode 1 would stay zero.
      {"modes out of order", head + "101 2 1 1 1 1 1 1\n101 1 1 2 3 4 5 6\n",
       progress_line(1, 1) + error_line(label, "modal/sub/a.txt (displacement mode shapes): line 8 holds a record of "
                                               "mode 1 (node 101) after one of mode 2 (line 7)" + mode_by_mode)},
  };
  for (const Case& k : cases) {
    BridgeCase c(master);
    if (k.file)
      test::write_file(c.t.dir / "modal/sub/a.txt", *k.file);
    else
      std::filesystem::remove(c.t.dir / "modal/sub/a.txt");
    EXPECT_EQ(c.stop_of(prepare_bridge_modal_data), 1) << k.what;
    EXPECT_EQ(c.t.console(), k.console) << k.what;
  }
}

TEST(BridgeModal, FrequencyRecordsAgreeWithThemselvesWhereTheTitleNamesTheirValues) {
  // One substructure of two modes; the title names the circular frequency
  // and the period, as the example's file does, unless a case gives its own.
  const std::string master = "1 0 0 0 2 0\n101 0 0 0\n1\nmodal\\sub\na.txt\n2\n0 0 0.02 0.02\n";
  const std::string label = "In Modal_Substructure_Bridge.dat:modal\\sub\\a.txt";
  const std::string title = " MODE  CIRCULAR FREQUENCY (rad/s)  FREQUENCY (cycle/sec)  PERIOD (s)\n";
  const auto file = [](const std::string& title, const std::string& record) {
    return " FREE VIBRATION\n" + title + record + "\n    2   12.566371  2.000000  0.500000\n(N,m)\n-\n(N,m)\n" +
           "101 1 0 1 0 0 0 0\n101 2 0 0 1 0 0 0\n";
  };
  const std::string agree =
      ", which must agree within the rounding of the digits written (f = circular frequency / 2 pi, period = 1/f): ";
  const std::string comma = "; probably a decimal comma, which separates two values: write a decimal point";
  struct Case {
    const char* what;
    std::string title, record;
    std::string stop;  // the line after the file's data-error line, or none
  };
  const Case cases[] = {
      {"values that agree", title, "    1   6.283185  1.000000  1.000000", ""},
      {"values that agree within the digits written", title, "    1   6.28  1.00  1.0", ""},
      {"no period written", title, "    1   6.283185  1.000000", ""},
      {"a rigid-body mode", title, "    1   0.000000  0.000000  0.000000", ""},
      // The frequency with a decimal comma reads as 4 and 569873.
      {"a decimal comma in the frequency", title, "    1   28.713357  4,569873  0.218824",
       "modal/sub/a.txt (frequency table, record 1 of 2): bad value line 3: circular frequency 28.713357 rad/s, "
       "frequency 4 Hz, period 569873 s" + agree + "28.713357 rad/s is 4.57 Hz, 569873 s is 1.755e-06 Hz" + comma},
      // The frequency is read right, but the period is 0 and 1.
      {"a decimal comma in the period", title, "    1   6.283185  1.000000  0,999999",
       "modal/sub/a.txt (frequency table, record 1 of 2): bad value line 3: circular frequency 6.283185 rad/s, "
       "frequency 1.000000 Hz, period 0 s" + agree + "6.283185 rad/s is 1 Hz, 0 s is no frequency" + comma},
      {"a mistyped circular frequency", title, "    1   6.5  1.000000",
       "modal/sub/a.txt (frequency table, record 1 of 2): bad value line 3: circular frequency 6.5 rad/s, frequency "
       "1.000000 Hz" + agree + "6.5 rad/s is 1.035 Hz; probably a mistyped value or a value missing from the line"},
      // A title that names neither leaves the other values alone.
      {"a title of an eigenvalue", " MODE  EIGENVALUE  FREQUENCY (cycle/sec)\n", "    1   39.48  4,569873", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    BridgeCase c(master, file(k.title, k.record));
    if (k.stop.empty()) {
      prepare_bridge_modal_data(*c.t);
      continue;
    }
    EXPECT_EQ(c.stop_of(prepare_bridge_modal_data), 1);
    EXPECT_EQ(c.t.console(), error_line(label, k.stop));
  }
}

TEST(BridgeModal, EveryModeOfAModalFileListsTheSameNodes) {
  const std::string master = "2 0 0 0 3 0\n101 0 0 0\n102 1 0 0\n1\nmodal\\sub\na.txt\n3\n0 0 0.02 0.02\n";
  const std::string label = "In Modal_Substructure_Bridge.dat:modal\\sub\\a.txt";
  const std::string head = "(cycle/sec)\n1 0 1.0\n2 0 2.0\n3 0 3.0\n(N,m)\n-\n(N,m)\n";
  const std::string table = "modal/sub/a.txt (displacement mode shapes): bad value ";
  const std::string same = ", but every mode of a modal file lists the same nodes; probably ";
  struct Case {
    const char* what;
    std::string records;
    std::string stop;  // the line after the data-error line, or none
  };
  const Case cases[] = {
      {"every mode lists both nodes, in any order",
       "101 1 0 1 0 0 0 0\n102 1 0 2 0 0 0 0\n102 2 0 0 0 0 0 0\n101 2 0 0 1 0 0 0\n101 3 1 0 0 0 0 0\n"
       "102 3 0 0 0 0 0 0\n",
       ""},
      {"a record wrapped over two lines",
       "101 1 0 1 0\n0 0 0\n102 1 0 2 0 0 0 0\n101 2 0 0 1 0 0 0\n102 2 0 0 0 0 0 0\n101 3 1 0 0 0 0 0\n"
       "102 3 0 0 0 0 0 0\n",
       ""},
      {"a record lost from mode 1",
       "101 1 0 1 0 0 0 0\n101 2 0 0 1 0 0 0\n102 2 0 0 0 0 0 0\n101 3 1 0 0 0 0 0\n102 3 0 0 0 0 0 0\n",
       table + "mode 1 has no record of node 102, which 2 other modes list" + same +
           "a record lost from the mode: the node would keep 0 in it"},
      {"a record of node 103 in mode 2 alone",
       "101 1 0 1 0 0 0 0\n102 1 0 2 0 0 0 0\n101 2 0 0 1 0 0 0\n102 2 0 0 0 0 0 0\n103 2 1 1 1 1 1 1\n"
       "101 3 1 0 0 0 0 0\n102 3 0 0 0 0 0 0\n",
       table + "mode 2 lists node 103, which 2 other modes do not" + same + "a record given to the wrong mode"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    BridgeCase c(master, head + k.records);
    const std::string progress = progress_line(1, 1) + progress_line(2, 1) + progress_line(3, 1);
    if (k.stop.empty()) {
      prepare_bridge_modal_data(*c.t);
      EXPECT_EQ(c.t.console(), progress);
      continue;
    }
    EXPECT_EQ(c.stop_of(prepare_bridge_modal_data), 1);
    EXPECT_EQ(c.t.console(), progress + error_line(label, k.stop));
  }
}

// A modal file whose records of the given nodes are those of nodes that are
// not bridge nodes (9101 for 101): the tables keep their modes.
std::string without_nodes(const std::string& file, const std::vector<std::string>& nodes) {
  std::string kept;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (std::find(nodes.begin(), nodes.end(), first) != nodes.end()) line.insert(line.find(first), "9");
    kept += line + "\n";
  }
  return kept;
}

TEST(BridgeModal, NodesWhoseShapesTheRunUsesMustBeInAModalFile) {
  // Interface nodes 105, 101, 103; spring elements (101, 105) and (102, 104);
  // output points at 103 and 105. Node 102 is in file a only, 104 in b only.
  const std::string interface = "\\Modal_Substructure_Bridge.dat:BridgeNodeInterface";
  const std::string files = "none of modal/sub/a.txt and modal/sub/b.txt has a mode-shape record of it): the track on "
                            "it would not move with the bridge";
  struct Case {
    const char* what;
    std::vector<std::string> dropped;
    std::string console;  // the stop, or the warning after the progress lines
    bool stops;
  };
  const Case cases[] = {
      {"an interface node", {"101"},
       error_line(interface, "case/Modal_Substructure_Bridge.dat (interface node 2): node 101 is in no modal file (" +
                                 files),
       true},
      {"two interface nodes", {"105", "101"},
       error_line(interface, "case/Modal_Substructure_Bridge.dat (interface node 1): node 105 is in no modal file (" +
                                 files + "; 1 more interface node is in none either"),
       true},
      {"both nodes of a spring element", {"102", "104"},
       " Warning: case/Modal_Substructure_Bridge.dat (spring-damper element 2, node I): node 102, in no modal file "
       "(modal/sub/a.txt and modal/sub/b.txt): its mode shapes are zero, it does not move with the bridge (a spring "
       "to the ground, or an output of zeros); the run goes on with it.\n",
       false},
      // An element to the ground: its node J in no modal file, and no line.
      {"node J of a spring element", {"104"}, "", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    BridgeCase c(kMaster, without_nodes(kModalA, k.dropped), without_nodes(kModalB, k.dropped));
    if (k.stops) {
      EXPECT_EQ(c.stop_of(prepare_bridge_modal_data), 1);
      EXPECT_NE(c.t.console().find(k.console), std::string::npos) << c.t.console();
      continue;
    }
    prepare_bridge_modal_data(*c.t);
    const std::string out = c.t.console();
    if (k.console.empty())
      EXPECT_EQ(out.find("in no modal file"), std::string::npos) << out;
    else
      EXPECT_EQ(out.substr(out.find(" Warning"), k.console.size()), k.console);
  }
  // Modal files that give no mode hold no node: a bridge without modes is
  // rigid, and nothing is refused.
  std::string rigid = kMaster;
  rigid.replace(rigid.find("\n4\n"), 3, "\n0\n");
  rigid.replace(rigid.find("\n2\n1.0"), 3, "\n0\n");
  BridgeCase c(rigid);
  prepare_bridge_modal_data(*c.t);
  EXPECT_EQ(c.t.console(), " Warning: bridge modes without a frequency: 7 of 7; their quasi-static modal displacement "
                           "is written as 0.\n");
}

TEST(BridgeModal, DampingRatiosThatTheModesGetAreRefusedBelow0AndWarnedOfFrom1) {
  // Substructure 1: modes of 1, 4 and 40 Hz at node 101; substructure 2:
  // 2 Hz and a mode without a frequency at node 102, which takes no damping
  // and is not looked at, nor is an excluded mode, which is never excited.
  const auto master = [](const std::string& d1, const std::string& d2, const std::string& excluded = "0") {
    return "2 0 0 0 5 " + excluded + "\n101 0 0 0\n102 1 0 0\n2\nmodal\\sub\na.txt\n3\n" + d1 +
           "\nmodal\\sub\nb.txt\n2\n" + d2 + "\n";
  };
  const std::string a =
      "(cycle/sec)\n1 0 1.0\n2 0 4.0\n3 0 40.0\n(N,m)\n-\n(N,m)\n101 1 1 0 0 0 0 0\n101 2 0 1 0 0 0 0\n"
      "101 3 0 0 1 0 0 0\n";
  const auto file_b = [](const std::string& f2) {
    return "(cycle/sec)\n1 0 2.0\n2 0 " + f2 + "\n(N,m)\n-\n(N,m)\n102 1 1 0 0 0 0 0\n102 2 0 1 0 0 0 0\n";
  };
  const std::string warning = " Warning: case/Modal_Substructure_Bridge.dat (substructure ";
  const std::string critical =
      ", at or beyond critical damping: a ratio is a fraction of critical damping: 0.02 for 2 %; the run goes on "
      "with it.\n";
  const std::string file = "case/Modal_Substructure_Bridge.dat (substructure 1, damping frequencies and ratios): ";
  struct Case {
    const char* what;
    std::string d1, d2;
    std::vector<std::string> lines;  // the damping warnings, each as its start and its end
    std::string refused;             // the start of the line that names the value, or none
    std::string excluded = "0";      // the header's excluded ranges
    std::string b_mode_2 = "0.0";    // the frequency of substructure 2's second mode
  };
  const Case cases[] = {
      {"two per cent as a ratio of 2 and 3", "0 0 2 2", "0 0 3 3",
       {warning + "1, damping frequencies and ratios): bridge modes 1 to 3 have the damping ratio 2", critical,
        warning + "2, damping frequencies and ratios): bridge mode 4 has the damping ratio 3", critical},
       ""},
      {"pairs that are not increasing keep the constant ratio 0.02", "4 1 0.02 5", "2 2 0.02 5", {}, ""},
      // F1 xi1 F2 xi2 typed for F1 F2 xi1 xi2: the second frequency, 0.02,
      // is not above the first, and every mode takes the first ratio, 30.
      {"a Rayleigh pair typed in the order F1 xi1 F2 xi2", "4 0.02 30 0.02", "0 0 0.02 0.02",
       {warning + "1, damping frequencies and ratios): bridge modes 1 to 3 have the damping ratio 30 (the second frequency, 0.02 Hz, is not above the "
                  "first, 4 Hz, so every mode of the substructure takes the first ratio: the record holds F1, F2, "
                  "then the ratio at F1 and the ratio at F2)",
        critical},
       ""},
      {"a Rayleigh pair whose ratio passes 1 at 40 Hz", "1 4 0.5 0.5", "0 0 0.02 0.02",
       {warning + "1, damping frequencies and ratios): bridge mode 3 has the damping ratio 4.0",
        " (Rayleigh damping through 1 Hz, 0.5 and 4 Hz, 0.5)" + critical},
       ""},
      {"the same pair with mode 3 excluded", "1 4 0.5 0.5", "0 0 0.02 0.02", {}, "", "1 3 3"},
      {"a negative constant ratio", "0 0 -0.02 0.02", "0 0 0.02 0.02", {},
       file + "bad value damping ratio -0.02, must be 0 or more"},
      {"a Rayleigh pair whose ratio falls below 0 at 40 Hz", "1 4 0.5 0.01", "0 0 0.02 0.02", {},
       file + "bad value bridge mode 3 (40 Hz) gets the damping ratio -"},
      // The ratio of a rigid-body mode says nothing of a percentage: the
      // Rayleigh curve gives it 3.6 at 0.005 Hz from its mass term alone.
      {"a Rayleigh pair at a rigid-body mode", "0 0 0.02 0.02", "1 10 0.02 0.02", {}, "", "0", "0.005"},
      {"a Rayleigh pair at a mode just above the rigid-body limit", "0 0 0.02 0.02", "1 10 0.02 0.02",
       {warning + "2, damping frequencies and ratios): bridge mode 5 has the damping ratio 1.65", critical}, "", "0",
       "0.011"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    BridgeCase c(master(k.d1, k.d2, k.excluded), a, file_b(k.b_mode_2));
    if (!k.refused.empty()) {
      EXPECT_EQ(c.stop_of(prepare_bridge_modal_data), 1);
      const std::string out = c.t.console();
      const std::string data_error = error_line("\\Modal_Substructure_Bridge.dat", "");
      EXPECT_NE(out.find(data_error.substr(0, data_error.find('\n') + 1) + " " + k.refused), std::string::npos)
          << out;
      continue;
    }
    prepare_bridge_modal_data(*c.t);
    std::vector<std::string> lines;
    const std::string out = c.t.console();
    const std::string start = " Warning: case/";
    for (std::size_t at = out.find(start); at != std::string::npos; at = out.find(start, at + 1))
      lines.push_back(out.substr(at, out.find('\n', at) + 1 - at));
    ASSERT_EQ(2 * lines.size(), k.lines.size()) << out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].rfind(k.lines[2 * i], 0), 0u) << lines[i];
      const std::string& end = k.lines[2 * i + 1];
      EXPECT_EQ(lines[i].substr(lines[i].size() - std::min(end.size(), lines[i].size())), end) << lines[i];
    }
  }
}

TEST(BridgeModal, ModesOfSubstructuresAddUnlessTheSameModeIsGivenTwice) {
  // Nodes 101 (the one interface node), 102 and 103; substructure 1 gives
  // modes 1 and 2 (1 and 2 Hz) at 101 and 102, substructure 2 mode 3 at 103
  // and at the nodes that a case adds.
  const auto master = [](const std::string& excluded) {
    return "3 1 0 0 3 " + excluded +
           "\n101 0 0 0\n102 1 0 0\n103 2 0 0\n101\n2\nmodal\\sub\na.txt\n2\n0 0 0.02 0.02\nmodal\\sub\nb.txt\n1\n"
           "0 0 0.02 0.02\n";
  };
  const std::string a = "(cycle/sec)\n1 0 1.0\n2 0 2.0\n(N,m)\n-\n(N,m)\n101 1 0 1 0 0 0 0\n102 1 0 1 0 0 0 0\n"
                        "101 2 0 0 1 0 0 0\n102 2 0 0 0 0 0 0\n";
  const auto file_b = [](const std::string& f, const std::string& records, const std::string& at_103 = "0 1") {
    return "(cycle/sec)\n1 0 " + f + "\n(N,m)\n-\n(N,m)\n103 1 0 " + at_103 + " 0 0 0 0\n" + records;
  };
  // Mode 1 of file a again, twice as large, and no motion at node 103.
  const std::string again = "101 1 0 2 0 0 0 0\n102 1 0 2 0 0 0 0\n";
  const std::string file = "case/Modal_Substructure_Bridge.dat";
  struct Case {
    const char* what;
    std::string excluded, b;
    std::string stop;          // the line that names the fault, or none
    std::string console = {};  // otherwise the console after the progress lines
  };
  const Case cases[] = {
      // Distinct modes of two files add at the nodes that both move: one
      // girder's vertical modes in one file, its lateral ones in another, or
      // a pier node that a bearing lets move in both spans.
      {"a node that translates in both substructures", "0", file_b("3.0", "101 1 0 0 0.001 0 0 0\n"), ""},
      {"a support shared by both substructures", "0", file_b("3.0", "101 1 1e-12 0 0 0 0 0.5\n"), ""},
      // Two spans alike: the same frequency, shapes on other nodes.
      {"a mode of the same frequency on other nodes", "0", file_b("1.0", ""), ""},
      // A modal file given again under another name: the same frequency
      // (within its digits) and a parallel shape.
      {"the same mode again", "0", file_b("1.0001", again, "0 0"),
       file + " (substructures 1 and 2): bad value mode 1 of modal/sub/b.txt (1.0001 Hz), the same mode as mode 1 of "
              "modal/sub/a.txt (1 Hz): the same frequency and a parallel shape; probably one part's modes given "
              "twice, whose motions would add: that part of the bridge would be twice as flexible; give each part's "
              "modes once"},
      {"the same shape at another frequency", "0", file_b("1.01", again, "0 0"), ""},
      // Excluded ranges that take every mode leave a bridge that never moves.
      {"excluded ranges that take every mode", "2 1 2 3 3", file_b("3.0", ""), "",
       " Warning: " + file + " (header: excluded mode ranges): modes 1 to 3 excluded, every mode that the "
                             "substructures give: the bridge never moves, its mode shapes are all zero; the run goes "
                             "on with it.\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    BridgeCase c(master(k.excluded), a, k.b);
    const std::string progress = progress_line(1, 1) + progress_line(2, 1) + progress_line(1, 2);
    if (!k.stop.empty()) {
      EXPECT_EQ(c.stop_of(prepare_bridge_modal_data), 1);
      EXPECT_EQ(c.t.console(), progress + error_line("\\Modal_Substructure_Bridge.dat", k.stop));
      continue;
    }
    prepare_bridge_modal_data(*c.t);
    EXPECT_EQ(c.t.console(), progress + k.console);
  }
}

// A bridge of four nodes with spring-damper elements, for the checks of the
// elements against the modes. Node 101 carries the track; node 104 is in no
// modal file (the ground). Mode 1 (1 Hz) moves 101 and 102 up alike and 103
// half as much; mode 2 (at the frequency of the case) moves 101 and 103
// sideways (z) alike and leaves 102. Spring ids: 1 acts along degree of
// freedom 2, 2 along 3, 3 has the law 0 (no force) along both. An element
// with a reference node sends them all through the element frame: from 101
// down to 102 with node K 103 beside 101, its axis 2 is z and its axis 3 is
// -x.
struct SpringBridge {
  BridgeCase c;
  SpringBridge(const std::vector<std::string>& elements, const std::string& f2, const std::string& excluded = "0")
      : c(master(elements, excluded), file(f2)) {
    c.t->solution.bridge_vertical_is_z = 0;
    SpringParameterTable& s = c.t->springs;
    s.spring_parameters.resize(3, 6, 10);
    s.spring_parameters(1, 2, 1) = 1.0f;
    s.spring_parameters(2, 3, 1) = 1.0f;
    s.spring_dof_count = 3;
    s.bridge_element_rows.resize(static_cast<std::int32_t>(elements.size()));
  }
  static std::string master(const std::vector<std::string>& elements, const std::string& excluded) {
    std::string m = "4 1 " + std::to_string(elements.size()) + " 0 2 " + excluded +
                    "\n101 0 0 0\n102 0 -1 0\n103 1 0 0\n104 0 -2 0\n101\n";
    for (const std::string& e : elements) m += e + "\n";
    return m + "1\nmodal\\sub\na.txt\n2\n0 0 0.02 0.02\n";
  }
  static std::string file(const std::string& f2) {
    return "(cycle/sec)\n1 0 1.0\n2 0 " + f2 +
           "\n(N,m)\n-\n(N,m)\n101 1 0 1 0 0 0 0\n102 1 0 1 0 0 0 0\n103 1 0 0.5 0 0 0 0\n"
           "101 2 0 0 1 0 0 0\n102 2 0 0 0 0 0 0\n103 2 0 0 1 0 0 0\n";
  }
  // The start-up as far as the checks: the modal data, the maps, the
  // springs' rows (the spring id's row, no vehicle ids before them) and
  // their path (the element frame when an element has a node K).
  void check() {
    prepare_bridge_modal_data(*c.t);
    map_bridge_interface_nodes(*c.t);
    map_bridge_spring_nodes(*c.t);
    for (std::int32_t e = 1; e <= c.bridge().spring_element_count; ++e) {
      c.t->springs.bridge_element_rows(e) = c.bridge().spring_elements(e, 4);
      if (c.bridge().spring_elements(e, 3) != 0) c.t->springs.bridge_springs_need_elements = 1;
    }
    check_bridge_springs_against_modes(*c.t, bridge_element_axes(*c.t));
  }
};

TEST(BridgeModal, RigidBodyModesThatNoSpringHoldsAlongTheirMotionStop) {
  const std::string refused = "case/Modal_Substructure_Bridge.dat (bridge mode 2): bad value mode 2 of "
                              "modal/sub/a.txt at ";
  const std::string nothing = ", in which interface node 101 moves, a rigid-body motion that nothing holds, in which "
                              "the bridge would sink under the train: a bridge on its bearings has none";
  const std::string advice = "; exclude the mode, give its frequency, or hold it by a spring-damper element that "
                             "acts along its motion";
  struct Case {
    const char* what;
    std::vector<std::string> elements;
    std::string f2;
    std::string stop;  // the line that names the mode, or none
    std::string excluded = "0";
  };
  const Case cases[] = {
      {"a mode at 0 Hz", {}, "0.0", refused + "0 Hz" + nothing + advice},
      {"a mode at 0.005 Hz", {},
       "0.005", refused + "0.005 Hz, at or below the 0.01 Hz of a rigid-body mode" + nothing + advice},
      {"a mode at 0.02 Hz", {}, "0.02", ""},
      // Nodes 101 and 102 move apart along z in mode 2: a spring along z
      // holds it, one along y does not, and the stop names it.
      {"held by a spring along its motion", {"101 102 0 2"}, "0.0", ""},
      {"an element whose spring acts across its motion", {"101 102 0 1"}, "0.0",
       refused + "0 Hz" + nothing +
           " (spring-damper element 1 (nodes 101 and 102) acts along degree of freedom 2 only, along which its "
           "nodes do not move apart in the mode)" + advice},
      {"a spring to the ground along its motion", {"101 104 0 2"}, "0.0", ""},
      // Through the element frame the spring acts along the element's own
      // axes: degree of freedom 2 along z, 3 along x.
      {"a frame element whose axis lies along its motion", {"101 102 103 1"}, "0.0", ""},
      {"a frame element whose axis lies across its motion", {"101 102 103 2"}, "0.0",
       refused + "0 Hz" + nothing +
           " (spring-damper element 1 (nodes 101 and 102) acts along degree of freedom 3 only, along which its "
           "nodes do not move apart in the mode)" + advice},
      {"the mode excluded", {}, "0.0", "", "1 2 2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SpringBridge b(k.elements, k.f2, k.excluded);
    if (k.stop.empty()) {
      b.check();
      EXPECT_EQ(b.c.t.console().find("bridge mode 2"), std::string::npos) << b.c.t.console();
      continue;
    }
    EXPECT_EQ(test::expect_stop([&] { b.check(); }), 1);
    const std::string out = b.c.t.console();
    EXPECT_NE(out.find(error_line("\\Modal_Substructure_Bridge.dat", k.stop)), std::string::npos) << out;
  }
}

TEST(BridgeModal, SpringsThatNeverStretchAreWarnedOfOnce) {
  const std::string warning = " Warning: case/Modal_Substructure_Bridge.dat (spring-damper element ";
  struct Case {
    const char* what;
    std::vector<std::string> elements;
    std::string line;  // the warning, or none
  };
  const Case cases[] = {
      // 101 and 102 move alike along y in mode 1 and stand still along y in
      // mode 2: a spring along y between them never stretches.
      {"a spring along y between nodes that move alike", {"101 102 0 1"},
       warning + "1): nodes I 101 and J 102, move together in every mode along the degree of freedom 2 of its spring, "
                 "which never stretches and exerts no force: probably a mistyped node; an element to the ground has "
                 "a node J that no modal file holds; the run goes on with it.\n"},
      {"two of them", {"101 103 0 1", "101 102 0 1", "102 101 0 1"},
       warning + "2): nodes I 101 and J 102 (and 1 more element alike), move together"},
      {"a spring along z between the same nodes", {"101 102 0 2"}, ""},
      {"a spring to the ground", {"101 104 0 1"}, ""},
      {"a spring whose law is 0", {"101 102 0 3"}, ""},
      // Through the element frame: along z (axis 2) they move apart in mode
      // 2, along x (axis 3) never.
      {"a frame element along an axis that its nodes move apart along", {"101 102 103 1"}, ""},
      {"a frame element along an axis that its nodes never move apart along", {"101 102 103 2"},
       warning + "1): nodes I 101 and J 102, move together in every mode along the degree of freedom 3 of its spring, "
                 "which never stretches and exerts no force"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SpringBridge b(k.elements, "2.0");
    b.check();
    const std::string out = b.c.t.console();
    const std::string never = "move together in every mode";
    const std::size_t at = out.find(never);
    if (k.line.empty()) {
      EXPECT_EQ(at, std::string::npos) << out;
      continue;
    }
    EXPECT_NE(out.find(k.line), std::string::npos) << out;
    EXPECT_EQ(out.find(never, at + 1), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace tb
