/*
 * Turns the irregularity, track and bridge held in the RunContext into warning lines for values
 * that a run can take but that no real track has. Each public function checks one kind of value.
 * It reads ctx.irregularity, ctx.track or ctx.bridge, and it writes at most one line, through
 * warn_of_implausible_value or CheckedFile::warn, before it returns. The functions read the built
 * node tables, control points and interface_node_track, so they assume build steps have already
 * filled them. None of them stops the run.
 */
#include "track/track_value_warnings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "input/checks.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "track/irregularity_psd.h"
#include "track/irregularity_synthesis.h"

namespace tb {

namespace {

// Indexed by k from 0 to 2, in the same order as profile columns k + 2 and IrregularityKind k + 1.
constexpr const char* kKindNames[3] = {"vertical profile", "alignment", "cross level"};

// The rms of the profile that spectrum `code` gives for one kind on the
// lines of a generation (irregularity_lines): each line carries the
// variance 4 pi S df. The lines are taken a block at a time, so that a
// profile of millions of samples needs no table of its lines.
double spectrum_rms(std::int32_t code, IrregularityKind kind, const IrregularityLines& lines) {
  // Caps the two stack arrays at 4096 floats each. The last block takes the remainder, so 10000
  // lines give blocks of 4096, 4096 and 1808.
  constexpr std::int32_t kBlock = 4096;
  float f[kBlock], s[kBlock];
  IrregularityLineFrequencies frequencies(lines);
  double variance = 0.0;
  for (std::int32_t first = 0; first < lines.count; first += kBlock) {
    const std::int32_t n = std::min(kBlock, lines.count - first);
    frequencies.take(f, n);
    evaluate_irregularity_spectrum(code, kind, f, n, lines.df, s);
    for (std::int32_t j = 0; j < n; ++j)
      if (s[j] > 0.0f) variance += 4.0 * 3.14159265358979323846 * s[j] * lines.df;
  }
  return std::sqrt(variance);
}

// The rms of column c of the profile.
double column_rms(const Array2<float>& profile, int c) {
  // Extent 1 is the number of samples, and rows are indexed from 1.
  const std::int32_t n = profile.extent(1);
  double sum = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) sum += static_cast<double>(profile(i, c)) * profile(i, c);
  // An empty profile yields 0 instead of dividing by zero.
  return n > 0 ? std::sqrt(sum / n) : 0.0;
}

// For example, 0.0123 m becomes rounded_text(12.3) followed by " mm".
std::string millimetres(double metres) { return rounded_text(metres * 1000.0) + " mm"; }

}  // namespace

