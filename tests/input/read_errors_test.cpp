#include "input/read_errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/address_space_limit.h"
#include "platform/list_read.h"
#include "platform/texts.h"
#include "run/run_control.h"
#include "test_support.h"

namespace tb {
namespace {

// A read that reads (detail empty: nothing on the console) or stops with the
// data-error line of `label` and its detail.
template <class Read>
void expect_read_or_stop(test::TestContext& t, Read&& read, std::string_view label, const std::string& detail) {
  if (detail.empty()) {
    read();
    EXPECT_EQ(t.console(), "");
    return;
  }
  EXPECT_EQ(test::expect_stop(read), exit_error);
  EXPECT_EQ(t.console(), test::data_error_line(label, detail));
}

TEST(CheckReadStatus, StatusClasses) {
  // Every status that stops prints the label's line and then the line that
  // names the file, here a unit that was never opened: the label's file.
  struct Case {
    std::int32_t status;
    bool stops;
    bool node_message;
    const char* detail;
  };
  const Case cases[] = {{0, false, false, ""},
                        {100, false, false, ""},
                        {102, false, false, ""},
                        {9999, false, false, ""},
                        {-1, true, false, "Modal_Substructure_Bridge.dat: the file ends before this record"},
                        {-2, true, false, "Modal_Substructure_Bridge.dat: cannot be read (status -2)"},
                        {1, true, false, "Modal_Substructure_Bridge.dat: cannot be read (status 1)"},
                        {99, true, false, "Modal_Substructure_Bridge.dat: cannot be read (status 99)"},
                        {101, true, true, "Modal_Substructure_Bridge.dat: a node number outside the node list"}};
  for (const Case& c : cases) {
    test::TestContext t;
    const std::string label = "\\Modal_Substructure_Bridge.dat   ";
    const std::int32_t unit = t->control.unit_bridge_master;
    if (!c.stops) {
      check_read_status(*t, c.status, label, unit);
      EXPECT_EQ(t.console(), "") << c.status;
      continue;
    }
    EXPECT_EQ(test::expect_stop([&] { check_read_status(*t, c.status, label, unit); }), 1) << c.status;
    EXPECT_EQ(t.console(), c.node_message ? test::node_error_line("\\Modal_Substructure_Bridge.dat", c.detail)
                                          : test::data_error_line("\\Modal_Substructure_Bridge.dat", c.detail))
        << c.status;
  }
}

TEST(CheckReadStatus, BlankLabelPrintsNothingBetweenTheTexts) {
  test::TestContext t;
  test::expect_stop([&] { check_read_status(*t, -1, std::string(256, ' '), t->control.unit_bridge_master); });
  const std::string console = t.console();
  EXPECT_EQ(console.substr(0, console.find('\n') + 1),
            " " + std::string(text::error_prefix) + std::string(text::data_error) + "\n");
}

// Every stop for bad input prints its first line, then the line that names
// the file as opened, the record and the value, then pauses: each entry point
// of the stops, on a file of three lines opened on unit 9.
TEST(StopsForBadInput, EachPrintsItsFirstLineThenTheFileTheRecordAndTheValue) {
  const std::string label = "\\case.dat";
  const std::string data = std::string(text::error_prefix) + label + std::string(text::data_error);
  const std::string node = std::string(text::error_prefix) + label + std::string(text::node_out_of_range);
  const std::int32_t unit = 9;
  std::int32_t a = 0, b = 0, c = 0;
  std::int32_t many[5] = {};
  const auto read = [&](RunContext& ctx, std::initializer_list<ReadTarget> targets) {
    return read_list(ctx.units, unit, targets);
  };
  const CountSource source{label, unit, "header"};
  const struct {
    const char* what;
    std::function<void(RunContext&)> stop;
    std::string first;
    std::string detail;
  } cases[] = {
      {"a value that is not a number",
       [&](RunContext& x) { check_read_status(x, read(x, {a, b, c}), label, unit, "counts"); }, data,
       "case.dat line 2 (counts): bad value \"word\", not a number"},
      {"a counted list cut short by the end of the file",
       [&](RunContext& x) {
         std::string skipped;
         for (int k = 0; k < 2; ++k) read_text_record(x.units, unit, skipped, 80);
         check_read_status(x, read(x, {std::span<std::int32_t>(many)}), label, unit, counted("node", 5, 1));
       },
       data, "case.dat (node 3 of 5; count on line 1): the file ends after line 3 before this record is complete"},
      {"a node number outside the list",
       [&](RunContext& x) { check_read_status(x, 101, label, unit, "interface nodes"); }, node,
       "case.dat (interface nodes): a node number outside the node list"},
      {"a file that is not there",
       [&](RunContext& x) {
         check_read_status(x, x.units.open(unit, "missing.dat", OpenMode::old, UnitForm::text), label, unit, "header");
       },
       data, "missing.dat (header): file not found"},
      {"a file that cannot be opened, with the system's reason",
       [&](RunContext& x) {
         check_read_status(x, x.units.open(unit, "case.dat/inner.dat", OpenMode::old, UnitForm::text), label, unit,
                           "header");
       },
       data, "case.dat/inner.dat (header): cannot be opened: Not a directory"},
      {"a file without its marker line",
       [&](RunContext& x) {
         std::string line;
         while (read_text_record(x.units, unit, line, 80) == 0) {
         }
         check_search_status(x, io_status::end_of_file, label, unit, "a line holding \"Post\"");
       },
       data, "case.dat: the file ends after line 3 without a line holding \"Post\""},
      {"a value that reads but cannot be used",
       [&](RunContext& x) { stop_with_bad_value(x, label, unit, "counts", "-1, must be 0 or more"); }, data,
       "case.dat (counts): bad value -1, must be 0 or more"},
      {"a check of the reader's own",
       [&](RunContext& x) { stop_with_data_error(x, label, unit, "tracks", "no track reaches the bridge"); }, data,
       "case.dat (tracks): no track reaches the bridge"},
      {"a node that the list does not hold",
       [&](RunContext& x) { stop_with_unknown_node(x, label, unit, "output points", 77); }, node,
       "case.dat (output points): node 77 is not in the node list"},
      {"a check with a message of its own",
       [&](RunContext& x) { stop_with_message(x, "Own message", label, unit, "points", "2 points, must be 3"); },
       "Own message", "case.dat (points): 2 points, must be 3"},
      {"an interpolation through too few points",
       [&](RunContext& x) { stop_with_too_few_points(x, {label, unit, "control points"}, 2, 3); },
       std::string(too_few_interpolation_points), "case.dat (control points): 2 points, must be 3 or more"},
      {"a count beyond what the file holds",
       [&](RunContext& x) { check_count_fits_file(x, label, unit, "header", "node count", 100000); }, data,
       "case.dat (header): bad value node count 100000, more records than the 5 values that the rest of the file "
       "holds"},
      {"a counted record that leaves numbers on its last line",
       [&](RunContext& x) {
         read(x, {a});
         check_record_ends_its_line(x, label, unit, counted("node", 1, 1, 1, "type 2"));
       },
       data,
       "case.dat (node 1 to 1, type 2; count on line 1): line 1 holds 1 more number after the last value that the "
       "count 1 asks for: a count lower than the values given, or values left in place when the count was changed; "
       "a text after the values must begin with a letter or \"!\""},
      {"numbers after the file's last record",
       [&](RunContext& x) {
         read(x, {a, b});
         check_nothing_after_last_record(x, label, unit, "header");
       },
       data,
       "case.dat (header): line 3 begins with a number after the file's last record, which ends on line 1: values "
       "that no count asks for (a count lower than the records given, or records left in place when a count was "
       "changed); lines after the last record must be text"},
      {"tables beyond the memory",
       [&](RunContext& x) { check_tables_fit_memory(x, source, 1.0e21); }, data,
       "case.dat (header): counts that ask for tables (1000000000000.0 GB), more than " + memory_limit_text()},
      {"a table beyond the memory",
       [&](RunContext& x) {
         Array2<float> t;
         resize_from_counts(x, source, t, 2147483647, 2147483647);
       },
       data,
       "case.dat (header): counts that ask for a table of 2147483647 x 2147483647 values (18446744056.5 GB), more "
       "than " +
           memory_limit_text()},
  };
  for (const auto& k : cases) {
    test::TestContext t;
    test::write_file(t.dir / "case.dat", "1 2\nword\n3 4\n");
    ASSERT_EQ(t->units.open(unit, "case.dat", OpenMode::old, UnitForm::text), 0);
    EXPECT_EQ(test::expect_stop([&] { k.stop(*t); }), exit_error) << k.what;
    EXPECT_EQ(t.console(), " " + k.first + "\n " + k.detail + "\n" + test::pause_text()) << k.what;
  }
  // A name taken from a damaged line shows its control characters escaped,
  // in both lines.
  test::TestContext t;
  test::write_file(t.dir / "odd\x01.dat", "1\n");
  ASSERT_EQ(t->units.open(unit, "odd\x01.dat", OpenMode::old, UnitForm::text), 0);
  test::expect_stop([&] { stop_with_bad_value(*t, "In master:odd\x01.dat", unit, "counts", "-1"); });
  const std::string first = std::string(text::error_prefix) + "In master:odd\\x01.dat" + std::string(text::data_error);
  EXPECT_EQ(t.console(), " " + first + "\n odd\\x01.dat (counts): bad value -1\n" + test::pause_text());
}

// The stops above are the only way a run ends for bad input: no other source
// prints the data-error or node-number text, ends the run with exit_error or
// makes the stop itself. A stop added anywhere else in the program, which
// might print its label alone, fails here.
TEST(StopsForBadInput, NoOtherSourceMakesAStop) {
  namespace fs = std::filesystem;
  const fs::path src = fs::path(TRAINBRIDGE_SOURCE_DIR) / "src";
  const struct {
    std::regex pattern;
    std::set<std::string> allowed;
  } rules[] = {
      // The two texts of the input-status check, by name or by their bytes.
      {std::regex(R"(text::(data_error|node_out_of_range))"), {"input/read_errors.cpp"}},
      {std::regex(R"(\\xCA\\xFD\\xBE\\xDD|\\xBD\\xDA\\xB5\\xE3\\xBA\\xC5\\xB3\\xAC)"), {"platform/texts.h"}},
      // An end of the run with any status but 0 (the post-processing run's
      // normal end); a signal's own status.
      {std::regex(R"(\bstop_run\s*\((?!\s*0\s*\)))"),
       {"platform/stop.h", "platform/signals.cpp", "input/read_errors.cpp"}},
      {std::regex(R"(\bRunStop\s*\{)"), {"platform/stop.h"}},
      {std::regex(R"(\b(exit|_Exit|quick_exit|terminate)\s*\()"), {}},
  };
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), src).generic_string();
    // The code without its comments.
    std::string code;
    std::istringstream in(test::read_file(entry.path()));
    for (std::string line; std::getline(in, line);) code += line.substr(0, line.find("//")) + "\n";
    ++files;
    for (const auto& r : rules) {
      if (r.allowed.contains(name)) continue;
      EXPECT_FALSE(std::regex_search(code, r.pattern)) << name << " makes a stop of its own";
    }
  }
  EXPECT_GT(files, 50u);
}

