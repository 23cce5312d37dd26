#include "track/track_irregularity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "input/irregularity_file.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "numerics/fft.h"
#include "numerics/interpolation.h"
#include "platform/allocation_failure.h"
#include "platform/format.h"
#include "platform/progress.h"
#include "platform/texts.h"
#include "track/irregularity_psd.h"
#include "track/irregularity_synthesis.h"
#include "track/track_value_warnings.h"

namespace tb {

namespace {

// Every number that a later run reads back is written with nine significant
// digits, enough for a single-precision value to read back exactly, and every
// 32-bit integer fits its field.
constexpr std::string_view kParameterLayout = "(1X,3I12,5E17.9)";
constexpr std::string_view kValuesLayout = "(1X,3E17.9)";
constexpr std::string_view kSampleLayout = "(3E17.9)";

// A generation of at least this many samples (a track of about 1 000 km at
// 0.25 m) says what it generates before its first transform: one inverse
// transform of 2^22 samples takes about a second on a desktop machine, one of
// 2^26 about half a minute, and the progress lines can come only between
// transforms. Shorter generations (the example's 1 024 samples) print no such
// line.
constexpr std::int32_t kAnnouncedGenerationSamples = std::int32_t{1} << 22;

// Samples of the store between two looks at the clock and at a stop signal.
constexpr std::int32_t kStoreStride = 4096;

// Bytes a sample needs at the peak of the work on a profile: the profile
// (four values), the two complex sequences of a transform and, for a
// generation, its three columns as generated, kept until the run stores them
// (the store itself writes them out line by line). A generation's lines
// (frequency, density and three phases each, at most a quarter of the
// samples) are freed before the copy is made and need less than it.
double profile_bytes_per_sample(bool generated) {
  return (generated ? 7.0 : 4.0) * sizeof(float) + 2.0 * sizeof(Complex);
}

// The store of a generated profile, laid out for the run's start: records 1
// to 7 of the rewritten file, and a copy of the samples as generated, before
// scaling and filtering. The next run reads exactly this profile back.
void lay_out_generated_store(RunContext& ctx, std::int32_t unit, std::int32_t code, std::int32_t seed,
                             float min_wavelength, float max_wavelength, float spacing, float filter_wavelength) {
  const TrackIrregularity& irr = ctx.irregularity;
  const Array2<float>& p = irr.irregularity_profile;
  const std::int32_t n = p.extent(1);
  PendingTextRewrite& store = ctx.rewrites.irregularity;
  const UnitTable::OpenAttempt* opened = ctx.units.last_open(unit);
  store = PendingTextRewrite{true, unit, opened ? opened->name : std::string(irregularity_file.substr(1)), {}};
  std::vector<std::string>& r = store.records;
  r.push_back(list_directed_line({text::irregularity_parameter_header}));
  append_records(r, format_records(kParameterLayout, {0, code, seed, min_wavelength, max_wavelength,
                                                      stored_irregularity_length(n, spacing), spacing,
                                                      filter_wavelength}));
  r.push_back(list_directed_line({text::irregularity_ramp_header}));
  append_records(r, format_records(kValuesLayout, {irr.irregularity_ramp_length}));
  r.push_back(list_directed_line({text::irregularity_scale_header}));
  append_records(r, format_records(kValuesLayout, {irr.irregularity_scale(1), irr.irregularity_scale(2),
                                                   irr.irregularity_scale(3)}));
  r.push_back("");
  Array2<float>& samples = ctx.rewrites.irregularity_samples;
  resize_from_counts(ctx, {irregularity_file, unit, "record 2, length and shortest wavelength"}, samples, n, 3);
  for (int c = 1; c <= 3; ++c) std::copy_n(p.at_ptr(1, c + 1), n, samples.at_ptr(1, c));
}

// One console line when a spectrum carries no power on the longest lines of
// the wavelength range asked for: per kind so shortened, the longest
// wavelength that the generated profile holds.
void report_shortened_wavelengths(RunContext& ctx, std::int32_t code, float max_wavelength,
                                  const CarriedWavelengths& carried) {
  static constexpr const char* kKinds[3] = {"vertical profile", "alignment", "cross level"};
  std::string named;
  for (int k = 0; k < 3; ++k) {
    if (!carried.shortened[k]) continue;
    char part[96];
    std::snprintf(part, sizeof part, "%.1f m (%s)", static_cast<double>(carried.longest[k]), kKinds[k]);
    named += (named.empty() ? "" : ", ") + std::string(part);
  }
  if (named.empty()) return;
  char asked[64];
  std::snprintf(asked, sizeof asked, "%.1f m", static_cast<double>(max_wavelength));
  ctx.console.line(" Irregularity: spectrum " + std::to_string(code) +
                   " has no power at the longest wavelengths asked for (" + asked +
                   "); the longest wavelength generated is " + named + ".");
}

}  // namespace

void generate_track_irregularity(RunContext& ctx, std::int32_t& spectrum_code, std::int32_t& seed,
                                 float& min_wavelength, float& max_wavelength, float& length, float& spacing,
                                 std::int32_t& unit) {
  TrackIrregularity& irr = ctx.irregularity;
  const IrregularityRecord record = read_irregularity_parameters(ctx, unit);
  const std::int32_t source = record.source;
  const bool generated = source == 1;
  const float filter_wavelength = record.filter_wavelength;
  spectrum_code = record.spectrum_code;
  seed = record.seed;
  min_wavelength = record.min_wavelength;
  max_wavelength = record.max_wavelength;
  length = record.length;
  spacing = record.spacing;
  const auto bad = [&](const std::string& problem) {
    stop_with_bad_value(ctx, irregularity_file, unit, "record 2", problem);
  };
  // Generation needs a spectrum code of the table.
  if (generated && !is_known_irregularity_spectrum(spectrum_code))
    bad("spectrum code " + std::to_string(spectrum_code) + ", must be " + known_irregularity_spectra);

  // A stored profile is sampled at the spacing of its file, a generated one
  // at a quarter of its shortest wavelength.
  const float dx = generated ? 0.25f / (1.0f / min_wavelength) : spacing;
  const std::string spacing_named =
      generated ? "the sample spacing " + value_text(dx) + " m, a quarter of the shortest wavelength"
                : "the spacing " + value_text(dx) + " m";
  // The profile takes the smallest power of two of samples above
  // int(length / dx): the track model interpolates it through three samples,
  // the count must stay a 32-bit power of two, and the memory that this run
  // may have must hold the work on it, or it is refused before anything is
  // generated or allocated.
  const float q = length / dx;
  if (!(q >= 2.0f)) {
    ctx.console.list_line({too_few_interpolation_points});
    bad("length " + value_text(length) + " m, must be at least " + value_text(2.0f * dx) + " m, twice " +
        spacing_named);
  }
  if (!(q < 1073741824.0f))
    bad("length " + value_text(length) + " m, must be below " + value_text(1073741824.0f * dx) + " m, 2^30 times " +
        spacing_named);
  const std::int32_t n = irregularity_sample_count(length, dx);
  const std::string samples_named = "length " + value_text(length) + " m, " + grouped(n) + " samples at " +
                                    spacing_named;
  const double bytes = profile_bytes_per_sample(generated) * n;
  if (bytes > static_cast<double>(memory_limit_bytes()))
    bad(samples_named + ", whose " + (generated ? "generation and store" : "reading and filtering") + " need " +
        memory_size_text(bytes) + ", more than " + memory_limit_text());

  Array2<float>& profile = irr.irregularity_profile;
  std::optional<ProgressLines> progress;
  spacing = dx;
  length = static_cast<float>(n) * spacing;
  try {
    if (!generated) {
      resize_from_counts(ctx, {irregularity_file, unit, "record 2, length and spacing"}, profile, n, 4);
      read_stored_irregularity_profile(ctx, unit, profile);
    } else {
      ctx.console.list_line({"\tGenerating Track Irregularity......"});
      // Three transforms of N samples, and six more to filter them: a very
      // long track takes a while, and says how far it is, from its start.
      const std::int32_t transforms = 3 + lowpass_filter_transforms(n, spacing, filter_wavelength);
      if (n >= kAnnouncedGenerationSamples)
        ctx.console.line(" Track irregularity: generating " + grouped(n) + " samples at " + value_text(spacing) +
                         " m, " + std::to_string(transforms) + " transforms of that length.");
      progress.emplace(ctx.console, "Track irregularity", transforms, start_up_stop_note);
      resize_from_counts(ctx, {irregularity_file, unit, "record 2, length and shortest wavelength"}, profile, n, 4);
      const CarriedWavelengths carried = synthesise_irregularity_profiles(
          spectrum_code, seed, min_wavelength, max_wavelength, spacing, profile, &*progress);
      report_shortened_wavelengths(ctx, spectrum_code, max_wavelength, carried);
      lay_out_generated_store(ctx, unit, spectrum_code, seed, min_wavelength, max_wavelength, spacing,
                              filter_wavelength);
    }

    for (int c = 2; c <= 4; ++c)
      for (std::int32_t i = 1; i <= n; ++i) profile(i, c) *= irr.irregularity_scale(c - 1);
    for (std::int32_t i = 1; i <= n; ++i) profile(i, 1) = static_cast<float>(i - 1) * spacing;
    warn_of_implausible_irregularity(ctx, !generated, min_wavelength, max_wavelength);
    // The filter takes out the waves shorter than its wavelength where that is
    // more than two spacings (the shortest that any sampled profile holds).
    irr.shortest_wavelength = min_wavelength > 0.0f ? std::max(min_wavelength, 2.0f * spacing) : 0.0f;
    if (filter_wavelength > 2.0f * spacing)
      irr.shortest_wavelength = std::max(irr.shortest_wavelength, filter_wavelength);
    if (!progress && lowpass_filter_transforms(n, spacing, filter_wavelength) > 0)
      progress.emplace(ctx.console, "Track irregularity", lowpass_filter_transforms(n, spacing, filter_wavelength),
                       start_up_stop_note);
    lowpass_filter_profile_columns(profile, spacing, filter_wavelength, progress ? &*progress : nullptr);
  } catch (const std::bad_alloc&) {
    // Within the estimate, for the memory that the run holds already: the
    // same record and count. Nothing has been written.
    progress.reset();
    bad(samples_named + ", whose " + (generated ? "generation" : "reading and filtering") + " failed for memory: " +
        (generated ? "with its store it needs" : "they need") + " about " + memory_size_text(bytes) + ", within " +
        memory_limit_text() + ", beside what the run holds already");
  }
}

void store_generated_irregularity(RunContext& ctx) {
  PendingTextRewrite& store = ctx.rewrites.irregularity;
  if (!store.pending) return;
  store.pending = false;
  const Array2<float>& s = ctx.rewrites.irregularity_samples;
  const std::int32_t n = s.extent(1);
  const std::string file = unit_file_name(ctx, store.unit, irregularity_file);
  // The new file is written beside the old one, a line per sample as it is
  // formatted, and takes its place only once whole: a failure (a full disk,
  // the memory, a stop signal) leaves the request for a generation in place.
  // The store comes once the result files are open, before any is cut.
  const std::string stop_note = "before any result file was cut; they are as they were, and so is " + file + ".";
  naming_allocation_failure(
      [&] {
        return "the store of " + grouped(n) + " generated samples into " + file + " (records 8 to " +
               grouped(n + 7) + "), which is left as it was";
      },
      [&] {
        TextFileReplacement out(ctx.units.resolve(store.file_name), store.file_name);
        for (const std::string& record : store.records) out.write_line(record);
        // Millions of samples for a very long track.
        ProgressLines progress(ctx.console, "Track irregularity", n, stop_note);
        for (std::int32_t i = 1; i <= n; ++i) {
          out.write_text(format_records(kSampleLayout, {s(i, 1), s(i, 2), s(i, 3)}));
          if (i % kStoreStride == 0)
            progress.advance(kStoreStride,
                             [&] { return "storing sample " + grouped(i) + " of " + grouped(n) + " in " + file; });
        }
        out.commit();
      });
  store.records.clear();
  ctx.rewrites.irregularity_samples = Array2<float>();
}

}  // namespace tb