void warn_of_implausible_irregularity(RunContext& ctx, bool stored, float min_wavelength, float max_wavelength) {
  const TrackIrregularity& irr = ctx.irregularity;
  const Array2<float>& profile = irr.irregularity_profile;
  const std::int32_t n = profile.extent(1);
  // The band must be positive and ordered, and there must be at least one sample. A NaN wavelength
  // fails both comparisons and also returns.
  if (!(min_wavelength > 0.0f && min_wavelength < max_wavelength) || n < 1) return;
  const IrregularityLines lines = irregularity_lines(n, irr.irregularity_spacing, min_wavelength, max_wavelength);
  // A line spacing of zero or NaN leaves no lines to sum, so nothing is compared.
  if (!(lines.df > 0.0f)) return;
  const std::int32_t unit = ctx.control.unit_irregularity;
  const std::string band = "over the wavelengths of " + value_text(min_wavelength) + " to " +
                           value_text(max_wavelength) + " m (record 2)";
  for (int k = 0; k < 3; ++k) {
    const double rms = column_rms(profile, k + 2);
    // The bound is kRoughestClassFactor times the rms of spectrum code 1 over the same lines. A
    // profile rougher than this counts as implausible.
    const double bound =
        kRoughestClassFactor *
        spectrum_rms(1, static_cast<IrregularityKind>(k + 1), lines);
    // Written as a negation so that a NaN rms is skipped too.
    if (!(rms > bound)) continue;
    const float scale = irr.irregularity_scale(k + 1);
    // Dividing out the absolute scale factor gives the rms at factor 1. For example, an rms of 5 m
    // at scale 1000 is 5 mm unscaled. A zero scale gives 0 rather than dividing by zero.
    const double unscaled = scale != 0.0f ? rms / std::fabs(scale) : 0.0;
    // Set only for a stored profile whose samples exceed the bound even at factor 1. In that case
    // the samples are blamed and not the record 6 scale factors.
    const bool samples_beyond = stored && unscaled > bound;
    const std::string beyond = "beyond the " + millimetres(bound) +
                               " of " + rounded_text(kRoughestClassFactor) +
                               " times the roughest track class (spectrum code 1) " + band;
    // The hint is chosen in order. Oversized stored samples come first, then a factor above 1 in
    // magnitude, then a spectrum or band that no track has.
    std::string probably;
    if (samples_beyond)
      probably = "probably samples in millimetres; the stored samples are in metres (their rms is " +
                 millimetres(unscaled) + ")";
    else if (std::fabs(scale) > 1.0f)
      probably = "probably a scale factor for another unit; the factor multiplies the profile, which is in metres "
                 "(at factor 1 its rms is " + millimetres(unscaled) + ")";
    else
      probably = "probably a spectrum or a wavelength range that no track has (at factor 1 the rms is " +
                 millimetres(unscaled) + ")";
    warn_of_implausible_value(ctx, irregularity_file, unit,
                              samples_beyond ? "stored samples" : "record 6, scale factors",
                              std::string(kKindNames[k]) + " of rms " + millimetres(rms) + " (scale factor " +
                                  value_text(scale) + ")",
                              beyond, probably);
  }
}

void warn_of_coarse_track_nodes(RunContext& ctx) {
  const TrackIrregularity& irr = ctx.irregularity;
  const float h = ctx.track.track_node_spacing;
  // A profile that every scale factor sets to 0 puts no wave on the rails.
  const bool irregular = irr.irregularity_scale(1) != 0.0f || irr.irregularity_scale(2) != 0.0f ||
                         irr.irregularity_scale(3) != 0.0f;
  const float shortest = irr.shortest_wavelength;
  // For example, a shortest wavelength of 1 m with a spacing of 0.6 m warns. The line says waves
  // shorter than 1.2 m are missed and suggests 0.5 m. A shortest wavelength of 0 or below means
  // none is known, so nothing is checked.
  if (!(irregular && shortest > 0.0f && h > 0.5f * shortest)) return;
  CheckedFile(ctx, rails_location_file, ctx.control.unit_rails_location)
      .warn("header: track node spacing",
            {"track node spacing " + value_text(h) + " m",
             "longer than half the " + value_text(shortest) + " m shortest wavelength of the irregularity of " +
                 unit_file_name(ctx, ctx.control.unit_irregularity, irregularity_file),
             "probably too coarse: the rails take the irregularity at the nodes only, and miss its waves shorter "
             "than " + value_text(2.0f * h) + " m; a spacing of " + value_text(0.5f * shortest) +
                 " m or less follows them all"});
}

