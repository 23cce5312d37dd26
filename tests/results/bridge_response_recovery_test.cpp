#include "results/bridge_response_recovery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <sstream>

#include "fixtures/bridge_recovery_case.h"
#include "input/response_requests.h"
#include "platform/texts.h"
#include "results/output_responses.h"
#include "results/result_series.h"
#include "results/result_writer.h"
#include "run/run_control.h"
#include "series_reader.h"
#include "test_support.h"

namespace tb {
namespace {

using test::kBulkFiles;
using test::kFileA;
using test::kFileB;
using test::kMasterHead;
using test::kPost;
using test::modal_coordinates;
using test::Recovery;

std::vector<float> times(const std::vector<float>& v, float s) {
  std::vector<float> r = v;
  for (float& x : r) x *= s;
  return r;
}

std::vector<float> repeated(const std::vector<float>& v, int n) {
  std::vector<float> r;
  for (int i = 0; i < n; ++i) r.insert(r.end(), v.begin(), v.end());
  return r;
}

std::string progress(int j, std::string_view section, int i) {
  return format_records("(1X,A12,I5,A16,I5,A18)", {text::postprocessing_no, j, section, i, text::files_read_ok});
}

TEST(BridgeResponseRecovery, WritesTheSuperposedResponsesOfEveryRequestedNodeAndElement) {
  Recovery r;
  r.run();

  // At the instant of scale 1: u = 1 Phi1 + 2 Phi2 + 3 Phi3, a = 10 Phi1,
  // internal forces 1 Psi1 + 2 Psi2 + 3 Psi3, quasi-static ones 1 x mode 3.
  const std::vector<float> node30_disacc{2.5f, 5, 8, 0, 2, 0, 2, 0, 2, 0, 2, 0};
  std::vector<float> disacc{5, 10, 2, 20, 3, 30, 4, 40, 5, 50, 8, 60};
  disacc.insert(disacc.end(), node30_disacc.begin(), node30_disacc.end());
  disacc.insert(disacc.end(), node30_disacc.begin(), node30_disacc.end());  // requested twice
  const std::vector<float> stress{3, 2, 3, 0, 1, 0, 3, 6, 9, 12, 15, 18};   // 3 + 3 + 6 components
  const std::vector<float> dis_static{0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0};
  const std::vector<float> stress_static{0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6};

  struct Case {
    const char* name;
    float channels;
    std::vector<float> labels;
    std::vector<float> record;
  };
  const std::vector<Case> cases{
      {"Res_BridgeResponseBulkDate_disacc.bin", 36, repeated({10, 30, 30}, 24), disacc},
      {"Res_BridgeResponseBulkDate_stress.bin", 12, std::vector<float>(24, 12.0f), stress},
      {"Res_BridgeResponseBulkDate_dis_static.bin", 18, repeated({10, 30, 30}, 12), dis_static},
      {"Res_BridgeResponseBulkDate_stress_static.bin", 12, std::vector<float>(24, 12.0f), stress_static},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::SeriesFile f = r.bulk(c.name);
    ASSERT_FALSE(f.truncated);
    EXPECT_EQ(f.stage_count, 2.0f);
    ASSERT_EQ(f.blocks.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
      const test::SeriesBlock& b = f.blocks[s];
      EXPECT_EQ(b.interval, 0.005f);
      EXPECT_EQ(b.channel_count, c.channels);
      EXPECT_EQ(b.labels, c.labels);
      ASSERT_EQ(b.records.size(), s == 0 ? 2u : 1u);
      EXPECT_EQ(b.records[0], c.record);
      if (s == 0) {
        EXPECT_EQ(b.records[1], times(c.record, 2.0f));
      }
    }
  }

  // One progress line per mode and section of every file.
  EXPECT_EQ(r.t.console(), progress(1, text::displacement_modes_from, 1) +
                               progress(2, text::displacement_modes_from, 1) +
                               progress(1, text::internal_force_modes_from, 1) +
                               progress(2, text::internal_force_modes_from, 1) +
                               progress(1, text::displacement_modes_from, 2) +
                               progress(1, text::internal_force_modes_from, 2));
}

TEST(BridgeResponseRecovery, AModalCoordinateFileCutShortKeepsWhatWasCompleteAndSaysWhereItEnds) {
  // Stage count 2.9 gives two stages; the second stage's instant is missing,
  // or its stage header and labels too, or everything after the run header.
  // The bulk files keep what was complete, their counts rewritten to it (a
  // run header of no stage when no block is complete), and one line says
  // where the modal coordinates end.
  const struct {
    std::size_t cut;  // values cut from the end of the file
    std::size_t blocks;
    std::string line;
  } cases[] = {
      {9, 2,
       " Bridge responses: speed stage 2 recovered to 0.000000 s; Res_Modal_Coordinate_Results_Bridge.bin ends "
       "there, short of the 1 record of speed stage 2 that its header counts.\n"},
      {9 + 18 + 3, 1,
       " Bridge responses: recovered to the end of speed stage 1; Res_Modal_Coordinate_Results_Bridge.bin ends "
       "there, short of the 2 stages that its header counts.\n"},
      {modal_coordinates().size() - 1, 0,
       " Bridge responses: no bridge response recovered; Res_Modal_Coordinate_Results_Bridge.bin ends there, short "
       "of the 2 stages that its header counts.\n"},
  };
  for (const auto& c : cases) {
    std::vector<float> unit36 = modal_coordinates();
    unit36[0] = 2.9f;
    unit36.resize(unit36.size() - c.cut);
    Recovery r(kPost, kFileA, kFileB, unit36);
    r.run();
    EXPECT_TRUE(r.t.console().ends_with(c.line)) << r.t.console();
    for (const char* name : kBulkFiles) {
      SCOPED_TRACE(name);
      const test::SeriesFile f = r.bulk(name);
      EXPECT_FALSE(f.truncated);
      EXPECT_EQ(f.stage_count, c.blocks == 2 ? 2.9f : static_cast<float>(c.blocks));
      ASSERT_EQ(f.blocks.size(), c.blocks);
      if (c.blocks == 0) continue;
      EXPECT_EQ(f.blocks[0].records.size(), 2u);
      EXPECT_EQ(f.blocks.back().records.size(), static_cast<std::size_t>(f.blocks.back().record_count));
    }
    EXPECT_EQ(r.bulk("Res_BridgeResponseBulkDate_stress.bin").values.size(),
              1 + c.blocks * (3 + 24) + (c.blocks > 0 ? 2 * 12u : 0u));
  }
}

TEST(BridgeResponseRecovery, AModalCoordinateThatIsNotANumberEndsTheRecoveryAsABlowUp) {
  // The second instant of stage 1 holds NaN for mode 1 (a file of a run that
  // blew up), or a value whose superposition overflows single precision. No
  // bulk file takes that instant, and the run's position, for its last line,
  // is stage 1 recovered to the first instant's 5 ms; once their counts are
  // settled, as the end of a stopped run does, each reads to its end: one
  // stage of one record.
  for (float spoilt : {std::nanf(""), 3.0E38f}) {
    std::vector<float> unit36 = modal_coordinates();
    unit36[1 + 3 + 18 + 9] = spoilt;
    Recovery r(kPost, kFileA, kFileB, unit36);
    EXPECT_EQ(test::expect_stop([&] { r.run(); }), 1) << spoilt;
    const std::string console = r.t.console();
    const std::string warning = "\n Warning:System response blow out!\n" + test::pause_text();
    ASSERT_GE(console.size(), warning.size());
    EXPECT_EQ(console.substr(console.size() - warning.size()), warning) << spoilt;
    EXPECT_EQ(r.t->position.phase, RunPosition::Phase::response_recovery);
    EXPECT_EQ(r.t->position.stage, 1);
    EXPECT_EQ(r.t->position.recovered_time, 0.005f);
    settle_series_counts(r.t->units, r.t->result_files);
    r.t->units.close_all();
    for (const char* name : kBulkFiles) {
      const test::SeriesFile f = r.bulk(name);
      EXPECT_FALSE(f.truncated) << name;
      EXPECT_EQ(f.stage_count, 1.0f) << name;
      ASSERT_EQ(f.blocks.size(), 1u) << spoilt << name;
      EXPECT_EQ(f.blocks[0].record_count, 1.0f) << name;
      EXPECT_EQ(f.blocks[0].records.size(), 1u) << spoilt << name;
    }
  }
}

TEST(BridgeResponseRecovery, ABulkFileOnAFullDeviceStopsTheRecoveryAtItsStartAndTheOthersCountNoStage) {
  // The force file on a full device: the first write-out of the recovery
  // fails, and the run stops there. Once settled, as the end of a stopped
  // run does, the other three read to their end by their own counts: a run
  // header of no stage, not one that counts the two stages of the modal
  // coordinates without their blocks.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  Recovery r;
  const std::int32_t stress = r.t->control.unit_res_bulk_stress;
  std::filesystem::create_symlink("/dev/full", r.t.dir / "full.bin");
  ASSERT_EQ(r.t->units.open(stress, "full.bin", OpenMode::replace, UnitForm::binary), io_status::ok);
  read_response_requests(*r.t);
  std::string failure;
  try {
    recover_bridge_responses(*r.t);
  } catch (const PlatformError& e) {
    failure = e.what();
  }
  EXPECT_EQ(failure, "cannot write full.bin: No space left on device");
  EXPECT_EQ(r.t->position.stage, 0);  // the line of the stop: "at its start"
  settle_series_counts(r.t->units, r.t->result_files);
  r.t->units.close_all();
  for (const char* name : kBulkFiles) {
    if (std::string(name).ends_with("_stress.bin")) continue;
    EXPECT_EQ(test::read_floats(r.t.dir / name), std::vector<float>{0.0f}) << name;
  }
}

TEST(BridgeResponseRecovery, BlankLinesBeforeTheInternalForceRecordsAreNoShortRecord) {
  // The component check looks at the line of each record's first value.
  std::string spaced = kFileA;
  spaced.insert(spaced.find(" Stress (N,m)\n") + 14, "\n   \n");
  Recovery plain;
  plain.run();
  Recovery r(kPost, spaced);
  r.run();
  EXPECT_EQ(test::read_file(r.t.dir / "Res_BridgeResponseBulkDate_stress.bin"),
            test::read_file(plain.t.dir / "Res_BridgeResponseBulkDate_stress.bin"));
}

TEST(BridgeResponseRecovery, AMasterFileWithoutThePostLineRequestsNothing) {
  // One console line says why no response is recovered; a line that holds
  // the marker in another letter case is named, as the likely slip.
  const std::string why =
      "Modal_Substructure_Bridge.dat has no line holding \"Post\" after its substructure list";
  const std::size_t head_lines = static_cast<std::size_t>(std::count(kMasterHead.begin(), kMasterHead.end(), '\n'));
  const struct {
    const char* post;
    std::string console;
  } cases[] = {
      {"Pots\n", " No bridge responses recovered: " + why + ", so it requests no node or element.\n"},
      {"", " No bridge responses recovered: " + why + ", so it requests no node or element.\n"},
      {"\n POST-PROCESSING\n post\n",
       " Warning: no bridge responses recovered: " + why + "; line " + std::to_string(head_lines + 2) +
           " holds \"POST\", but \"Post\" is matched with its letter case.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.post);
    Recovery r(c.post);
    r.run();
    for (const char* name : kBulkFiles) {
      const test::SeriesFile f = r.bulk(name);
      ASSERT_EQ(f.blocks.size(), 2u) << name;
      EXPECT_EQ(f.blocks[0].channel_count, 0.0f) << name;
      ASSERT_EQ(f.blocks[0].records.size(), 2u) << name;
    }
    EXPECT_EQ(r.t.console(), c.console);
  }
}

TEST(BridgeResponseRecovery, RequestsThatNoModalFileListsAreNamedOnceAtStartUpAndGetZeroResponses) {
  const std::string no_stress_b = kFileB.substr(0, kFileB.find(" Stress"));
  auto node_line = [](int n) {
    return " Warning: requested node " + std::to_string(n) + " is in no modal file; its responses are written as 0.\n";
  };
  auto element_line = [](int e) {
    return " Warning: requested element " + std::to_string(e) +
           " has internal forces in no modal file; its forces are written as 0.\n";
  };
  struct Case {
    const char* what;
    std::string post, a, b;
    std::string warnings;
    const char* file;     // the bulk file whose channels are checked
    std::size_t first;    // the unlisted request's channels in a record
    std::size_t count;
  };
  const std::vector<Case> cases{
      // Nodes 10 and 50: node 50's twelve channels follow node 10's.
      {"node", "Post\n1\n10 50 40\n0\n", kFileA, kFileB, node_line(50), "Res_BridgeResponseBulkDate_disacc.bin", 12,
       12},
      {"node requested twice", "Post\n2\n50 50 1\n50 50 1\n0\n", kFileA, kFileB, node_line(50),
       "Res_BridgeResponseBulkDate_dis_static.bin", 0, 12},
      // Several in one line, runs of consecutive numbers as a range.
      {"nodes", "Post\n2\n50 52 1\n70 71 1\n0\n", kFileA, kFileB,
       " Warning: requested nodes 50 to 52, 70 and 71 are in no modal file; their responses are written as 0.\n",
       "Res_BridgeResponseBulkDate_dis_static.bin", 0, 30},
      {"element of a file without any internal-force section", kPost, kFileA, no_stress_b, element_line(9),
       "Res_BridgeResponseBulkDate_stress.bin", 6, 6},
      // The file ends on a displacement record: the search for the
      // internal-force section runs to the end, and stepping back from there
      // must not read that record again as the force shape of element 30.
      {"element matching a node of a file without internal-force section", "Post\n0\n1\n30 30 1 6\n",
       kFileA.substr(0, kFileA.find("end of the table")), kFileB, element_line(30),
       "Res_BridgeResponseBulkDate_stress.bin", 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recovery r(c.post, c.a, c.b);
    const UnlistedRequests unlisted = read_response_requests(*r.t);
    EXPECT_EQ(r.t.console(), "");  // named once the modal files are accepted
    warn_of_unlisted_requests(*r.t, unlisted);
    EXPECT_EQ(r.t.console(), c.warnings);  // at start-up, quietly otherwise
    r.t.clear_console();
    recover_bridge_responses(*r.t);
    r.t->units.close_all();
    EXPECT_EQ(r.t.console().find("Warning"), std::string::npos);
    // A file without the "Stress" line reads no internal-force mode.
    if (c.b == no_stress_b) {
      EXPECT_EQ(r.t.console().find(progress(1, text::internal_force_modes_from, 2)), std::string::npos);
    }
    const test::SeriesFile f = r.bulk(c.file);
    ASSERT_FALSE(f.truncated);
    ASSERT_EQ(f.blocks.size(), 2u);
    for (const test::SeriesBlock& b : f.blocks)
      for (const std::vector<float>& rec : b.records) {
        ASSERT_GE(rec.size(), c.first + c.count);
        EXPECT_EQ(std::vector<float>(rec.begin() + c.first, rec.begin() + c.first + c.count),
                  std::vector<float>(c.count, 0.0f));
        // The listed requests beside it still respond.
        if (rec.size() > c.count) {
          EXPECT_NE(std::count(rec.begin(), rec.end(), 0.0f), static_cast<std::ptrdiff_t>(rec.size()));
        }
      }
  }
}

// A modal file without the lines that begin with the given texts, and with
// `from` replaced by `to`.
std::string without(const std::string& file, const std::vector<std::string>& starts, const std::string& from = {},
                    const std::string& to = {}) {
  std::string kept;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (std::any_of(starts.begin(), starts.end(), [&](const std::string& s) { return line.rfind(s, 0) == 0; }))
      continue;
    if (!from.empty() && line.find(from) != std::string::npos) line.replace(line.find(from), from.size(), to);
    kept += line + "\n";
  }
  return kept;
}

TEST(BridgeResponseRecovery, InputErrorsOfTheModalFilesAndOfUnit36StopWithTheirFile) {
  const std::string modal_a = "In Modal_Substructure_Bridge.dat:subs\\a.txt";
  const std::string modal_b = "In Modal_Substructure_Bridge.dat:subs\\b.txt";
  const std::string unit36 = "\\Res_Modal_Coordinate_Results_Bridge.bin";
  const std::string missing_b =
      "subs/b.txt (the modal file of substructure 2, named from the working directory): file not found";
  struct Case {
    const char* what;
    std::string post, a, b;
    std::vector<float> unit36;
    bool at_start_up;
    const std::string& label;
    std::string detail;
  };
  const std::vector<Case> cases{
      {"modal file missing, nothing requested", "Post\n0\n0\n", kFileA, "", modal_coordinates(), false, modal_b,
       missing_b},
      {"modal file missing, a node requested", "Post\n1\n10 10 1\n0\n", kFileA, "", modal_coordinates(), true, modal_b,
       missing_b},
      {"modal file without its displacement table", "Post\n1\n10 10 1\n0\n", kFileA, " Stress\n9 1 1 2 3 4 5 6\n",
       modal_coordinates(), true, modal_b,
       "subs/b.txt: no line holds \"(N,m)\": the title of the displacement mode shapes and the column header before "
       "their records must each hold it"},
      // Sections that end before the master file's mode count (line 9) for
      // substructure 1, checked at start-up as the modal reader does.
      {"displacement mode shapes that end after mode 1", "Post\n1\n10 10 1\n0\n", without(kFileA, {"10 2", "30 2"}),
       kFileB, modal_coordinates(), true, modal_a,
       "subs/a.txt: the displacement mode shapes end after mode 1 (line 7), but Modal_Substructure_Bridge.dat line "
       "9 gives substructure 1 2 modes"},
      {"internal-force mode shapes that end after mode 1", kPost, without(kFileA, {"7 2"}), kFileB,
       modal_coordinates(), true, modal_a,
       "subs/a.txt: the internal-force mode shapes end after mode 1 (line 14), but Modal_Substructure_Bridge.dat "
       "line 9 gives substructure 1 2 modes"},
      // "Stress" is matched with its letter case.
      {"internal-force header in capitals", kPost, without(kFileA, {}, " Stress", " STRESS"), kFileB,
       modal_coordinates(), true, modal_a,
       "subs/a.txt: no line holds \"Stress\", which begins the internal-force mode shapes of the requested elements; "
       "line 12 holds \"STRESS\", but \"Stress\" is matched with its letter case"},
      {"a shape record with a value that is not a number", "Post\n1\n10 10 1\n0\n", kFileA,
       "(N,m)\n-\n(N,m)\n10 1 1 2 3 4 5 6\n10 2 1 2 3 4 5 6x\n", modal_coordinates(), true, modal_b,
       "subs/b.txt line 5 (displacement mode shapes): bad value \"6x\", not a number"},
      {"unit 36 of another model", kPost, kFileA, kFileB, modal_coordinates(6.0f), false, unit36,
       "Res_Modal_Coordinate_Results_Bridge.bin (stage 1 header): bad value channel count 6, must be 3 per bridge "
       "mode, 9 (the file of another model?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recovery r(c.post, c.a, c.b, c.unit36);
    bool requests_read = false;
    EXPECT_EQ(test::expect_stop([&] {
                read_response_requests(*r.t);
                requests_read = true;
                recover_bridge_responses(*r.t);
              }),
              1);
    EXPECT_EQ(requests_read, !c.at_start_up);
    const std::string out = r.t.console();
    EXPECT_NE(out.find(test::data_error_line(c.label, c.detail)), std::string::npos) << out;
  }
}

TEST(BridgeResponseRecovery, SubstructuresWithoutInternalForceShapesAreFineWhenNoElementIsAsked) {
  Recovery r("Post\n1\n10 30 20\n0\n", kFileA.substr(0, kFileA.find(" Stress")), kFileB);
  r.run();
  const test::SeriesFile f = r.bulk("Res_BridgeResponseBulkDate_stress.bin");
  ASSERT_EQ(f.blocks.size(), 2u);
  EXPECT_EQ(f.blocks[0].channel_count, 0.0f);
  EXPECT_EQ(r.bulk("Res_BridgeResponseBulkDate_disacc.bin").blocks[0].records[0][0], 5.0f);
}

// A run of the writer and the recovery over one stage, then a post-processing
// run in the same directory, whose recovery reads the first run's unit 36.
TEST(BridgeResponseRecovery, PostProcessingRunWritesTheSameBulkFilesAsTheRun) {
  test::TempDir dir;
  const std::array<const char*, 4>& bulk = kBulkFiles;
  // An earlier, longer result in every bulk file.
  for (const char* name : bulk) test::write_file(dir / name, std::string(4000, '\x7f'));
  std::array<std::string, 4> after_run;
  for (int run = 1; run <= 2; ++run) {
    test::TestContext t;
    t->units.working_dir = dir.path();
    test::write_file(dir / "Modal_Substructure_Bridge.dat", kMasterHead + kPost);
    test::write_file(dir / "subs/a.txt", kFileA);
    test::write_file(dir / "subs/b.txt", kFileB);
    if (run == 1) {
      open_result_files(*t);
      // The bridge as prepared: three modes, one output point at node
      // position 1 (node 10), component 6; mode 1 alone moves, q1 = 0.25.
      RunContext& c = *t;
      c.solution.time_step = 0.001f;
      c.solution.output_step_interval = 1;
      c.trains.speed_stage_count = 1;
      BridgeModalModel& b = c.bridge;
      b.bridge_mode_count = 3;
      b.bridge_node_count = 4;
      b.mode_frequency.resize(3);
      b.mode_frequency.fill(1.0f);
      b.mode_shapes.resize(3, 4, 6);
      b.mode_shapes(1, 1, 6) = 6.0f;
      b.output_point_count = 1;
      b.output_points.resize(1, 2);
      b.output_points(1, 1) = 1, b.output_points(1, 2) = 6;
      b.output_point_response.resize(1, 3);
      c.solver.bridge_modal_state.resize(3, 3);
      c.solver.bridge_modal_force.resize(3);
      c.solver.quasi_static_modal_displacement.resize(3);
      c.solver.bridge_modal_state(1, 1) = 0.25;
      compute_output_responses(c);
      write_step_results(c, 1, 1.0f, 1);
      end_stage_results(c, 1, 1);
      EXPECT_EQ(b.output_point_response(1, 1), 1.5f);  // 0.25 x 6
      read_response_requests(*t);
    } else {
      // The post-processing run reads the requests, then opens the earlier
      // run's unit 36 for reading and cuts the bulk files.
      t->solution.integration_method = method::post_processing;
      read_response_requests(*t);
      open_post_processing_files(*t);
    }
    recover_bridge_responses(*t);
    t->units.close_all();
    for (std::size_t k = 0; k < 4; ++k) {
      const std::string bytes = test::read_file(dir / bulk[k]);
      if (run == 1)
        after_run[k] = bytes;
      else
        EXPECT_EQ(bytes, after_run[k]) << bulk[k];
    }
  }
  // The coordinate times the shape at the node, as the output point had it;
  // nothing of the earlier result is left.
  const test::SeriesFile f = test::decode_series(dir / bulk[0]);
  ASSERT_FALSE(f.truncated);
  ASSERT_EQ(f.blocks.size(), 1u);
  ASSERT_EQ(f.blocks[0].records.size(), 1u);
  EXPECT_EQ(f.blocks[0].records[0][10], 0.25f * 6.0f);  // node 10, component 6, displacement
  EXPECT_EQ(f.values.size(), 1 + 3 + 72 + 36u);
}

}  // namespace
}  // namespace tb
