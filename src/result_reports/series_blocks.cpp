/*
 * Reads the stage blocks of a stored result series file in file order: read_stage_head takes a
 * stage header, turns its counts into loop bounds and reads the label record through
 * read_series_values, and label_pairs splits those values into per-channel pairs.
 * read_step_records then reads the block's step records into channel columns, so each block's head
 * must be read before its records.
 */
#include "result_reports/series_blocks.h"

#include <algorithm>
#include <span>

#include "results/result_series.h"

namespace tb {

bool read_stage_head(UnitTable& units, std::int32_t unit, StageHeader& header, std::int32_t& records,
                     std::int32_t& channels, std::vector<float>& label_values) {
  // Zeroed first, so a failed header leaves the callers' loop bounds at zero.
  records = 0;
  channels = 0;
  if (read_stage_header(units, unit, header) != io_status::ok || !header_count(header.record_count, records) ||
      !header_count(header.channel_count, channels))
    return false;
  // Two label values per channel, counted in 64 bits so a large channel count cannot overflow.
  return read_series_values(units, unit, 2 * static_cast<std::int64_t>(channels), label_values) == io_status::ok;
}

void label_pairs(const std::vector<float>& label_values, std::int32_t channels, Array2<float>& labels) {
  labels.resize(channels, 2);
  for (std::int32_t c = 1; c <= channels; ++c) {
    labels(c, 1) = label_values[2 * static_cast<std::size_t>(c - 1)];
    labels(c, 2) = label_values[2 * static_cast<std::size_t>(c - 1) + 1];
  }
}

std::int32_t read_series_values(UnitTable& units, std::int32_t unit, std::int64_t count,
                                std::vector<float>& values) {
  constexpr std::int64_t kPiece = 1 << 16;
  values.clear();
  while (static_cast<std::int64_t>(values.size()) < count) {
    const std::size_t done = values.size();
    // Each read takes at most 65536 values; a count of 150000 reads 65536, 65536, then 18928.
    const std::size_t piece = static_cast<std::size_t>(std::min(kPiece, count - static_cast<std::int64_t>(done)));
    values.resize(done + piece);
    const std::int32_t st = units.read_f32s(unit, std::span<float>(values.data() + done, piece));
    if (st != io_status::ok) {
      values.clear();
      return st;
    }
  }
  return io_status::ok;
}

std::int32_t read_step_records(UnitTable& units, std::int32_t unit, std::int32_t record_count,
                               std::int32_t channel_count, Array2<float>& series) {
  // A negative channel count reads as zero channels.
  const std::size_t k = static_cast<std::size_t>(std::max(channel_count, 0));
  if (k == 0) {
    series.resize(record_count, 0);
    return std::max(record_count, 0);
  }
  // Records in the order of the file, then turned into channel columns.
  std::vector<float> rows;
  std::int32_t n = 0;
  while (n < record_count) {
    const std::size_t done = rows.size();
    rows.resize(done + k);
    // The slot of a failed record stays in rows, but n excludes it, so the transpose never reads
    // it.
    if (units.read_f32s(unit, std::span<float>(rows.data() + done, k)) != io_status::ok) break;
    ++n;
  }
  series.resize(n, channel_count);
  for (std::int32_t r = 1; r <= n; ++r)
    for (std::int32_t c = 1; c <= channel_count; ++c)
      series(r, c) = rows[static_cast<std::size_t>(r - 1) * k + static_cast<std::size_t>(c - 1)];
  return n;
}

}  // namespace tb