void warn_of_interface_nodes_beyond_the_tracks(RunContext& ctx) {
  const TrackModel& tm = ctx.track;
  const BridgeModalModel& b = ctx.bridge;
  // A node this far beyond the first or last control point of its track
  // (the nearest one) lies where no rail runs.
  constexpr float kBeyond = 0.01f;
  // off counts the interface nodes that lie beyond their track. s_low and s_high span their arc
  // lengths.
  std::int32_t off = 0;
  float s_low = 0.0f, s_high = 0.0f;
  std::string nodes;
  // Their node numbers as runs of consecutive numbers, the first few runs.
  bool in_run = false;
  std::int32_t run_first = 0, run_last = 0, runs = 0;
  constexpr std::int32_t kRunsNamed = 8;
  // Appends the open run to nodes. Only the first kRunsNamed runs are written, and the next run
  // adds ", ..." once. For example, nodes 3, 4, 5 and 9 give "3 to 5, 9".
  const auto close_run = [&] {
    if (!in_run) return;
    if (++runs <= kRunsNamed) {
      if (runs > 1) nodes += ", ";
      nodes += std::to_string(run_first);
      if (run_last != run_first) nodes += " to " + std::to_string(run_last);
    } else if (runs == kRunsNamed + 1) {
      nodes += ", ...";
    }
    in_run = false;
  };
  // Sized track_count + 1 so that it can be indexed from 1. The max with 0 keeps a negative count
  // from sizing it.
  std::vector<bool> track_named(static_cast<std::size_t>(std::max(tm.track_count, 0)) + 1, false);
  for (std::int32_t p = 1; p <= b.interface_node_count; ++p) {
    const std::int32_t n = b.interface_nodes(p);
    const std::int32_t track = tm.interface_node_track(n);
    const float s = b.node_coordinates(n, 1);
    // Column 6 of the first and last control points gives the track's arc-length ends. The min and
    // max below make their order irrelevant.
    const float s1 = tm.control_points(track, 1, 6), s2 = tm.control_points(track, tm.control_point_count(track), 6);
    // A node within kBeyond of either end counts as on the track. Such a node also ends the
    // current run, so the runs hold only nodes that are off the track.
    if (s >= std::min(s1, s2) - kBeyond && s <= std::max(s1, s2) + kBeyond) {
      close_run();
      continue;
    }
    // The first off node sets both ends of the range, and later nodes widen it.
    s_low = off == 0 ? s : std::min(s_low, s);
    s_high = off == 0 ? s : std::max(s_high, s);
    ++off;
    track_named[static_cast<std::size_t>(track)] = true;
    const std::int32_t number = b.node_numbers(n);
    // A run grows only while each off node's number is exactly one above the last. Any gap starts
    // a new run.
    if (in_run && number == run_last + 1) {
      run_last = number;
    } else {
      close_run();
      in_run = true;
      run_first = run_last = number;
    }
  }
  // Flushes the run left open by the last off node.
  close_run();
  if (off == 0) return;
  std::string tracks;
  // Describes only the tracks that have at least one off node.
  for (std::int32_t i = 1; i <= tm.track_count; ++i) {
    if (!track_named[static_cast<std::size_t>(i)]) continue;
    const float s1 = tm.control_points(i, 1, 6), s2 = tm.control_points(i, tm.control_point_count(i), 6);
    tracks += (tracks.empty() ? "" : ", ") + std::string("track ") + std::to_string(i) + " runs from " +
              value_text(std::min(s1, s2)) + " to " + value_text(std::max(s1, s2)) + " m";
  }
  // Singular or plural wording, chosen by off.
  std::string where = off == 1 ? "bridge node " : "bridge nodes ";
  where += nodes;
  where += off == 1 ? ", at arc length " : ", at arc lengths ";
  where += value_text(s_low);
  if (off > 1) where += " to " + value_text(s_high);
  CheckedFile(ctx, bridge_master_file, ctx.control.unit_bridge_master)
      .warn("interface nodes",
            {std::to_string(off) + " of the " + std::to_string(b.interface_node_count) + ": " + where + " m",
             "beyond the ends of the track nearest them in " +
                 unit_file_name(ctx, ctx.control.unit_rails_location, rails_location_file) + ", where " + tracks +
                 ": no rail runs over them, and their motion reaches no wheel",
             "probably node coordinates in millimetres, or a track too short"});
}

