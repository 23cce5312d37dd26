/*
 * Turns spectra into profiles and filters them. irregularity_lines fixes the frequency bins, one
 * seeded phase stream is drawn for all three kinds, and each kind's density fills
 * conjugate-symmetric bins that one inverse transform turns into a profile column. The low-pass
 * filter reuses two complex buffers across columns: a forward transform, a band of positions
 * around the middle cleared, then an inverse transform. lowpass_filter_transforms must agree with
 * how often lowpass_filter_profile_columns reports progress.
 */
#include "track/irregularity_synthesis.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/fft.h"
#include "numerics/truncation.h"
#include "platform/math_constants.h"
#include "track/irregularity_psd.h"

namespace tb {

namespace {

constexpr const char* kKindNames[3] = {"vertical profile", "alignment", "cross level"};

// The cut-off of the low-pass filter over the Nyquist frequency.
float filter_ratio(float spacing, float filter_wavelength) {
  return (1.0f / filter_wavelength) / (0.5f / spacing);
}

// Forward transform of v(1..n), the positions n/2 - w .. n/2 + w cleared
// (w = int(n (0.5 - 0.5 r)), kept inside the sequence), and back; v receives
// the real parts. after_transform() runs after each of the two transforms.
template <class AfterTransform>
void cut_high_frequencies(float* v, std::int32_t n, float r, std::vector<Complex>& x, std::vector<Complex>& y,
                          AfterTransform after_transform) {
  if (n < 2) return;
  // Worked example: n = 1024, r = 0.5 gives w = int(1024 * 0.25) = 256, so positions 256 to 768
  // (y[255] to y[767]) are cleared.
  std::int32_t w = truncate_to_int32(static_cast<float>(n) * (0.5f - 0.5f * r));
  // Capping w at n/2 - 1 keeps the first cleared position at 1 or more, so the index p - 1 never
  // goes below 0.
  if (w > n / 2 - 1) w = n / 2 - 1;
  if (w < 0) w = 0;
  x.resize(static_cast<std::size_t>(n));
  y.resize(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) x[i] = Complex(static_cast<double>(v[i]), 0.0);
  compute_forward_fft(x.data(), y.data(), n);
  after_transform();
  for (std::int32_t p = n / 2 - w; p <= n / 2 + w; ++p) y[p - 1] = Complex(0.0, 0.0);
  compute_inverse_fft(y.data(), x.data(), n);
  after_transform();
  for (std::int32_t i = 0; i < n; ++i) v[i] = static_cast<float>(x[i].real());
}

}  // namespace

std::int32_t irregularity_sample_count(float length, float spacing) {
  const float q = length / spacing;
  // The negated comparisons also reject a NaN quotient. For example, 1000 samples give log2(1000)
  // ≈ 9.97, so p = 10 and the count is 1024.
  if (!(q >= 1.0f) || !(q < 2147483648.0f)) return 0;
  const std::int32_t c = static_cast<std::int32_t>(q);
  const std::int32_t p = static_cast<std::int32_t>(std::log(static_cast<float>(c)) / 0.6931472f + 1.0f);
  if (p < 0 || p > 30) return 0;
  return std::int32_t{1} << p;
}

float stored_irregularity_length(std::int32_t n, float spacing) {
  float length = static_cast<float>(n - 1) * spacing;
  // Tries lengths of n - 2, n - 4, n - 8, … spacings until one reads back as n. After k reaches
  // n/2, the last length tried is returned.
  for (std::int32_t k = 2; k < n / 2 && irregularity_sample_count(length, spacing) != n; k *= 2)
    length = static_cast<float>(n - k) * spacing;
  return length;
}

float next_random_number(std::int32_t& state, float& value) {
  // A zero state would stay zero forever, since 125 * 0 mod m is 0.
  if (state == 0) state = 671071;
  // The product wraps modulo 2^32 like 32-bit signed arithmetic; the
  // remainder takes the sign of the dividend.
  const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(state) * 125u);
  state = product % 2796203;
  // |state| < 2796203, so the value lies in (-1, 1) and is negative whenever the wrapped product
  // was.
  value = static_cast<float>(state) / 2796203.0f;
  return value;
}

IrregularityLines irregularity_lines(std::int32_t n, float spacing, float min_wavelength, float max_wavelength) {
  IrregularityLines lines;
  // For example, n = 1024 and spacing 0.25 m give df = 1/256 ≈ 0.0039 cycles per metre.
  lines.df = 1.0f / static_cast<float>(n) / spacing;
  const float f_max = 1.0f / min_wavelength;
  const float f_min = 1.0f / max_wavelength;
  std::int32_t k0 = truncate_to_int32(f_min / lines.df);
  if (k0 < 0) k0 = 0;
  if (k0 > n) k0 = n;
  std::int32_t nf = truncate_to_int32(f_max / lines.df - static_cast<float>(k0));
  // Keeps the highest line at bin n - 1, so its mirror at n - k0 - j stays at index 1 or above and
  // never lands on bin 0.
  if (nf > n - 1 - k0) nf = n - 1 - k0;
  if (nf < 0) nf = 0;
  lines.first_bin = k0;
  lines.count = nf;
  return lines;
}

