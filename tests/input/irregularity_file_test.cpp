#include "input/irregularity_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "input/irregularity_file_fixture.h"
#include "test_support.h"

namespace tb {
namespace {

using test::parameter_file;

// Records 1 to 6, then, for a stored profile, the samples that record 2 asks
// for: the smallest power of two above length / spacing, which the track's
// irregularity works out and the test gives.
struct IrregularityFile : test::IrregularityFile {
  using test::IrregularityFile::IrregularityFile;
  void read(std::int32_t samples) {
    const std::int32_t unit = t->control.unit_irregularity;
    if (read_irregularity_parameters(*t, unit).source != 0) return;
    t->irregularity.irregularity_profile.resize(samples, 4);
    read_stored_irregularity_profile(*t, unit, t->irregularity.irregularity_profile);
  }
};

TEST(IrregularityFile, InputErrorsStopBeforeTheFileIsRewritten) {
  const std::string file = "Irregularity.dat";
  const auto filter_beyond = [&](const char* filter, const char* shortest, const char* longest) {
    return file + " (record 2): bad value filter wavelength " + filter + " m, must be below the longest wavelength " +
           longest + " m of the profile, or 0 (no filter): the filter takes out every wave shorter than it, here every "
           "wave from " + shortest + " to " + longest + " m, and leaves a smooth track; probably a filter meant to "
           "keep the waves up to its wavelength; it keeps those longer than it";
  };
  const struct {
    std::string content;
    std::string detail;
    std::int32_t samples = 0;  // of a stored profile
  } cases[] = {
      {"", file + ": the file is empty"},
      {"title only\n", file + " (record 2, source flag, spectrum code, seed, wavelengths, length, spacing, filter "
                              "wavelength): the file ends after line 1 before this record is complete"},
      {parameter_file("0 1 1 1 100 1000 0 0"), file + " (record 2): bad value spacing 0, must be above 0"},
      {parameter_file("0 1 1 1 100 1000 0.25 0", "0", "1 x 1"),
       file + " line 6 (record 6, scale factors): bad value \"x\", not a number"},
      {parameter_file("l 1 1 1 100 1000 0.25 0"),
       file + " line 2 (record 2, source flag, spectrum code, seed, wavelengths, length, spacing, filter "
              "wavelength): bad value \"l\", not a number"},
      {parameter_file("1 7 1 1 100 1000 0.25 0", "1O.0"),
       file + " line 4 (record 4, taper length): bad value \"1O.0\", not a number"},
      {parameter_file("0 1 1 1 100 4 1 0") + "0.1 0.2 0.3\n0.1 0.2 O.3\n",
       file + " line 8 (stored sample 2 of 8, as many as record 2's length over its spacing): bad value \"O.3\", not a "
              "number",
       8},
      // Source flag 0 with no sample stored: none at all, or a first one cut
      // short.
      {parameter_file("0 1 1 1 100 3 1 0"),
       file + " (record 2, source flag): bad value 0 (the stored profile), but the file stores no sample after record "
              "6 (4 samples of three values expected); set the flag to 1 to generate a profile",
       4},
      {parameter_file("0 1 1 1 100 3 1 0") + "\n0.001 0.002\n",
       file + " (record 2, source flag): bad value 0 (the stored profile), but the file stores no sample after record "
              "6 (4 samples of three values expected); set the flag to 1 to generate a profile",
       4},
      {parameter_file("2 1 1 1 100 1000 0.25 0"),
       file + " (record 2): bad value source flag 2, must be 1 (generate) or 0 (the stored profile)"},
      {parameter_file("1 1 1 0 100 1000 0.25 0"),
       file + " (record 2): bad value shortest wavelength 0, must be above 0"},
      {parameter_file("1 1 1 1 -100 1000 0.25 0"),
       file + " (record 2): bad value longest wavelength -100, must be above 0"},
      // A wavelength range that holds no spectral line would generate a
      // smooth track: the two wavelengths swapped, equal, or a longest one
      // far below the shortest.
      {parameter_file("1 6 1 10.0 5.0 100.0 0.25 0"),
       file + " (record 2): bad value shortest wavelength 10 m, must be below the longest wavelength 5 m that follows "
              "it (the profile holds the wavelengths between the two, none here: a smooth track); two values "
              "swapped?"},
      {parameter_file("1 6 1 10.0 10.0 100.0 0.25 0"),
       file + " (record 2): bad value shortest wavelength 10 m, must be below the longest wavelength 10 m that "
              "follows it (the profile holds the wavelengths between the two, none here: a smooth track)"},
      // A negative filter wavelength or taper: 0 is none, below 0 no length.
      {parameter_file("1 7 1 1 80 200 0.25 -2"),
       file + " (record 2): bad value filter wavelength -2, must be 0 (no filter) or above"},
      {parameter_file("1 7 1 1 80 200 0.25 0", "-10"),
       file + " (record 4, taper length): bad value -10, must be 0 (no taper) or above"},
      // A filter at or beyond the longest wavelength of record 2 takes out
      // every wave of the profile, generated or stored.
      {parameter_file("1 7 1 1.0 80.0 200.0 0.25 100.0"), filter_beyond("100", "1", "80")},
      {parameter_file("1 7 1 1.0 80.0 200.0 0.25 80.0"), filter_beyond("80", "1", "80")},
      {parameter_file("0 7 1 2.0 30.0 64 2 40") + "1 2 3\n", filter_beyond("40", "2", "30"), 64},
      // Samples beyond those that record 2's length over its spacing asks
      // for: on the last line read, or on a line after it (the spacing
      // doubled under samples stored at the old one).
      {parameter_file("0 1 1 1 100 3 1 0") + "1 2 3 4 5 6\n7 8 9 10 11 12 13\n",
       file + " (stored sample 1 to 4, as many as record 2's length over its spacing): line 8 holds 1 more number "
              "after the last value that the count 4 asks for: a count lower than the values given, or values left in "
              "place when the count was changed; a text after the values must begin with a letter or \"!\"",
       4},
      {parameter_file("0 1 1 1 100 3 1 0") + "1 2 3\n4 5 6\n7 8 9\n10 11 12\n13 14 15\n",
       file + " (stored sample 1 to 4, as many as record 2's length over its spacing): line 11 begins with a number "
              "after the file's last record, which ends on line 10: values that no count asks for (a count lower than "
              "the records given, or records left in place when a count was changed); lines after the last record "
              "must be text",
       4},
      {parameter_file("1 6 1 1.0 1.0E-30 100.0 0.25 0"),
       file + " (record 2): bad value shortest wavelength 1 m, must be below the longest wavelength 1e-30 m that "
              "follows it (the profile holds the wavelengths between the two, none here: a smooth track); two values "
              "swapped?"},
  };
  for (const auto& c : cases) {
    IrregularityFile f(c.content);
    EXPECT_EQ(test::expect_stop([&] { f.read(c.samples); }), 1) << c.content;
    EXPECT_EQ(f.t.console(), test::data_error_line("\\Irregularity.dat", c.detail)) << c.content;
    EXPECT_EQ(f.file(), c.content);
  }
}

// A filter below the longest wavelength keeps the waves between the two: a
// filter of 2 m on the example's 1 to 80 m, one just below 80 m, none (0),
// one that takes out nothing (at most two spacings), and a stored profile
// whose record 2 gives no range of wavelengths to hold it against.
TEST(IrregularityFile, AFilterThatLeavesWavesOfTheProfileReadsSilently) {
  for (const std::string record2 : {"1 7 1 1.0 80.0 200.0 0.25 2.0", "1 7 1 1.0 80.0 200.0 0.25 79.0",
                                    "1 7 1 1.0 80.0 200.0 0.25 0", "0 7 1 20.0 30.0 64 20 40",
                                    "0 7 1 0 0 64 2 40"}) {
    IrregularityFile f(parameter_file(record2) + "1 2 3\n");
    f.read(64);
    EXPECT_EQ(f.t.console().find("filter"), std::string::npos) << record2 << f.t.console();
  }
}

}  // namespace
}  // namespace tb