// A record of three values read whole (read_record): what may follow its
// values on its line, and what stops the run, naming the line that holds
// the numbers left.
TEST(RecordEndsItsLine, ACommentMayFollowItsValuesAndANumberMayNot) {
  const std::string label = "\\case.dat";
  const std::string left_over = "after the record's values: a value too many, or the line of another record (one "
                                "that a count lowered before it left unread); a text after the values must begin "
                                "with a letter or \"!\"";
  const struct {
    const char* what;
    std::string file;
    std::string detail;  // empty: the record reads
  } cases[] = {
      {"values alone", "1 2 3\n", ""},
      {"a comment after \"!\" that holds numbers", "1 2 3   ! 4 5\n", ""},
      {"a comment that begins with a letter", "1 2 3  scale factors 1 to 3\n", ""},
      {"a word that begins with a digit", "1 2 3  2nd record\n", ""},
      {"a comment in Chinese", "1 2 3  \xB1\xC8\xC0\xFD 4\n", ""},
      {"values over two lines", "1 2\n3  rest\n", ""},
      {"values separated by commas", "1,2,3\n", ""},
      {"a repeat that the record takes whole", "3*1\n", ""},
      {"a comma after the last value", "1 2 3,\n", ""},
      {"a value too many", "1 2 3 4\n", "case.dat (scale): line 1 holds 1 more number " + left_over},
      {"a value too many before a comment with a comma", "1 2 3 4  ! 1,5 m\n",
       "case.dat (scale): line 1 holds 1 more number " + left_over},
      {"numbers left on the record's second line", "1 2\n3 4 5\n",
       "case.dat (scale): line 2 holds 2 more numbers " + left_over},
      {"a repeat that the record takes in part", "4*1\n", "case.dat (scale): line 1 holds 1 more number " + left_over},
      {"decimal commas", "1,0 1,0 1,0\n",
       "case.dat (scale): line 1 holds 3 more numbers after the record's values; \"1,0\" reads as the values 1 and 0: "
       "a comma separates values, and the decimal sign is a point; a text after the values must begin with a letter "
       "or \"!\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestContext t;
    test::write_file(t.dir / "case.dat", c.file);
    const std::int32_t unit = 9;
    ASSERT_EQ(t->units.open(unit, "case.dat", OpenMode::old, UnitForm::text), 0);
    std::int32_t v[3] = {};
    const auto read = [&] { read_record(*t, label, unit, {std::span<std::int32_t>(v)}, "scale"); };
    expect_read_or_stop(t, read, label, c.detail);
  }
  // A title line that a read of no values passes over may hold numbers.
  test::TestContext t;
  test::write_file(t.dir / "case.dat", "2 title\n1\n");
  ASSERT_EQ(t->units.open(9, "case.dat", OpenMode::old, UnitForm::text), 0);
  read_record(*t, label, 9, std::span<const ReadTarget>(), "a title line");
  EXPECT_EQ(t.console(), "");
}

// A table of rows that the files write one a line (counted_rows), read by
// one statement: a row that is short or long is named on its own line, not
// where the values that it shifted run out; a row wrapped over lines, lines
// of whole rows and a table written in a stream of another width read as
// the free-format rule reads them. A list wrapped over lines whose values run
// into the next record's first line is named as such: its lines, the values
// they hold and the line that holds fewer than the others.
TEST(RecordEndsItsLine, ARowOrAWrappedListIsNamedWhereItIsShortOrLong) {
  const std::string label = "\\case.dat";
  const std::string missing = ", and the rows around it stand one a line: a value missing from it (the reads would "
                              "take the rest of the row from the next line, shifting every row after it)";
  const std::string too_many = ", and the rows around it stand one a line: a value too many on it (the reads would "
                               "take it for the next row's first, shifting every row after it)";
  const auto lowered = [](int count) {
    return "after the last value that the count " + std::to_string(count) +
           " asks for: a count lower than the values given, or values left in place when the count was changed";
  };
  const std::string more = "; a text after the values must begin with a letter or \"!\"";
  const struct {
    const char* what;
    bool rows;  // `count` rows of four values; otherwise a list of `count` values
    std::int64_t count;
    const char* table;  // after a title line
    std::string detail;  // empty: the record reads
  } cases[] = {
      {"rows one a line", true, 3, "1 0 0 0\n2 1 0 0\n3 2 0 0\n9 9 9 9\n", ""},
      {"a row over two lines", true, 3, "1 0\n0 0\n2 1 0 0\n3 2 0 0\n", ""},
      {"two rows on a line", true, 3, "1 0 0 0 2 1 0 0\n3 2 0 0\n", ""},
      {"a stream of five values a line", true, 3, "1 0 0 0 2\n1 0 0 3\n2 0 0\n", ""},
      {"a short row", true, 3, "1 0 0 0\n2 1 0\n3 2 0 0\n9 9 9 9\n",
       "case.dat (node 2 of 3; count on line 1): line 3 holds 3 values where each node takes 4" + missing},
      {"a long row", true, 3, "1 0 0 0\n2 1 0 0 7\n3 2 0 0\n",
       "case.dat (node 2 of 3; count on line 1): line 3 holds 5 values where each node takes 4" + too_many},
      {"a short row and a long one that make up for it", true, 5, "1 0 0 0\n2 1 0\n0 3 2 0 0\n4 0 0 0\n5 0 0 0\n",
       "case.dat (node 2 of 5; count on line 1): line 3 holds 3 values where each node takes 4" + missing},
      {"a short last row at the end of the file", true, 3, "1 0 0 0\n2 1 0 0\n3 2 0\n",
       "case.dat (node 3 of 3; count on line 1): line 4 holds 3 values where each node takes 4" + missing},
      {"a short last row before a line of text", true, 3, "1 0 0 0\n2 1 0 0\n3 2 0\nend of the nodes\n",
       "case.dat (node 3 of 3; count on line 1): line 4 holds 3 values where each node takes 4" + missing},
      {"rows that run on into the first line after them", true, 3, "1 0 0 0\n2 1 0 0\n9 9 9 9 9 9 9 9 9 9 9\n",
       "case.dat (node 1 to 3; count on line 1): lines 2 to 3 hold 2 of its 3 nodes, and the read took the rest, 4 "
       "values, from line 4, the first line after them, leaving 7 more numbers there that no read takes: a node "
       "missing from lines 2 to 3, or a count higher than the nodes given"},
      {"a list a value short, before a line of text", false, 4, "1 2 3\nend of the list\n",
       "case.dat (value 4 of 4; count on line 1): line 2 holds 3 values of the record, and the read went on to line "
       "3 for the rest, where \"end\" is no number: a value missing from line 2, or a count higher than the values "
       "given"},
      {"a list over lines of four", false, 12, "1 2 3 4\n5 6 7 8\n9 10 11 12\n20 21 22 23\n", ""},
      {"a list a value short, that runs into the next line", false, 12, "1 2 3 4\n5 6 7\n8 9 10 11\n20 21 22 23\n",
       "case.dat (value 1 to 12; count on line 1): lines 2 to 4 hold 11 of its 12 values, and the read took the rest, "
       "1 value, from line 5, the first line after them, leaving 3 more numbers there that no read takes: a value "
       "missing from lines 2 to 4 (line 3 holds 3 values where the record's other lines hold 4), or a count higher "
       "than the values given"},
      {"a list whose count was lowered", false, 10, "1 2 3 4\n5 6 7 8\n9 10 11 12\n",
       "case.dat (value 1 to 10; count on line 1): line 4 holds 2 more numbers " + lowered(10) + more},
      {"a list with a line a value longer", false, 12, "1 2 3 4\n5 6 7 8 9\n10 11 12 13\n",
       "case.dat (value 1 to 12; count on line 1): line 4 holds 1 more number " + lowered(12) +
           " (line 3 holds 5 values where the record's other lines hold 4)" + more},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestContext t;
    test::write_file(t.dir / "case.dat", std::string("title\n") + c.table);
    const std::int32_t unit = 9;
    ASSERT_EQ(t->units.open(unit, "case.dat", OpenMode::old, UnitForm::text), 0);
    std::string title;
    read_text_record(t->units, unit, title, 80);
    float v[20] = {};
    const CountedRecord record = c.rows ? counted_rows("node", c.count, 1, 4) : counted("value", c.count, 1);
    const auto read = [&] {
      read_record(*t, label, unit, {std::span<float>(v, static_cast<std::size_t>(c.rows ? 4 * c.count : c.count))},
                  record);
    };
    expect_read_or_stop(t, read, label, c.detail);
  }
}

// Every input file refuses a record that leaves numbers on its line, through
// the one read of a whole record: the shipped example with one line changed,
// run until it stops at start-up naming the record and the line. Among them
// the scale factors of the irregularity written with decimal commas (which
// would give an alignment scale of 0) and a track's control point count
// lowered by one (whose last point's line the rail geometry option would
// take).
TEST(RecordEndsItsLine, EveryInputFileStopsAtNumbersLeftOnARecordsLine) {
  namespace fs = std::filesystem;
  const std::string more = "; a text after the values must begin with a letter or \"!\"";
  const std::string too_many = " after the record's values: a value too many, or the line of another record (one "
                               "that a count lowered before it left unread)" + more;
  const struct {
    const char* file;  // in the case directory
    std::size_t line;  // the line replaced, 1-based
    const char* text;
    std::string detail;
  } cases[] = {
      {"input/Irregularity.dat", 6, "  1,0 1,0 1,0",
       "input/Irregularity.dat (record 6, scale factors): line 6 holds 3 more numbers after the record's values; "
       "\"1,0\" reads as the values 1 and 0: a comma separates values, and the decimal sign is a point" + more},
      {"input/Rails_Location.dat", 3, "  3 1.493   control points of track 1, gauge",
       "input/Rails_Location.dat (rail geometry option): line 7 holds 6 more numbers after the record's values: the "
       "option stands alone on the line after the 3 control points of track 1, whose count stands on line 3 (a "
       "line of seven numbers there is a control point beyond that count)" + more},
      {"input/Rails_Location.dat", 1, "  0.25 4 1",
       "input/Rails_Location.dat (header: track node spacing and largest number of control points): line 1 holds 1 "
       "more number" + too_many},
      {"input/SolutionParameters.dat", 6, "    1 6,0e+07 80000   !IsContact",
       "input/SolutionParameters.dat (record 6, track contact spring): line 6 holds 1 more number after the "
       "record's values; \"6,0e+07\" reads as the values 6 and 0e+07: a comma separates values, and the decimal sign "
       "is a point" + more},
      {"input/Wind_Coefficients.dat", 1, "  1.225 20,0 0.5236",
       "input/Wind_Coefficients.dat (row 1, air density, mean wind speed and direction): line 1 holds 1 more number "
       "after the record's values; \"20,0\" reads as the values 20 and 0: a comma separates values, and the decimal "
       "sign is a point" + more},
      {"input/Modal_Substructure_Vehicletypes.dat", 1, "  1 1 16 8 0 6 32 32",
       "input/Modal_Substructure_Vehicletypes.dat (library header): line 1 holds 1 more number" + too_many},
      {"input/VehicleOrganization.dat", 4, "  1 2 160",
       "input/VehicleOrganization.dat (train header): line 4 holds 1 more number" + too_many},
      {"input/Modal_Substructure_Bridge.dat", 77, "  1 11",
       "input/Modal_Substructure_Bridge.dat (substructure count): line 77 holds 1 more number after the record's "
       "values: the substructure count stands on a line of its own, the first substructure's directory line after "
       "it" + more},
      {"input/Modal_Substructure_Bridge.dat", 85, "  2 1",
       "input/Modal_Substructure_Bridge.dat (Post section, node range count): line 85 holds 1 more number after the "
       "record's values: a range count stands on a line of its own, each of its ranges on a line after it" + more},
      {"input/ExternalForces.dat", 1, "  0 0",
       "input/ExternalForces.dat (number of forces): line 1 holds 1 more number after the record's values: the "
       "number of forces stands on a line of its own, each force's node, component and kind on the next" + more},
      {"input/NonlinearSpringParameters_Bridge.dat", 1, "  0 0 0",
       "input/NonlinearSpringParameters_Bridge.dat (header: number of spring ids and largest value count): line 1 "
       "holds 1 more number" + too_many},
      {"Geometry.dat", 5, nullptr,
       "Geometry.dat (block 1, row 1): line 5 holds 1 more number after the record's values: each line of a block "
       "holds its lateral offset (\"deltay   phi=\" on its header) and a value for each of the 21 yaw angles" + more},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line));
    test::TestContext t;
    fs::copy(fs::path(TRAINBRIDGE_SOURCE_DIR) / "examples/case", t.dir.path(), fs::copy_options::recursive);
    std::istringstream in(test::read_file(t.dir / c.file));
    std::string edited;
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);)
      // Without a text of its own, the line gets a value more.
      edited += (++n == c.line ? (c.text ? std::string(c.text) : line + " 0.5") : line) + "\n";
    test::write_file(t.dir / c.file, edited);
    EXPECT_EQ(run_program(*t), exit_error);
    EXPECT_NE(t.console().find("\n " + c.detail + "\n"), std::string::npos) << t.console();
  }
}

