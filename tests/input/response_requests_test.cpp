#include "input/response_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/bridge_recovery_case.h"
#include "run/run_control.h"
#include "test_support.h"

namespace tb {
namespace {

using test::kBulkFiles;
using test::kFileA;
using test::kFileB;
using test::kMasterHead;
using test::Recovery;

TEST(ResponseRequests, MalformedRequestsStopAtStartUpBeforeAnyBulkValueIsWritten) {
  const std::string file = "Modal_Substructure_Bridge.dat";
  const std::string direction = ", must be nonzero and lead from the first number to the last";
  const std::string components =
      ", must be 1 or more: a range asks for the first so many internal forces of each of its elements, 0 for none "
      "of them (for no element forces, the element range count is 0)";
  const std::size_t head_lines = static_cast<std::size_t>(std::count(kMasterHead.begin(), kMasterHead.end(), '\n'));
  const auto line = [&](std::size_t k) { return " line " + std::to_string(head_lines + k); };
  // A range is read on its own: it has the length of its record.
  const std::string entry_left_over =
      " after the last value of this record: a value too many, or values left in place when a count was changed; a "
      "text after the values must begin with a letter or \"!\"";
  struct Case {
    const char* what;
    std::string post;
    std::string detail;
  };
  const std::vector<Case> cases{
      {"node range step 0", "Post\n1\n10 30 0\n0\n",
       file + " (Post section, node range 1): bad value step 0 from 10 to 30" + direction},
      {"node range running backwards", "Post\n1\n30 10 20\n0\n",
       file + " (Post section, node range 1): bad value step 20 from 30 to 10" + direction},
      {"node range running backwards with a negative step", "Post\n1\n10 30 -20\n0\n",
       file + " (Post section, node range 1): bad value step -20 from 10 to 30" + direction},
      {"node range count not a number", "Post\nx\n",
       file + line(2) + " (Post section, node range count): bad value \"x\", not a number"},
      {"negative node range count", "Post\n-1\n0\n",
       file + " (Post section, node range count): bad value -1, must be 0 or more"},
      {"node ranges cut short by the end of the file", "Post\n2\n10 30 20\n",
       file + " (Post section, node range 2 of 2; count on line " + std::to_string(head_lines + 2) +
           "): the file ends after line " + std::to_string(head_lines + 3) + " before this record is complete"},
      {"element range count not a number", "Post\n1\n10 30 20\nnone\n",
       file + line(4) + " (Post section, element range count): bad value \"none\", not a number"},
      {"element range step 0", "Post\n0\n1\n7 8 0 3\n",
       file + " (Post section, element range 1): bad value step 0 from 7 to 8" + direction},
      {"negative component count", "Post\n0\n1\n7 8 1 -3\n",
       file + " (Post section, element range 1): bad value component count -3" + components},
      {"a range of no component, which asks for nothing", "Post\n0\n1\n1 32 1 0\n",
       file + " (Post section, element range 1): bad value component count 0" + components},
      {"element range without its component count", "Post\n0\n1\n7 8 1\n",
       file + " (Post section, element range 1 of 1; count on line " + std::to_string(head_lines + 3) +
           "): the file ends after line " + std::to_string(head_lines + 4) + " before this record is complete"},
      {"a Post line and nothing after it", "Post\n\n",
       file + " (Post section, node range count): the file ends after line " + std::to_string(head_lines + 2) +
           " before this record is complete"},
      {"no element range count", "Post\n1\n10 30 20\n",
       file + " (Post section, element range count): the file ends after line " + std::to_string(head_lines + 3) +
           " before this record is complete"},
      // The element range count and the first range are taken as node
      // range 2, which leaves two numbers on its line; the element requests
      // must not vanish in silence.
      {"a node range count one too large", "Post\n2\n10 30 20\n1\n7 8 1 3\n",
       file + " (Post section, node range 2 of 2; count on line " + std::to_string(head_lines + 2) + "):" +
           line(5) + " holds 2 more numbers" + entry_left_over},
      {"a node range of four numbers", "Post\n1\n10 30 20 5\n0\n",
       file + " (Post section, node range 1 of 1; count on line " + std::to_string(head_lines + 2) + "):" + line(3) +
           " holds 1 more number" + entry_left_over},
      // An element range count lowered with its range left in place.
      {"numbers after the last element range", "Post\n0\n1\n7 8 1 3\n9 9 1 6\n",
       file + " (Post section, element range 1 of 1; count on line " + std::to_string(head_lines + 3) + "):" +
           line(5) + " begins with a number after the file's last record, which ends on line " +
           std::to_string(head_lines + 4) +
           ": values that no count asks for (a count lower than the records given, or records left in place when a "
           "count was changed); lines after the last record must be text"},
      {"numbers after a Post section without element ranges", "Post\n0\n0\n7 8 1 3\n",
       file + " (Post section, element range count):" + line(4) +
           " begins with a number after the file's last record, which ends on line " + std::to_string(head_lines + 3) +
           ": values that no count asks for (a count lower than the records given, or records left in place when a "
           "count was changed); lines after the last record must be text"},
      // Between the substructure list and the "Post" line the lines are
      // text: numbers there are an entry left when the count was lowered, or
      // requests under a marker that no line holds as written.
      {"numbers before the Post line", "2 0.0 0.02 0.02\nPost\n0\n0\n",
       file + " (substructure list):" + line(1) + " begins with a number after the substructure list, which ends on "
              "line " + std::to_string(head_lines - 1) + ", and before the \"Post\" line " +
           std::to_string(head_lines + 2) +
           ": values that no count asks for (an entry left in place when the substructure count was lowered); the "
           "lines between must be text"},
      {"requests under a misspelt Post line", "Pots\n1\n10 30 20\n0\n",
       file + " (substructure list):" + line(2) + " begins with a number after the substructure list, which ends on "
              "line " + std::to_string(head_lines - 1) +
           ", and no line holds \"Post\": values that no count asks for (the requests of a \"Post\" line that is "
           "missing or misspelt, or an entry left in place when the substructure count was lowered); the lines after "
           "the substructure list must be text"},
      {"requests under a Post line in capitals", "POST\n1\n10 30 20\n0\n",
       file + " (substructure list):" + line(2) + " begins with a number after the substructure list, which ends on "
              "line " + std::to_string(head_lines - 1) +
           ", and no line holds \"Post\": values that no count asks for (the requests of a \"Post\" line that is "
           "missing or misspelt; line " + std::to_string(head_lines + 1) +
           " holds \"POST\", but \"Post\" is matched with its letter case, or an entry left in place when the "
           "substructure count was lowered); the lines after the substructure list must be text"},
      // The records after "Stress" hold six values: a seventh would be read
      // from the next element's record.
      {"more force components than the modal file's records hold", "Post\n0\n1\n7 8 1 7\n",
       file + " (Post section, element ranges): bad value 7 force components of element 7, must be at most 6, the "
              "values that each record after \"Stress\" holds in subs/a.txt (line 13)"},
      // The first record's read runs to the end of the file, not into a
      // second record of the section: still the values of its line count.
      {"force components running past the end of the modal file", "Post\n0\n1\n9 9 1 1000000\n",
       file + " (Post section, element ranges): bad value 1000000 force components of element 9, must be at most 6, "
              "the values that each record after \"Stress\" holds in subs/a.txt (line 13)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestContext t;
    // Bulk files of an earlier run: opening them for this run empties them.
    for (const char* name : kBulkFiles) test::write_file(t.dir / name, std::string(400, '\x7f'));
    test::write_file(t.dir / "Modal_Substructure_Bridge.dat", kMasterHead + c.post);
    test::write_file(t.dir / "subs/a.txt", kFileA);
    test::write_file(t.dir / "subs/b.txt", kFileB);
    open_result_files(*t);
    EXPECT_EQ(test::expect_stop([&] { read_response_requests(*t); }), 1);
    EXPECT_EQ(t.console(), test::data_error_line("\\Modal_Substructure_Bridge.dat", c.detail));
    t->units.close_all();
    for (const char* name : kBulkFiles) EXPECT_EQ(std::filesystem::file_size(t.dir / name), 0u) << name;
  }
}

TEST(ResponseRequests, AForceRecordWhoseReadRunsIntoTextAfterTheSectionIsAShortRecord) {
  // 30 components take the values of three records and then meet the line
  // after the section: the request is refused as one that asks for more
  // values than a record holds, not taken as the end of the section.
  Recovery r("Post\n0\n1\n7 7 1 30\n", kFileA + " END OF THE STRESS TABLE\n");
  EXPECT_EQ(test::expect_stop([&] { read_response_requests(*r.t); }), 1);
  EXPECT_EQ(r.t.console(),
            test::data_error_line("\\Modal_Substructure_Bridge.dat",
                                  "Modal_Substructure_Bridge.dat (Post section, element ranges): bad value 30 force "
                                  "components of element 7, must be at most 6, the values that each record after "
                                  "\"Stress\" holds in subs/a.txt (line 13)"));
}

}  // namespace
}  // namespace tb