void warn_of_tracks_far_from_their_bridge(RunContext& ctx, const std::vector<InterfaceNodeOffset>& offsets) {
  // The larger of the lateral and vertical offsets. A node is far if either one exceeds
  // kFarthestTrackFromDeck.
  const auto distance = [](const InterfaceNodeOffset& o) { return std::max(std::fabs(o.across), std::fabs(o.above)); };
  FirstFinding<InterfaceNodeOffset> far;  // keeps the farthest
  for (const InterfaceNodeOffset& o : offsets)
    if (distance(o) > kFarthestTrackFromDeck) far.note(o, distance(o) > distance(far.first()));
  if (!far.any()) return;
  const InterfaceNodeOffset& o = far.first();
  const BridgeModalModel& b = ctx.bridge;
  const std::int32_t track = ctx.track.interface_node_track(o.node);
  // The point of the centre line that the node was placed on.
  const float line_y = b.node_coordinates(o.node, 2), line_z = b.node_coordinates(o.node, 3);
  const bool vertical = std::fabs(o.above) > kFarthestTrackFromDeck;
  const bool lateral = std::fabs(o.across) > kFarthestTrackFromDeck;
  std::string probably;
  // Compares the offset's y with the node's z, and its z with the node's y, each within
  // kFarthestTrackFromDeck. If both hold, exchanging the track's two coordinates would bring the
  // track to the node.
  if (std::fabs(o.y - line_z) <= kFarthestTrackFromDeck && std::fabs(o.z - line_y) <= kFarthestTrackFromDeck)
    probably = "probably the vertical and lateral coordinates of the track's control points swapped: exchanged, they "
               "put the track over the node";
  else if (!lateral)
    probably = "probably track heights in another datum or unit than the bridge's nodes: the vertical coordinate of "
               "a control point is the height of the track's centre line in the bridge's axes";
  else if (!vertical)
    probably = "probably a lateral position of the track in another datum than the bridge's nodes, or an interface "
               "node that carries no track";
  else
    probably = "probably the track's control points in other axes than the bridge's nodes: they give the track's "
               "centre line in the bridge's axes";
  CheckedFile(ctx, rails_location_file, ctx.control.unit_rails_location)
      .warn("track " + std::to_string(track),
            {"interface node " + std::to_string(b.node_numbers(o.node)) + " of " +
                 unit_file_name(ctx, ctx.control.unit_bridge_master, bridge_master_file) + " stands " +
                 rounded_text(std::fabs(o.above)) + (o.above < 0.0f ? " m below" : " m above") +
                 " the track's centre line and " + rounded_text(std::fabs(o.across)) + " m across it",
             "farther from it than the " + rounded_text(kFarthestTrackFromDeck) +
                 " m at which any deck carries a track" + far.more_alike("interface node"),
             probably});
}

void warn_of_tapers_longer_than_the_track(RunContext& ctx, const Array1<std::int32_t>& own_node_count) {
  const TrackModel& tm = ctx.track;
  const float taper = ctx.irregularity.irregularity_ramp_length;
  struct Track {
    std::int32_t track = 0;
    float length = 0.0f;
  };
  FirstFinding<Track> shorter;
  for (std::int32_t i = 1; i <= tm.track_count; ++i) {
    // The track length is (nodes - 1) times the spacing. For example, 201 nodes at 0.5 m give 100
    // m, so a taper of 60 m (120 m for both ends) warns.
    const float length = static_cast<float>(own_node_count(i) - 1) * tm.track_node_spacing;
    if (2.0f * taper > length) shorter.note({i, length});
  }
  if (!shorter.any()) return;
  // The line names the first short track found.
  const auto [first, first_length] = shorter.first();
  warn_of_implausible_value(
      ctx, irregularity_file, ctx.control.unit_irregularity, "record 4, taper length",
      "taper length " + value_text(taper) + " m at both ends, " + value_text(2.0f * taper) + " m together",
      "longer than track " + std::to_string(first) + ", " + value_text(first_length) + " m long" +
          shorter.more_alike("track"),
      "probably the length of the whole track; the taper is the length at either end of a track over which the "
      "irregularity rises from 0 to its full size, and tapers that meet leave it nowhere at its full size");
}

}  // namespace tb
