/*
 * Checks the two contact table readers against files written into each test's own context. The
 * geometry table is read as 20 blocks, each after a "deltay   phi=" header, with its unit
 * conversions and the offsets and yaw angles of the last block kept. The coefficient table is read
 * as 56 rows of 7 free-format values after two skipped title records. Good files load without
 * console output. Each malformed file must stop with code 1 and print one data-error line naming
 * the file and, where it can, the line, block or row.
 */
#include "input/contact_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "interaction/contact_table_files.h"
#include "test_support.h"

namespace tb {
namespace {

// Quantity q holds 0.001*q in the middle yaw column and 0.5 more per column
// away from it, except the converted quantities: radii of 0.45 m and angles
// of 90 degrees.
double block_value(int q, int, int c) {
  // The block number q, 1 to 20, picks the quantity. For example, q = 13 gives 0.013 in column 11
  // and 0.513 in column 12.
  double base = 0.001 * q;
  // Quantities 10 and 17 hold 0.45 m in the middle column, and the test expects 0.45 - 0.42 = 0.03
  // back from the reader.
  if (q == 10 || q == 17) base = 0.45;
  // Quantities 1, 11 and 18 hold 90 degrees, expected as 1.5707963 rad. Column 1 gives 90 - 5 = 85
  // degrees.
  if (q == 1 || q == 11 || q == 18) base = 90.0;
  return base + 0.5 * (c - 11);
}

TEST(ContactGeometryTable, ReadsEveryBlockAfterItsHeaderAndConverts) {
  test::TestContext t;
  test::GeometryFile f{block_value};
  // Block q starts at 1e-4*q - 0.012 m and steps 0.1 mm a row, so only block 20 has first offset
  // -0.010 m. Its range of -0.010 to 0.014 m holds 0, so it passes the centring check.
  f.offset = [](int q, int r) { return 1.0E-4 * q - 0.012 + (r - 1) * 1.0E-4; };  // every block its own offsets
  // A header with a single blank between its words is a comment line.
  test::write_file(t.dir / "Geometry.dat", "deltay phi= 1 2 3\n" + test::geometry_text(f));
  read_contact_geometry_table(*t);
  const ContactGeometryTable& g = t->contact_geometry;
  // Indices run row (1 to 241), yaw column (1 to 21), quantity, and rows 1 and 241 probe both ends
  // of a block.
  EXPECT_FLOAT_EQ(g.contact_geometry(1, 11, 10), 0.03f);
  EXPECT_FLOAT_EQ(g.contact_geometry(241, 11, 17), 0.03f);
  EXPECT_FLOAT_EQ(g.contact_geometry(5, 11, 11), 1.5707963f);
  EXPECT_FLOAT_EQ(g.contact_geometry(5, 11, 1), 1.5707963f);
  EXPECT_FLOAT_EQ(g.contact_geometry(5, 1, 18), (90.0f - 5.0f) * 0.017453292f);
  // Column 21 adds 0.5*10 = 5 before the 0.42 is taken off: 5.45 - 0.42 = 5.03.
  EXPECT_FLOAT_EQ(g.contact_geometry(7, 21, 10), 0.45f + 5.0f - 0.42f);
  // Quantities outside the converted ones come back as written: 0.001*13.
  EXPECT_FLOAT_EQ(g.contact_geometry(7, 11, 13), 0.013f);
  EXPECT_FLOAT_EQ(g.contact_geometry(241, 11, 20), 0.020f);
  // The offsets and yaw values are those of the last block.
  EXPECT_FLOAT_EQ(g.geometry_offsets(1), 0.002f - 0.012f);
  EXPECT_FLOAT_EQ(g.geometry_yaw_angles(1), -10.0f);
  EXPECT_FLOAT_EQ(g.geometry_yaw_angles(21), 10.0f);
  // The reader closes the geometry unit after the last block.
  EXPECT_FALSE(t->units.is_open(t->control.unit_geometry));
  EXPECT_EQ(t.console(), "");
}

TEST(ContactGeometryTable, ARowThatCannotBeReadStopsWithItsLineAndValue) {
  test::TestContext t;
  std::string text = test::conical_geometry_text();
  // Row 3 of the first block: its sixth value is not a number.
  std::size_t at = text.find("deltay   phi=");
  // 1-based line of the real header: the newlines before it plus one.
  const std::size_t header_line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
  // Each step moves to the start of the next line, so three steps reach row 3 of block 1.
  for (int k = 0; k < 3; ++k) at = text.find('\n', at) + 1;
  std::size_t value = at;
  // The position lands just after the sixth blank of that row.
  for (int k = 0; k < 6; ++k) value = text.find(' ', value) + 1;
  // The x goes in front of the digits, so the whole token, x and digits, is what the message must
  // quote.
  text.insert(value, "x");
  const std::string bad = text.substr(value, text.find(' ', value) - value);
  test::write_file(t.dir / "Geometry.dat", text);
  EXPECT_EQ(test::expect_stop([&] { read_contact_geometry_table(*t); }), 1);
  EXPECT_EQ(t.console(),
            test::data_error_line("Geometry.dat", "Geometry.dat line " + std::to_string(header_line + 3) +
                                                      " (block 1, row 3): bad value \"" + bad + "\", not a number"));
}

TEST(ContactGeometryTable, IncompleteFilesAndOffsetsWithout0StopWithTheDataError) {
  const std::string complete = test::conical_geometry_text();
  test::GeometryFile first_nineteen{block_value};
  first_nineteen.blocks = 19;
  const std::string nineteen = test::geometry_text(first_nineteen);
  // Drops the final character, then everything from the last blank, so the last row of block 20
  // loses its last value.
  std::string short_last_row = complete.substr(0, complete.size() - 1);
  short_last_row.erase(short_last_row.rfind(' '));
  // Counts newlines. The cases append "-\n" or "\n" so the partial last line is counted too.
  const auto lines = [](const std::string& s) { return std::to_string(std::count(s.begin(), s.end(), '\n')); };
  struct Case {
    const char* what;
    bool present;
    std::string text;
    std::string detail;
  };
  // The rows are taken 0.1 mm apart from the first: offsets typed in
  // millimetres put the centred wheel pair off the table.
  test::GeometryFile millimetres{block_value};
  millimetres.offset = [](int, int r) { return -12.0 + (r - 1) * 0.1; };
  test::GeometryFile one_sided{block_value};
  // The first row is 0.1 mm past 0, so 0.0001 to 0.0241 m never reaches 0.
  one_sided.offset = [](int, int r) { return 0.0001 + (r - 1) * 1.0E-4; };
  const std::string no_zero =
      "), a range without 0, the centred wheel pair: the offsets are in metres, -0.012 to 0.012 for a table "
      "centred on it";
  const Case cases[] = {
      {"missing file", false, "", "Geometry.dat: file not found"},
      {"offsets in millimetres", true, test::geometry_text(millimetres),
       "Geometry.dat (block 20, lateral offsets): bad value lateral offsets -12 to -11.976 m (the first row's offset "
       "and 240 steps of 0.1 mm; the last row reads 12" + no_zero},
      {"offsets that start beyond 0", true, test::geometry_text(one_sided),
       "Geometry.dat (block 20, lateral offsets): bad value lateral offsets 0.0001 to 0.0241 m (the first row's "
       "offset and 240 steps of 0.1 mm; the last row reads 0.0241" + no_zero},
      {"no header for block 20", true, nineteen,
       "Geometry.dat: the file ends after line " + lines(nineteen) +
           " without the \"deltay   phi=\" header of block 20"},
      {"header of block 20 but no rows", true, nineteen + "deltay   phi= 0\n",
       "Geometry.dat (block 20, header): the file ends after line " + lines(nineteen + "-\n") +
           " before this record is complete"},
      {"last row short", true, short_last_row,
       "Geometry.dat (block 20, row 241): the file ends after line " + lines(short_last_row + "\n") +
           " before this record is complete"},
  };
  // A fresh context per case keeps files and console output apart. Cases marked not present write
  // no file at all.
  for (const Case& c : cases) {
    test::TestContext t;
    if (c.present) test::write_file(t.dir / "Geometry.dat", c.text);
    EXPECT_EQ(test::expect_stop([&] { read_contact_geometry_table(*t); }), 1) << c.what;
    EXPECT_EQ(t.console(), test::data_error_line("Geometry.dat", c.detail)) << c.what;
  }
}

// Re-lays the fixture's values after its two title lines, per_record to a line, joined by single
// blanks.
std::string coefficient_rows(int per_record) {
  const std::string fixture = test::read_file(test::coefficient_fixture());
  std::string values;
  std::size_t pos = fixture.find('\n', fixture.find('\n') + 1) + 1;  // after the two titles
  std::string out;
  int n = 0;
  for (std::size_t k = pos; k < fixture.size(); ++k) {
    const char ch = fixture[k];
    // Blanks and newlines both end a value, and a run of them adds no empty value.
    if (ch == ' ' || ch == '\n') {
      if (!values.empty()) {
        // n counts the values written, and every per_record-th value ends its line.
        out += values + (++n % per_record == 0 ? "\n" : " ");
        values.clear();
      }
    } else {
      values += ch;
    }
  }
  // With 392 values and 7 or 392 a line, the text ends in an empty line. The 55-row, 57th-row and
  // eighth-value cases below count lines with that in mind.
  return out + "\n";
}

TEST(ContactCoefficientTable, SkipsTwoRecordsAndReadsFreeFormat) {
  // With 392, all 56*7 values stand on one line.
  for (int per_record : {7, 10, 392}) {
    test::TestContext t;
    // The two title records are numeric but must still be skipped, not taken as table values.
    test::write_file(t.dir / "WormCoeefficient.dat", "1 2 3 4 5 6 7\n8\n" + coefficient_rows(per_record));
    // The test opens unit 33 itself and expects the reader to close it.
    t->units.open(33, "WormCoeefficient.dat", OpenMode::old, UnitForm::text);
    read_contact_coefficient_table(*t);
    const Array2<float>& c = t->contact_coefficients.contact_coefficients;
    EXPECT_FLOAT_EQ(c(1, 1), 0.11625f) << per_record;
    EXPECT_FLOAT_EQ(c(1, 2), 3.874f);
    EXPECT_FLOAT_EQ(c(1, 7), 0.5302f);
    EXPECT_FLOAT_EQ(c(28, 4), 4.1426f);
    EXPECT_FLOAT_EQ(c(56, 1), 3.88375f);
    EXPECT_FLOAT_EQ(c(56, 7), 8.0574f);
    EXPECT_FALSE(t->units.is_open(33));
  }
}

TEST(ContactCoefficientTable, MissingShortOrUnorderedTablesStop) {
  // The data-error line keeps its label; the line after it names the file
  // as it is called.
  const std::string rows = coefficient_rows(7);
  std::string unordered = rows;
  // Row 1's argument is 0.11625, so the second row now repeats it and fails the strictly rising
  // check.
  unordered.replace(unordered.find("0.18475"), 7, "0.11625");  // rows 1 and 2 share their argument
  struct Case {
    const char* what;
    bool present;
    std::string text;
    std::string detail;
  };
  const Case cases[] = {
      {"missing file", false, "", "WormCoeefficient.dat: file not found"},
      {"one title line only", true, "a\n",
       "WormCoeefficient.dat (title line 2): the file ends after line 1 before "
       "this record is complete"},
      {"55 rows", true, "a\nb\n" + rows.substr(0, rows.rfind('\n', rows.size() - 3) + 1),
       "WormCoeefficient.dat (the 56 rows of 7 values): the file ends after line 57 before this record is complete"},
      {"a value that is not a number", true, "a\nb\nx " + rows,
       "WormCoeefficient.dat line 3 (the 56 rows of 7 values): bad value \"x\", not a number"},
      {"equal arguments", true, "a\nb\n" + unordered,
       "WormCoeefficient.dat (row 2): bad value argument 0.11625, must be above the row before's 0.11625"},
      // The table has 56 rows of 7 values: numbers after them belong to a
      // table of another size.
      {"a 57th row", true, "a\nb\n" + rows + "3.9 1 1 1 1 1 1\n",
       "WormCoeefficient.dat (the 56 rows of 7 values): line 60 begins with a number after the table's last value, "
       "on line 58: the table holds 56 rows of 7 values and nothing after them but text"},
      {"an eighth value on the last row", true,
       "a\nb\n" + rows.substr(0, rows.size() - 2) + " 9.5\n",
       "WormCoeefficient.dat (the 56 rows of 7 values): line 58 holds 1 more number after the table's last value: "
       "the table holds 56 rows of 7 values and nothing after them but text"},
  };
  for (const Case& c : cases) {
    test::TestContext t;
    if (c.present) test::write_file(t.dir / "WormCoeefficient.dat", c.text);
    t->units.open(33, "WormCoeefficient.dat", OpenMode::old, UnitForm::text);
    EXPECT_EQ(test::expect_stop([&] { read_contact_coefficient_table(*t); }), 1) << c.what;
    EXPECT_EQ(t.console(), test::data_error_line("WormCoeefficient.DAT", c.detail)) << c.what;
  }
}

}  // namespace
}  // namespace tb