CarriedWavelengths synthesise_irregularity_profiles(std::int32_t spectrum_code, std::int32_t seed,
                                                    float min_wavelength, float max_wavelength, float spacing,
                                                    Array2<float>& profile, ProgressLines* progress) {
  CarriedWavelengths carried;
  const std::int32_t n = profile.extent(1);
  const IrregularityLines lines = irregularity_lines(n, spacing, min_wavelength, max_wavelength);
  const float df = lines.df;
  const std::int32_t k0 = lines.first_bin, nf = lines.count;

  std::vector<float> freq(static_cast<std::size_t>(nf)), spectrum(static_cast<std::size_t>(nf));
  // All 3 * nf phases are drawn before any spectrum is evaluated, kind after kind. A seed
  // therefore gives each kind the same phases whatever the spectrum code.
  std::vector<float> phase(3 * static_cast<std::size_t>(nf));
  std::vector<Complex> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  IrregularityLineFrequencies(lines).take(freq.data(), nf);
  std::int32_t state = seed;
  float value = 0.0f;
  for (float& ph : phase) ph = next_random_number(state, value) * two_pi;
  if (progress) progress->advance(0, [&] { return "generating " + grouped(n) + " samples, the phases drawn"; });

  for (std::int32_t kind = 1; kind <= 3; ++kind) {
    evaluate_irregularity_spectrum(spectrum_code, static_cast<IrregularityKind>(kind), freq.data(), nf, df,
                                   spectrum.data());
    // The previous kind's bins must not leak into this one. Bin 0 and every bin outside the lines
    // stay zero.
    std::fill(x.begin(), x.end(), Complex(0.0, 0.0));
    for (std::int32_t j = 1; j <= nf; ++j) {
      const float s = spectrum[j - 1];
      // A density that is not positive (a fit below zero outside its range)
      // carries no power.
      const float a = s > 0.0f ? static_cast<float>(n) * std::sqrt(s * two_pi * df) : 0.0f;
      const float ph = phase[static_cast<std::size_t>((kind - 1) * nf + j - 1)];
      const float re = a * std::cos(ph), im = a * std::sin(ph);
      // The conjugate mirror makes the inverse transform real, so each line becomes a cosine of
      // twice its bin's magnitude.
      x[k0 + j] = Complex(re, im);          // position k0 + 1 + j
      x[n - k0 - j] = Complex(re, -im);     // position n - k0 - j + 1
    }
    const auto how_far = [&] {
      return "generating " + grouped(n) + " samples, " + kKindNames[kind - 1] + " (" + std::to_string(kind) +
             " of 3)";
    };
    if (progress) progress->advance(0, how_far);
    compute_inverse_fft(x.data(), y.data(), n);
    // Kinds 1 to 3 fill columns 2 to 4; column 1 is left as it is.
    for (std::int32_t i = 1; i <= n; ++i) profile(i, kind + 1) = static_cast<float>(y[i - 1].real());
    if (progress) progress->advance(1, how_far);
    // The lines ascend in frequency: the first one with power is the longest
    // wave of the profile.
    for (std::int32_t j = 1; j <= nf; ++j)
      if (spectrum[j - 1] > 0.0f) {
        carried.longest[kind - 1] = 1.0f / freq[j - 1];
        // True when lower lines of the requested band carried no power.
        carried.shortened[kind - 1] = j > 1;
        break;
      }
  }
  return carried;
}

void lowpass_filter_profile_columns(Array2<float>& profile, float spacing, float filter_wavelength,
                                    ProgressLines* progress) {
  const std::int32_t n = profile.extent(1);
  // Nothing is filtered when r lies outside (0, 1) or n < 2.
  if (lowpass_filter_transforms(n, spacing, filter_wavelength) == 0) return;
  const float r = filter_ratio(spacing, filter_wavelength);
  std::vector<Complex> x, y;
  for (int c = 2; c <= 4; ++c)
    cut_high_frequencies(profile.at_ptr(1, c), n, r, x, y, [&] {
      if (progress)
        progress->advance(1, [&] {
          return "low-pass filter of " + grouped(n) + " samples, " + kKindNames[c - 2] + " (" +
                 std::to_string(c - 1) + " of 3)";
        });
    });
}

std::int32_t lowpass_filter_transforms(std::int32_t n, float spacing, float filter_wavelength) {
  const float r = filter_ratio(spacing, filter_wavelength);
  return r > 0.0f && r < 1.0f && n >= 2 ? 6 : 0;
}

void lowpass_filter_profile(float spacing, float cutoff_frequency, const float* input, float* output,
                            std::int32_t n) {
  float r = cutoff_frequency / (0.5f / spacing);
  // The negated test also sends a NaN ratio to 1.
  if (r > 1.0f || !(r > 0.0f)) r = 1.0f;
  for (std::int32_t i = 0; i < n; ++i) output[i] = input[i];
  // A ratio of exactly 1 clears nothing, so the copy made above is the result.
  if (r == 1.0f) return;
  std::vector<Complex> x, y;
  cut_high_frequencies(output, n, r, x, y, [] {});
}

}  // namespace tb
