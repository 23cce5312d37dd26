#include "input/irregularity_file.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "input/checks.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"

namespace tb {

namespace {

// Reads the stored samples (three values each) and returns how many rows the
// file gives whole. A file that holds fewer samples leaves the rest 0; a
// value that does not read as a number is a data error.
std::int32_t read_stored_samples(RunContext& ctx, std::int32_t unit, Array2<float>& profile) {
  const std::int32_t n = profile.extent(1);
  constexpr float unread = std::numeric_limits<float>::quiet_NaN();
  for (int c = 2; c <= 4; ++c)
    for (std::int32_t i = 1; i <= n; ++i) profile(i, c) = unread;
  std::vector<ReadTarget> rows;
  rows.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 1; i <= n; ++i)
    rows.push_back(ReadTarget::reals(profile.at_ptr(i, 2), 3, static_cast<std::ptrdiff_t>(profile.stride(2))));
  const std::int32_t status = read_list(ctx.units, unit, rows);
  const CountedRecord samples = counted("stored sample", n, 0, 3, "as many as record 2's length over its spacing");
  if (status != io_status::end_of_file) {
    check_read_status(ctx, status, irregularity_file, unit, samples);
    // The samples are the file's last record: numbers after the last sample
    // asked for are samples that record 2's length and spacing leave out (a
    // spacing raised, or a length lowered, with the samples left as they
    // were: the profile would be taken stretched or cut).
    check_record_ends_its_line(ctx, irregularity_file, unit, samples);
    check_nothing_after_last_record(ctx, irregularity_file, unit, samples);
  }
  std::int32_t given = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    bool whole = true;
    for (int c = 2; c <= 4; ++c)
      if (std::isnan(profile(i, c))) {
        profile(i, c) = 0.0f;
        whole = false;
      }
    if (whole && given == i - 1) given = i;
  }
  return given;
}

// The low-pass filter takes out every wave shorter than its wavelength,
// where that is more than two sample spacings (a generation samples at a
// quarter of the shortest wavelength, a stored profile at its file's
// spacing). Record 2 gives the wavelengths that the profile holds, from the
// shortest to the longest: a filter at or beyond the longest takes out every
// one of them and leaves a smooth track, as a range that holds no
// wavelength would (refused with the generation's checks). A record whose
// range holds no wavelength is left to those.
void check_filter_against_the_wavelengths(RunContext& ctx, std::int32_t unit, const IrregularityRecord& p) {
  if (!(p.min_wavelength > 0.0f && p.max_wavelength > p.min_wavelength)) return;
  const float spacing = p.source == 1 ? 0.25f * p.min_wavelength : p.spacing;
  if (!(p.filter_wavelength > 2.0f * spacing && p.filter_wavelength >= p.max_wavelength)) return;
  CheckedFile(ctx, irregularity_file, unit)
      .refuse("record 2",
              {"filter wavelength " + value_text(p.filter_wavelength) + " m",
               "must be below the longest wavelength " + value_text(p.max_wavelength) +
                   " m of the profile, or 0 (no filter): the filter takes out every wave shorter than it, here every "
                   "wave from " +
                   value_text(p.min_wavelength) + " to " + value_text(p.max_wavelength) + " m, and leaves a smooth track",
               "probably a filter meant to keep the waves up to its wavelength; it keeps those longer than it"});
}

}  // namespace

IrregularityRecord read_irregularity_parameters(RunContext& ctx, std::int32_t unit) {
  TrackIrregularity& irr = ctx.irregularity;
  IrregularityRecord p;
  // Records 1 to 6 are all needed: a text line, the parameters, a text
  // line, the ramp length, a text line, the scale factors. The text lines
  // may hold anything; a record of values must end its line.
  const auto read = [&](std::initializer_list<ReadTarget> targets, std::string_view record) {
    read_record(ctx, irregularity_file, unit, targets, record);
  };
  read({}, "record 1, a title line");
  read({p.source, p.spectrum_code, p.seed, p.min_wavelength, p.max_wavelength, p.length, p.spacing,
        p.filter_wavelength},
       "record 2, source flag, spectrum code, seed, wavelengths, length, spacing, filter wavelength");
  read({}, "record 3, a title line");
  read({irr.irregularity_ramp_length}, "record 4, taper length");
  read({}, "record 5, a title line");
  read({irr.irregularity_scale.span()}, "record 6, scale factors");
  const auto bad = [&](const std::string& problem) {
    stop_with_bad_value(ctx, irregularity_file, unit, "record 2", problem);
  };
  if (!(p.spacing > 0.0f)) bad("spacing " + value_text(p.spacing) + ", must be above 0");
  // A filter wavelength of 0 filters nothing; a taper of 0 leaves the ends
  // untapered. Below 0 neither is a length.
  if (p.filter_wavelength < 0.0f)
    bad("filter wavelength " + value_text(p.filter_wavelength) + ", must be 0 (no filter) or above");
  if (irr.irregularity_ramp_length < 0.0f)
    stop_with_bad_value(ctx, irregularity_file, unit, "record 4, taper length",
                        value_text(irr.irregularity_ramp_length) + ", must be 0 (no taper) or above");
  if (p.source != 0 && p.source != 1)
    bad("source flag " + std::to_string(p.source) + ", must be 1 (generate) or 0 (the stored profile)");
  check_filter_against_the_wavelengths(ctx, unit, p);
  if (p.source == 0) return p;

  // Generation needs positive wavelengths.
  if (!(p.min_wavelength > 0.0f)) bad("shortest wavelength " + value_text(p.min_wavelength) + ", must be above 0");
  if (!(p.max_wavelength > 0.0f)) bad("longest wavelength " + value_text(p.max_wavelength) + ", must be above 0");
  // A range from the shortest wavelength up to one no longer holds no
  // spectral line: the track would run smooth.
  if (!(p.min_wavelength < p.max_wavelength))
    bad("shortest wavelength " + value_text(p.min_wavelength) + " m, must be below the longest wavelength " +
        value_text(p.max_wavelength) + " m that follows it (the profile holds the wavelengths between the two, "
        "none here: a smooth track)" + (p.min_wavelength > p.max_wavelength ? "; two values swapped?" : ""));
  ctx.units.close(unit);
  return p;
}

void read_stored_irregularity_profile(RunContext& ctx, std::int32_t unit, Array2<float>& profile) {
  const std::int32_t n = profile.extent(1);
  const std::int32_t given = read_stored_samples(ctx, unit, profile);
  // Source flag 0 asks for the profile the file stores: a file that stores
  // none (a flag set to 0 by hand before any generation) would run on a
  // smooth track.
  if (given == 0)
    stop_with_bad_value(ctx, irregularity_file, unit, "record 2, source flag",
                        "0 (the stored profile), but the file stores no sample after record 6 (" + std::to_string(n) +
                            " samples of three values expected); set the flag to 1 to generate a profile");
  // A stored profile is read again in every run until its flag is set to
  // 1: the console says which profile the run takes.
  std::string line = " Track irregularity: the stored profile of " + unit_file_name(ctx, unit, irregularity_file) +
                     " (source flag 0, " + std::to_string(n) + " samples";
  if (given < n) line += ", of which the file gives " + std::to_string(given) + ", the rest are 0";
  ctx.console.line(line + "); set the flag to 1 to generate a new one.");
  ctx.units.close(unit);
}

}  // namespace tb