// The shipped example with one line a value short (or long), or one file
// saved in another encoding: the stop names the line that is short, or the
// encoding, rather than the place where the values that it shifted ran out.
TEST(StopsForBadInput, NameTheLineThatIsShortAndAFileInAnotherEncoding) {
  namespace fs = std::filesystem;
  const std::string vehicles = "input/Modal_Substructure_Vehicletypes.dat";
  const std::string missing = ", and the rows around it stand one a line: a value missing from it (the reads would "
                              "take the rest of the row from the next line, shifting every row after it)";
  const struct {
    std::string file;   // in the case directory
    std::size_t line;   // the line that loses its last value; 0: the file saved as UTF-16
    std::string detail;
    const char* added = nullptr;  // a value that the line gains in place of losing one
  } cases[] = {
      {vehicles, 32,
       vehicles + " (mode shape row 2 of 512, type 1; count on line 2): line 32 holds 5 values where each mode shape "
                  "row takes 6" + missing},
      {vehicles, 6,
       vehicles + " (node 4 of 16, type 1; count on line 2): line 6 holds 3 values where each node takes 4" + missing},
      {vehicles, 6,
       vehicles + " (node 4 of 16, type 1; count on line 2): line 6 holds 5 values where each node takes 4, and the "
                  "rows around it stand one a line: a value too many on it (the reads would take it for the next "
                  "row's first, shifting every row after it)",
       " 0.0"},
      {vehicles, 24,
       vehicles + " (frequency 1 to 32, type 1; count on line 2): lines 23 to 26 hold 31 of its 32 values, and the "
                  "read took the rest, 1 value, from line 27, the first line after them, leaving 7 more numbers there "
                  "that no read takes: a value missing from lines 23 to 26 (line 24 holds 7 values where the "
                  "record's other lines hold 8), or a count higher than the values given"},
      {"input/Girder32m_Modes.out", 41,
       "input/Girder32m_Modes.out (displacement mode shapes): line 41 holds 7 values where a record takes 8, its node, "
       "its mode and six components: a value missing from it; its read took the rest from line 42 and left 7 more "
       "numbers there, the record of that line, which no read takes"},
      {"input/VehicleOrganization.dat", 0,
       "input/VehicleOrganization.dat: saved as UTF-16 (it begins with the byte-order mark FF FE): save it as ASCII "
       "or UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " line " + std::to_string(c.line));
    test::TestContext t;
    fs::copy(fs::path(TRAINBRIDGE_SOURCE_DIR) / "examples/case", t.dir.path(), fs::copy_options::recursive);
    std::istringstream in(test::read_file(t.dir / c.file));
    std::string edited;
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) {
      if (++n == c.line) c.added ? line += c.added : line.erase(line.find_last_of(' '));
      if (c.line > 0) {
        edited += line + "\n";
        continue;
      }
      for (const char ch : line + "\r\n") edited += std::string{ch, '\0'};
    }
    test::write_file(t.dir / c.file, c.line > 0 ? edited : "\xFF\xFE" + edited);
    EXPECT_EQ(run_program(*t), exit_error);
    EXPECT_NE(t.console().find("\n " + c.detail + "\n"), std::string::npos) << t.console();
  }
}

