#include "run/run_control.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "input/read_errors.h"
#include "interaction/contact_table_files.h"
#include "platform/address_space_limit.h"
#include "test_support.h"

namespace tb {
namespace {

ClockReading fixed_clock() { return {2026, 3, 7, 480, 9, 5, 3, 42}; }

// The smallest model that reads without error: a bridge master file without
// nodes, modes, substructures or requested responses, a stored irregularity
// profile of 32 zero samples, one straight track of 10 m, a vehicle library
// without types and a train organisation without fleets or trains (empty
// files stop the run).
void write_empty_model(const std::filesystem::path& dir) {
  test::write_file(dir / "Modal_Substructure_Bridge.dat", "0 0 0 0 0 0\n\n0\nPost\n0\n0\n");
  test::write_file(dir / "Modal_Substructure_Vehicletypes.dat", "0 0 0 0 0 0 0\n");
  test::write_file(dir / "VehicleOrganization.dat", "0 0\n0 1\n");
  std::string zeros;
  for (int i = 0; i < 32; ++i) zeros += "0 0 0\n";
  test::write_file(dir / "Irregularity.dat", "-\n0 1 0 1 100 16 1 0\n-\n0\n-\n1 1 1\n" + zeros);
  test::write_file(dir / "Rails_Location.dat", "1.0 2\n1\n2 1.5\n0 0 0 0 0 0 0\n10 0 0 0 0 10 0\n0\n");
}

// A working directory with the two contact tables, as every run needs.
struct ProgramRun {
  test::TestContext t;
  ProgramRun() {
    t->clock = fixed_clock;
    test::write_contact_tables(t.dir.path());
  }
  int run() { return run_program(*t); }
};

TEST(RunControl, NormalRunPrintsStartEndAndTotalLines) {
  ProgramRun r;
  test::write_file(r.t.dir / "QEL.PATH", "case   \n");
  test::write_file(r.t.dir / "case/SolutionParameters.dat", "1\n");
  write_empty_model(r.t.dir / "case");
  EXPECT_EQ(r.run(), 0);
  EXPECT_EQ(r.t.console(),
            "  Program Began at      2026. 3. 7   9: 5: 3 and  42ms\n"
            " Track irregularity: the stored profile of case/Irregularity.dat (source flag 0, 32 samples); set the "
            "flag to 1 to generate a new one.\n"
            " Optional input files not found, the run goes without them: "
            "case/NonlinearSpringParameters_Vehicletypes.dat, case/NonlinearSpringParameters_Bridge.dat, "
            "case/Wind_Coefficients.dat, case/ExternalForces.dat\n"
            " Speed stage 1 runs no time step: it has no train; its block in every result file holds no record.\n"
            "\n \xCB\xD9\xB6\xC8\xB5\xB5 1 \xA1\xAA\xA1\xAA\xC1\xD0\xB3\xB5\xB6\xAF\xC1\xA6\xC1\xA6\xB9\xFD"
            "\xC7\xC5\xBC\xC6\xCB\xE3\xBF\xAA\xCA\xBC\n"  // the banner of the one stage, which has no train
            "  Program Terminated at  2026. 3. 7   9: 5: 3 and  42ms\n"
            "\n"
            "  The Total Running Time is   0h 0m 0s   0ms\n");
  // The result files are in the input directory, and nothing lands beside
  // QEL.PATH; the optional input files that are not there are not created.
  for (const char* name : {"Res_DisResults_Bridge.bin", "Res_BridgeResponseBulkDate_stress_static.bin"})
    EXPECT_TRUE(std::filesystem::exists(r.t.dir / "case" / name)) << name;
  for (const char* name : {"ExternalForces.dat", "Wind_Coefficients.dat", "NonlinearSpringParameters_Bridge.dat",
                           "NonlinearSpringParameters_Vehicletypes.dat"})
    EXPECT_FALSE(std::filesystem::exists(r.t.dir / "case" / name)) << name;
  EXPECT_FALSE(std::filesystem::exists(r.t.dir / "ExternalForces.dat"));
  EXPECT_FALSE(std::filesystem::exists(r.t.dir / "case" / "WormCoeefficient.dat"));  // working directory only
}

TEST(RunControl, AMissingRequiredInputFileStopsAsNotFoundAndIsNotCreated) {
  // Each required file in turn is taken away: the run stops with its reader's
  // data-error line and a line saying the file is not found, and leaves no
  // empty file in its place.
  const struct {
    const char* name;
    const char* label;
    const char* detail;
  } cases[] = {
      {"SolutionParameters.dat", "\\SolutionParameters.dat", "case/SolutionParameters.dat: file not found"},
      {"Irregularity.dat", "\\Irregularity.dat", "case/Irregularity.dat: file not found"},
      {"Modal_Substructure_Vehicletypes.dat", "\\Modal_Substructure_Vehicletypes.dat",
       "case/Modal_Substructure_Vehicletypes.dat: file not found"},
      {"Modal_Substructure_Bridge.dat", "\\Modal_Substructure_Bridge.dat",
       "case/Modal_Substructure_Bridge.dat: file not found"},
      {"Rails_Location.dat", "\\Rails_Location.dat", "case/Rails_Location.dat: file not found"},
      {"VehicleOrganization.dat", "\\VehicleOrganization.dat", "case/VehicleOrganization.dat: file not found"},
      {"../WormCoeefficient.dat", "WormCoeefficient.DAT", "WormCoeefficient.dat: file not found"},
      {"../Geometry.dat", "Geometry.dat", "Geometry.dat: file not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun r;
    test::write_file(r.t.dir / "QEL.PATH", "case\n");
    test::write_file(r.t.dir / "case/SolutionParameters.dat", "1\n");
    write_empty_model(r.t.dir / "case");
    const std::filesystem::path missing = r.t.dir / "case" / c.name;
    std::filesystem::remove(missing);
    EXPECT_EQ(r.run(), 1);
    const std::string out = r.t.console();
    const std::string stop = test::data_error_line(c.label, c.detail);
    ASSERT_GE(out.size(), stop.size());
    EXPECT_EQ(out.substr(out.size() - stop.size()), stop);
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
}

TEST(RunControl, AnInputDirectoryThatDoesNotExistStopsBeforeAnythingIsCreated) {
  ProgramRun r;
  test::write_file(r.t.dir / "QEL.PATH", "cas\\input  \n");
  write_empty_model(r.t.dir / "case");
  EXPECT_EQ(r.run(), 1);
  EXPECT_EQ(r.t.console(), test::data_error_line("QEL.PATH",
                                                 "QEL.PATH (the input directory on line 1): bad value \"cas\\input\": "
                                                 "no such directory"));
  EXPECT_FALSE(std::filesystem::exists(r.t.dir / "cas"));
}

TEST(RunControl, EmptyPathRecordIsTheWorkingDirectory) {
  ProgramRun r;
  test::write_file(r.t.dir / "QEL.PATH", "\n");
  test::write_file(r.t.dir / "SolutionParameters.dat", "1\n");
  write_empty_model(r.t.dir.path());
  EXPECT_EQ(r.run(), 0);
  EXPECT_TRUE(std::filesystem::exists(r.t.dir / "VehicleOrganization.dat"));
}

TEST(RunControl, MissingOrEmptyPathFileStopsBeforeAnythingIsCreated) {
  for (bool exists : {false, true}) {
    ProgramRun r;
    if (exists) test::write_file(r.t.dir / "QEL.PATH", "");
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.t.console(),
              test::data_error_line("QEL.PATH", exists ? "QEL.PATH: the file is empty" : "QEL.PATH: file not found"));
    std::size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(r.t.dir.path())) (void)e, ++files;
    EXPECT_EQ(files, (exists ? 1u : 0u) + 2u);  // and the two contact tables
  }
}

TEST(RunControl, OutputIntervalZeroStopsWithTheDataErrorAfterTheStartLine) {
  ProgramRun r;
  test::write_file(r.t.dir / "QEL.PATH", ".\n");
  test::write_file(r.t.dir / "SolutionParameters.dat", "1\n1e-4\n0\n");
  EXPECT_EQ(r.run(), 1);
  const std::string out = r.t.console();
  EXPECT_EQ(out.rfind("  Program Began at", 0), 0u);
  EXPECT_NE(out.find("\\SolutionParameters.dat \xCA\xFD"), std::string::npos);
  EXPECT_EQ(out.find("Terminated"), std::string::npos);
}

TEST(RunControl, PostProcessingEndsWithoutTheEndLines) {
  ProgramRun r;
  test::write_file(r.t.dir / "QEL.PATH", ".\n");
  test::write_file(r.t.dir / "SolutionParameters.dat", "-1\n");
  write_empty_model(r.t.dir.path());
  // The modal coordinates of an earlier run: a run header of no stages.
  test::write_file(r.t.dir / "Res_Modal_Coordinate_Results_Bridge.bin", std::string(4, '\0'));
  EXPECT_EQ(r.run(), 0);
  const std::string out = r.t.console();
  EXPECT_NE(out.find("Program Began"), std::string::npos);
  EXPECT_EQ(out.find("Terminated"), std::string::npos);
  // Post-processing reads none of the optional files, and says nothing of them.
  EXPECT_EQ(out.find("Optional input files"), std::string::npos);
}

TEST(RunControl, ARunThatWarnedCountsItsWarningsAndNamesTheFirstBeforeItsEndLines) {
  // The empty model's "Post" typed in lower case warns as the requests are
  // read, in every run; a gauge in millimetres warns as the track is built;
  // a train organisation that does not read stops the run after both.
  const std::string post =
      "no bridge responses recovered: ./Modal_Substructure_Bridge.dat has no line holding \"Post\" after its "
      "substructure list; line 4 holds \"post\", but \"Post\" is matched with its letter case.";
  const std::string end_lines =
      "  Program Terminated at  2026. 3. 7   9: 5: 3 and  42ms\n\n  The Total Running Time is   0h 0m 0s   0ms\n";
  const struct {
    const char* name;
    const char* method;
    bool gauge_in_mm;
    bool train_unreadable;
    std::string ending;  // "": a stop, which ends with its own lines and no count
  } cases[] = {
      {"one warning", "1", false, false, " 1 warning above: " + post + "\n" + end_lines},
      {"two warnings", "1", true, false, " 2 warnings above; the first: " + post + "\n" + end_lines},
      {"post-processing", "-1", false, false, " 1 warning above: " + post + "\n"},
      {"a stop after two warnings", "1", true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun r;
    test::write_file(r.t.dir / "QEL.PATH", ".\n");
    test::write_file(r.t.dir / "SolutionParameters.dat", std::string(c.method) + "\n");
    write_empty_model(r.t.dir.path());
    test::write_file(r.t.dir / "Modal_Substructure_Bridge.dat", "0 0 0 0 0 0\n\n0\npost\n");
    if (c.gauge_in_mm)
      test::write_file(r.t.dir / "Rails_Location.dat", "1.0 2\n1\n2 1500\n0 0 0 0 0 0 0\n10 0 0 0 0 10 0\n0\n");
    if (c.train_unreadable) test::write_file(r.t.dir / "VehicleOrganization.dat", "x\n");
    // The modal coordinates of an earlier run for the post-processing run: a
    // run header of no stages.
    test::write_file(r.t.dir / "Res_Modal_Coordinate_Results_Bridge.bin", std::string(4, '\0'));
    ASSERT_EQ(r.run(), c.ending.empty() ? 1 : 0);
    const std::string console = r.t.console();
    EXPECT_NE(console.find("\n Warning: " + post + "\n"), std::string::npos) << console;
    if (c.ending.empty()) {
      EXPECT_EQ(console.find("above"), std::string::npos) << console;
      EXPECT_TRUE(console.ends_with(test::pause_text())) << console;
    } else {
      EXPECT_TRUE(console.ends_with(c.ending)) << console;
    }
  }
}

TEST(RunControl, PostProcessingWithoutTheModalCoordinatesOfAnEarlierRunStopsAndTouchesNoResultFile) {
  // A missing file is not created; an empty one holds no run header. Either
  // way the earlier run's bulk files stay as they were.
  const char* bulk = "Res_BridgeResponseBulkDate_disacc.bin";
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "empty" : "missing");
    ProgramRun r;
    test::write_file(r.t.dir / "QEL.PATH", ".\n");
    test::write_file(r.t.dir / "SolutionParameters.dat", "-1\n");
    write_empty_model(r.t.dir.path());
    test::write_file(r.t.dir / bulk, "bytes of an earlier run");
    if (exists) test::write_file(r.t.dir / "Res_Modal_Coordinate_Results_Bridge.bin", "");
    EXPECT_EQ(r.run(), 1);
    const std::string stop = test::data_error_line(
        "\\Res_Modal_Coordinate_Results_Bridge.bin",
        std::string("./Res_Modal_Coordinate_Results_Bridge.bin (the modal coordinates of an earlier run, which a "
                    "post-processing run reads): ") +
            (exists ? "the file ends before this record" : "file not found"));
    const std::string out = r.t.console();
    ASSERT_GE(out.size(), stop.size());
    EXPECT_EQ(out.substr(out.size() - stop.size()), stop);
    EXPECT_EQ(std::filesystem::exists(r.t.dir / "Res_Modal_Coordinate_Results_Bridge.bin"), exists);
    EXPECT_EQ(test::read_file(r.t.dir / bulk), "bytes of an earlier run");
    EXPECT_FALSE(std::filesystem::exists(r.t.dir / "Res_DisResults_Bridge.bin"));
  }
}

// Input files that a run writes back: a "SolutionParameters.dat" with the
// user's own comments, and an "Irregularity.dat" that asks for a generated
// profile of 128 samples.
std::string user_solution_parameters(const std::string& method = "1") {
  return method + "     the scheme agreed with the client\n2e-4  dt for 160 km/h\n";
}
const std::string kIrregularityRequest = "-\n1 7 2718 1.0 80.0 16.0 0.25 0.0\n-\n0\n-\n1 1 1\n";

struct RewriteRun : ProgramRun {
  std::filesystem::path dir = t.dir.path();
  RewriteRun() {
    test::write_file(dir / "QEL.PATH", ".\n");
    write_empty_model(dir);
    test::write_file(dir / "SolutionParameters.dat", user_solution_parameters());
    test::write_file(dir / "Irregularity.dat", kIrregularityRequest);
  }
  std::string solution_parameters() { return test::read_file(dir / "SolutionParameters.dat"); }
  std::string irregularity() { return test::read_file(dir / "Irregularity.dat"); }
};

TEST(RunControl, ARunRefusedAtStartUpLeavesItsInputFilesAndResultFilesAsTheyWere) {
  const struct {
    const char* what;
    std::function<void(RewriteRun&)> refuse;
    int status;
    const char* stop;  // the line that says why the run stops
  } cases[] = {
      {"a bad value in a later file",
       [](RewriteRun& r) {
         test::write_file(r.dir / "Rails_Location.dat", "1.0 2\n1\n2 1.5\n0 0 0 0 0 0 0\n10 0 0 0 0 1O 0\n0\n");
       },
       1, " ./Rails_Location.dat line 5"},
      {"a later file missing", [](RewriteRun& r) { std::filesystem::remove(r.dir / "VehicleOrganization.dat"); }, 1,
       " ./VehicleOrganization.dat: file not found"},
      {"a stop signal during the start-up",
       [](RewriteRun& r) {
         // The signal arrives as the start line is printed: the run stops in
         // the generation of the profile, at its first step.
         r.t->console.set_time_source([raised = false]() mutable {
           if (!raised) std::raise(SIGINT);
           raised = true;
           return 0.0;
         });
       },
       130,
       " Stopped by SIGINT: track irregularity, generating 128 samples, the phases drawn, before the result files "
       "were opened; they are as they were."},
      {"a post-processing run without an earlier run's modal coordinates",
       [](RewriteRun& r) { test::write_file(r.dir / "SolutionParameters.dat", user_solution_parameters("-1")); },
       1, " ./Res_Modal_Coordinate_Results_Bridge.bin (the modal coordinates of an earlier run"},
      // All the result files are opened before the input files are
      // rewritten and any result file is cut.
      {"a result file that cannot be opened",
       [](RewriteRun& r) { std::filesystem::create_directory(r.dir / "Res_BridgeResponseBulkDate_stress_static.bin"); },
       1, " ./Res_BridgeResponseBulkDate_stress_static.bin: cannot be opened: Is a directory"},
      {"a bulk file of a post-processing run that cannot be opened",
       [](RewriteRun& r) {
         test::write_file(r.dir / "SolutionParameters.dat", user_solution_parameters("-1"));
         test::write_file(r.dir / "Res_Modal_Coordinate_Results_Bridge.bin", std::string(4, '\0'));
         std::filesystem::create_directory(r.dir / "Res_BridgeResponseBulkDate_stress_static.bin");
       },
       1, " ./Res_BridgeResponseBulkDate_stress_static.bin: cannot be opened: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RewriteRun r;
    // A result file of an earlier run.
    test::write_file(r.dir / "Res_AccResults_Vehicles.bin", "bytes of an earlier run");
    c.refuse(r);
    const std::string solution_parameters = r.solution_parameters();
    EXPECT_EQ(r.run(), c.status);
    EXPECT_NE(r.t.console().find(std::string("\n") + c.stop), std::string::npos) << r.t.console();
    EXPECT_EQ(r.solution_parameters(), solution_parameters);
    EXPECT_EQ(r.irregularity(), kIrregularityRequest);
    EXPECT_EQ(test::read_file(r.dir / "Res_AccResults_Vehicles.bin"), "bytes of an earlier run");
    EXPECT_FALSE(std::filesystem::exists(r.dir / "Res_DisResults_Bridge.bin"));
    EXPECT_FALSE(std::filesystem::exists(r.dir / "Res_BridgeResponseBulkDate_disacc.bin"));
  }
}

TEST(RunControl, ARunThatStartsRewritesItsInputFilesWhereItOpensItsResultFiles) {
  // A run of the step-by-step schemes, and a post-processing run (of an
  // earlier run of no stages): each completes "SolutionParameters.dat" with
  // the program's comments and stores the generated profile with source
  // flag 0, so that the next run reads the same one.
  for (const char* method : {"", "-1 "}) {
    SCOPED_TRACE(method);
    RewriteRun r;
    test::write_file(r.dir / "SolutionParameters.dat", user_solution_parameters(*method ? "-1" : "1"));
    test::write_file(r.dir / "Res_Modal_Coordinate_Results_Bridge.bin", std::string(4, '\0'));
    EXPECT_EQ(r.run(), 0);
    const std::string sp = r.solution_parameters();
    EXPECT_EQ(sp.substr(0, 5), *method ? "   -1" : "    1");
    EXPECT_NE(sp.find("    0.200000E-03" + std::string(54, ' ') + "!Time step for integration\n"), std::string::npos);
    EXPECT_EQ(sp.find("client"), std::string::npos);
    EXPECT_EQ(std::count(sp.begin(), sp.end(), '\n'), 6);
    const std::string irr = r.irregularity();
    EXPECT_EQ(std::count(irr.begin(), irr.end(), '\n'), 7 + 128);
    EXPECT_EQ(irr.substr(irr.find('\n') + 1, 13), "            0");  // the source flag: stored
  }
}

// A file of the run that cannot be opened or written stops it with the file
// and the reason that the system gives, status 1 and without the end lines
// of a finished run: one that cannot be opened as a stop for bad input, one
// that cannot be written with the last line of a stopped run, which says
// where the run stood.
TEST(RunControl, AFileThatCannotBeOpenedOrWrittenStopsWithTheSystemsReason) {
  const bool full_device = ::access("/dev/full", W_OK) == 0;
  const bool permissions = ::geteuid() != 0;  // root writes a read-only file
  const struct {
    const char* what;
    bool possible;
    std::function<void(const std::filesystem::path&)> make;
    std::string last_line;
  } cases[] = {
      {"a result file on a full disk", full_device,
       [](const std::filesystem::path& d) { std::filesystem::create_symlink("/dev/full", d / "Res_DisResults_Bridge.bin"); },
       " Stopped by a file that cannot be written: speed stage 1, at its start; cannot write "
       "case/Res_DisResults_Bridge.bin: No space left on device; the result files hold no record, the bulk files "
       "none."},
      {"a directory where a result file belongs", true,
       [](const std::filesystem::path& d) { std::filesystem::create_directory(d / "Res_AccResults_Bridge.bin"); },
       " case/Res_AccResults_Bridge.bin: cannot be opened: Is a directory"},
      {"an input file that the run rewrites and may not write", permissions,
       [](const std::filesystem::path& d) {
         std::filesystem::permissions(d / "SolutionParameters.dat", std::filesystem::perms::owner_read);
       },
       " Stopped by a file that cannot be written: at start-up, before the first speed stage; cannot write "
       "case/SolutionParameters.dat: Permission denied."},
  };
  for (const auto& c : cases) {
    if (!c.possible) continue;
    ProgramRun r;
    test::write_file(r.t.dir / "QEL.PATH", "case\n");
    test::write_file(r.t.dir / "case/SolutionParameters.dat", "1\n");
    write_empty_model(r.t.dir / "case");
    c.make(r.t.dir / "case");
    EXPECT_EQ(r.run(), 1) << c.what;
    std::string out = r.t.console();
    EXPECT_EQ(out.find("Terminated"), std::string::npos) << c.what;
    if (out.ends_with(test::pause_text())) out.resize(out.size() - test::pause_text().size());
    EXPECT_TRUE(out.ends_with("\n" + c.last_line + "\n")) << c.what << "\n" << out;
  }
}

TEST(RunControl, TheLastLineOfAStoppedRunSaysWhereItStoodAndWhy) {
  // Stage 2 of 4 000 steps at dt = 5E-4 s, stopped in step 1 234; the
  // recovery of stage 1 up to 0.25 s. A stop at start-up has printed its own
  // lines; a file that cannot be written is named there too.
  using Phase = RunPosition::Phase;
  const std::string in_step = "speed stage 2, simulated time 0.617000 s of 2.000000 s; the result files hold the "
                              "records written up to there.";
  const std::string checks =
      ", check that the mode shapes are normalised to unit modal mass, that the frequencies are in Hz and not in "
      "rad/s, the scale factors of the irregularity in \"Irregularity.dat\", and that no stiffness or load is in a "
      "wrong unit.";
  const struct {
    RunPosition position;
    RunStop stop;
    std::int32_t method;
    std::string line;
  } cases[] = {
      {{Phase::integration, 2, 1234.0f, 4000}, {1, StopCause::blow_up}, method::newmark,
       " Stopped by a blow-up of the system response: " + in_step + " Besides a shorter time step" + checks},
      {{Phase::integration, 2, 1234.0f, 4000}, {1, StopCause::blow_up}, method::explicit_two_step,
       " Stopped by a blow-up of the system response: " + in_step +
           " Besides a shorter time step (or Newmark or Runge-Kutta in place of the explicit scheme)" + checks},
      {{Phase::integration, 2, 1234.0f, 4000}, {130, StopCause::signal, SIGINT}, method::newmark,
       " Stopped by SIGINT: " + in_step},
      {{Phase::integration, 2, 1234.0f, 4000}, {1, StopCause::input}, method::newmark,
       " Stopped by the input error above: " + in_step},
      {{Phase::integration, 2, 0.0f, 0}, {1, StopCause::input}, method::newmark,
       " Stopped by the input error above: speed stage 2, at its start; the result files hold the records written "
       "up to there."},
      {{Phase::response_recovery, 1, 0.0f, 0, 0.25f}, {143, StopCause::signal, SIGTERM}, method::runge_kutta,
       " Stopped by SIGTERM: bridge response recovery, speed stage 1 recovered to 0.250000 s; the bulk files hold "
       "the records up to there."},
      {{Phase::response_recovery, 1, 0.0f, 0, 0.25f}, {1, StopCause::blow_up}, method::runge_kutta,
       " Stopped by a blow-up of the system response: bridge response recovery, speed stage 1 recovered to "
       "0.250000 s; the bulk files hold the records up to there. Besides a shorter time step" + checks},
      {{Phase::start_up}, {1, StopCause::input}, method::newmark, ""},
      {{Phase::start_up}, {130, StopCause::signal, SIGINT}, method::newmark, ""},
  };
  for (const auto& c : cases) {
    test::TestContext t;
    t->solution.time_step = 5.0E-4f;
    t->solution.integration_method = c.method;
    t->position = c.position;
    EXPECT_EQ(stopped_run_line(*t, c.stop), c.line);
  }
}

// The settled counts of a result file: `whole` stages whole and `after`
// records of the next, of two stages at an output interval of 5 ms.
ResultFileCounts held_counts(std::int32_t unit, std::int32_t whole, std::int32_t after) {
  ResultFileCounts c;
  c.unit = unit;
  c.stage_count = 2.0f;
  c.blocks = std::min(whole + 1, 2);
  c.output_interval = 5.0E-3f;
  c.settled = true;
  c.whole_blocks = whole;
  c.records_after = after;
  return c;
}

TEST(RunControl, TheLastLineOfAWriteFailureOrAMemoryStopSaysWhatTheResultFilesHold) {
  // A file that cannot be written, or memory that runs out: where the run
  // stood, and, once the result files are open, what they hold once
  // settled: the least that any of the series files holds, and what the
  // bulk files hold. Before they are opened the line says nothing of them
  // (they are as they were).
  using Phase = RunPosition::Phase;
  const std::string failure = "cannot write case/Res_AccResults_Bridge.bin: No space left on device";
  const std::string memory = " Not enough memory for the model of this run: an allocation failed, within " +
                             memory_limit_text();
  const RunControl rc;
  const std::vector<std::int32_t> series{rc.unit_res_dis_bridge, rc.unit_res_wheelset_irregularity,
                                         rc.unit_res_modal_coordinates};
  const std::vector<std::int32_t> bulk{rc.unit_res_bulk_disacc, rc.unit_res_bulk_stress_static};
  const struct {
    RunPosition position;
    bool opened;
    std::vector<ResultFileCounts> counts;
    std::string where;
    std::string held;
  } cases[] = {
      {{Phase::start_up}, false, {}, "at start-up, before the first speed stage", ""},
      {{Phase::start_up}, true, {}, "after the result files were opened, before the first speed stage",
       "the result files are empty."},
      {{Phase::integration, 2, 1234.0f, 4000},
       true,
       {held_counts(series[0], 1, 123), held_counts(series[1], 1, 123), held_counts(series[2], 1, 124)},
       "speed stage 2, simulated time 0.617000 s of 2.000000 s",
       "the result files hold the records up to 0.615000 s of speed stage 2, the bulk files none."},
      {{Phase::integration, 2, 10.0f, 4000},
       true,
       {held_counts(series[0], 1, 0), held_counts(series[1], 1, 0)},
       "speed stage 2, simulated time 0.005000 s of 2.000000 s",
       "the result files hold the records up to the end of speed stage 1, the bulk files none."},
      {{Phase::integration, 1, 10.0f, 4000},
       true,
       {held_counts(series[0], 0, 0)},
       "speed stage 1, simulated time 0.005000 s of 2.000000 s",
       "the result files hold no record, the bulk files none."},
      {{Phase::response_recovery},
       true,
       {held_counts(series[0], 2, 0), held_counts(bulk[0], 0, 0)},
       "bridge response recovery, at its start",
       "the result files hold every record of the run, the bulk files no record."},
      {{Phase::response_recovery, 1, 0.0f, 0, 0.25f},
       true,
       {held_counts(bulk[0], 0, 50), held_counts(bulk[1], 0, 50)},
       "bridge response recovery, speed stage 1 recovered to 0.250000 s",
       "the bulk files hold the records up to 0.250000 s of speed stage 1."},
      {{Phase::closing},
       true,
       {held_counts(series[0], 2, 0), held_counts(series[1], 1, 7), held_counts(bulk[0], 2, 0)},
       "after the bridge response recovery, as the result files were closed",
       "the result files hold the records up to 0.035000 s of speed stage 2, the bulk files every record of the "
       "run."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where + " " + c.held);
    test::TestContext t;
    t->solution.time_step = 5.0E-4f;
    t->position = c.position;
    t->result_files.opened = c.opened;
    t->result_files.counts = c.counts;
    const std::string held = c.held.empty() ? "." : "; " + c.held;
    EXPECT_EQ(file_failure_line(*t, failure), " Stopped by a file that cannot be written: " + c.where + "; " + failure + held);
    EXPECT_EQ(memory_stop_line(*t, std::bad_alloc()),
              memory + (c.opened ? "; the run stopped " + std::string(c.position.phase == Phase::start_up ? "" : "at ") + c.where : "") + held);
  }
}

TEST(RunControl, TheProgramExitsWithStatusOneOnAnErrorStop) {
  test::TempDir dir;
  const std::string cmd = "cd '" + dir.path().string() + "' && '" TRAINBRIDGE_BINARY "' </dev/null >out.txt";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  test::write_contact_tables(dir.path());
  test::write_file(dir / "QEL.PATH", ".\n");
  test::write_file(dir / "SolutionParameters.dat", "1\n");
  write_empty_model(dir.path());
  const int rc2 = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc2));
  EXPECT_EQ(WEXITSTATUS(rc2), 0);
  EXPECT_NE(test::read_file(dir / "out.txt").find("The Total Running Time"), std::string::npos);
}

