// Reader of "Irregularity.dat": a title line, record 2 (source flag,
// spectrum code, seed, shortest and longest wavelength, length, spacing,
// filter wavelength), a title line, the taper length, a title line, the three
// scale factors, and, for a stored profile, its samples of three values each
// (vertical profile, alignment, cross level).
#pragma once

#include <cstdint>

#include "model/run_context.h"
#include "platform/array.h"

namespace tb {

// Record 2 as the file gives it.
struct IrregularityRecord {
  std::int32_t source = 0;         // 1 generate a profile from the spectrum, 0 the stored profile
  std::int32_t spectrum_code = 0;  // spectrum of a generation
  std::int32_t seed = 0;           // start of the phase generator
  float min_wavelength = 0.0f;     // m, shortest generated wavelength
  float max_wavelength = 0.0f;     // m, longest generated wavelength
  float length = 0.0f;             // m
  float spacing = 0.0f;            // m, of the stored samples
  float filter_wavelength = 0.0f;  // m, cut-off of the low-pass filter
};

// Reads records 1 to 6 of the file open on `unit`: record 2 into the result,
// the taper length and the scale factors into ctx.irregularity. Every one of
// them is needed. A spacing not above 0 and a source flag other than 0 or 1
// stop the run, and so do a filter wavelength at or beyond the longest
// wavelength of the range that record 2 gives (the filter would take out
// every wave of the profile) and, for a generation, wavelengths not above 0
// and a shortest wavelength not below the longest (a range that holds no
// spectral line). A generation reads nothing more: the unit is then closed.
IrregularityRecord read_irregularity_parameters(RunContext& ctx, std::int32_t unit);

// Reads the samples of a stored profile (source flag 0) that follow record 6
// into columns 2, 3, 4 of `profile`, whose rows are the samples that record
// 2 asks for, and closes the unit. A file that gives fewer leaves the rest 0;
// one that gives none stops the run, and a value that does not read as a
// number is a data error. The console says which profile the run takes.
void read_stored_irregularity_profile(RunContext& ctx, std::int32_t unit, Array2<float>& profile);

}  // namespace tb