TEST(RecordName, NamesTheEntryOfACountedListAndTheLineOfItsCount) {
  const struct {
    RecordName name;
    std::int64_t failed_item;
    const char* text;
  } cases[] = {
      {RecordName("header"), 3, "header"},
      {counted("interface node", 33, 1), 31, "interface node 32 of 33; count on line 1"},
      // Four values an entry: value 9 is in entry 3.
      {counted("node", 68, 1, 4), 9, "node 3 of 68; count on line 1"},
      // A statement that ran past its entries (a value after them) names the last.
      {counted("node", 2, 1, 4), 12, "node 2 of 2; count on line 1"},
      // No failed value: the whole list.
      {counted("control point", 4, 3, 7, "track 1"), -1, "control point 1 to 4, track 1; count on line 3"},
      {counted_entry("train", 2, 5, 4, "speeds"), 7, "train 2 of 5, speeds; count on line 4"},
      {counted_entry("fleet", 1, 1, 0), -1, "fleet 1 of 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.name.text(c.failed_item), c.text);
}

// Under an address-space limit (ulimit -v) the memory stops name that limit,
// not the machine's memory: a table beyond it is refused before anything is
// allocated, one within it whose allocation fails says so. Run in a child
// process, whose limit ends with it.
TEST(MemoryLimit, TheAddressSpaceLimitAppliesWhenItIsLower) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs an address space without limit";
#else
  // The address space in use and 2 GB more; a table 1 GB beyond the limit,
  // and one within it but larger than what is left of it.
  const std::size_t gb = std::size_t{1} << 30;
  const std::string report = test::report_under_address_space_limit(0, 2 * gb, [&] {
    std::string lines = memory_limit().address_space ? "address-space\n" : "machine\n";
    const std::size_t limit = static_cast<std::size_t>(memory_limit_bytes());
    const std::size_t in_use = limit - 2 * gb;
    const std::int64_t beyond = static_cast<std::int64_t>((limit + gb) / 4);
    const std::int64_t within = static_cast<std::int64_t>((2 * gb + in_use / 2) / 4);
    for (const std::int64_t values : {beyond, within}) {
      test::TestContext t;
      Array1<float> a;
      const CountSource source{"\\case.dat", 9, "header"};
      try {
        resize_from_counts(*t, source, a, values);
      } catch (const RunStop&) {
      }
      const std::string console = t.console();
      const std::size_t from = console.find("\n ") + 2;
      lines += console.substr(from, console.find('\n', from) - from) + "\n";
    }
    return lines;
  });
  ASSERT_FALSE(report.empty()) << "the child could not set the limit";
  std::istringstream lines(report);
  std::string which, beyond, failed;
  std::getline(lines, which);
  std::getline(lines, beyond);
  std::getline(lines, failed);
  EXPECT_EQ(which, "address-space");
  EXPECT_TRUE(std::regex_match(beyond, std::regex("case\\.dat \\(header\\): counts that ask for a table of [0-9]+ "
                                                  "values \\([0-9.]+ GB\\), more than the address-space limit of "
                                                  "this run, [0-9.]+ GB")))
      << beyond;
  EXPECT_TRUE(std::regex_match(failed, std::regex("case\\.dat \\(header\\): counts that ask for a table of [0-9]+ "
                                                  "values \\([0-9.]+ GB\\), whose allocation failed within the "
                                                  "address-space limit of this run, [0-9.]+ GB")))
      << failed;
#endif
}

}  // namespace
}  // namespace tb