// Memory that runs out where no count of a file sized the table stops the
// run with status 1 and one line that names what it was building: here the
// reading of a file too large to hold line by line.
TEST(RunControl, AMemoryStopNamesWhatTheRunWasBuilding) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs an address space without limit";
#else
  ProgramRun r;
  test::write_file(r.t.dir / "QEL.PATH", ".\n");
  // 4.2 MB of text in 1 048 576 lines, which take some 40 MB held line by line.
  std::string samples;
  for (int i = 0; i < (1 << 20); ++i) samples += "0 0\n";
  test::write_file(r.t.dir / "Irregularity.dat", samples);
  samples = std::string();
  const std::string report = test::report_under_address_space_limit(0, std::size_t{16} << 20, [&] {
    const int status = r.run();
    return std::to_string(status) + "\n" + r.t.console();
  });
  ASSERT_FALSE(report.empty()) << "the child could not set the limit";
  const std::string line =
      "1\n Not enough memory for the model of this run: an allocation failed in the reading of ./Irregularity.dat "
      "(4.2 MB of text, held in memory line by line), within the address-space limit of this run, ";
  EXPECT_EQ(report.substr(0, line.size()), line) << report;
  EXPECT_TRUE(report.ends_with(" MB.\n")) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2) << report;
#endif
}

ClockReading clock_at(int h, int m, int s, int ms) { return {2026, 12, 10, 60, h, m, s, ms}; }

TEST(ComputeElapsedTime, BorrowsAndMidnight) {
  EXPECT_EQ(compute_elapsed_time(clock_at(23, 59, 59, 900), clock_at(0, 0, 0, 100)),
            (std::array<std::int32_t, 4>{0, 0, 0, 200}));
  EXPECT_EQ(compute_elapsed_time(clock_at(10, 30, 0, 0), clock_at(11, 30, 0, 0)),
            (std::array<std::int32_t, 4>{1, 0, 0, 0}));  // 25 hours shows as 1 h too
  EXPECT_EQ(compute_elapsed_time(clock_at(10, 59, 58, 999), clock_at(12, 0, 0, 0)),
            (std::array<std::int32_t, 4>{1, 0, 1, 1}));
}

}  // namespace
}  // namespace tb
