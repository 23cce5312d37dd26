#include "results/result_series.h"

#include <algorithm>
#include <array>
#include <exception>

namespace tb {

void write_run_header(UnitTable& units, std::int32_t unit, const RunHeader& header) {
  units.write_f32(unit, header.stage_count);
}

void write_stage_header(UnitTable& units, std::int32_t unit, const StageHeader& header) {
  const std::array<float, 3> v{header.output_time_interval, header.record_count, header.channel_count};
  units.write_f32s(unit, v);
}

namespace {

ResultFileCounts* counts_of(ResultSeriesFile& files, std::int32_t unit) {
  for (ResultFileCounts& c : files.counts)
    if (c.unit == unit) return &c;
  return nullptr;
}

}  // namespace

void begin_series_file(UnitTable& units, ResultSeriesFile& files, std::int32_t unit, const RunHeader& header,
                       bool blocks_follow) {
  ResultFileCounts* c = counts_of(files, unit);
  if (!c) c = &files.counts.emplace_back();
  *c = ResultFileCounts{};
  c->unit = unit;
  c->blocks_follow = blocks_follow;
  c->run_header_at = units.byte_position(unit);
  c->block_at = c->run_header_at + 4;
  c->stage_count = header.stage_count;
  write_run_header(units, unit, header);
}

void begin_series_block(UnitTable& units, ResultSeriesFile& files, std::int32_t unit, const StageHeader& header) {
  if (ResultFileCounts* c = counts_of(files, unit)) {
    std::int32_t channels = 0;
    header_count(header.channel_count, channels);
    c->blocks += 1;
    c->block_at = units.byte_position(unit);
    c->records_at = c->block_at + 12 + 8 * static_cast<std::uint64_t>(channels);
    c->record_bytes = 4 * static_cast<std::uint64_t>(channels);
    c->output_interval = header.output_time_interval;
    c->planned_records = header.record_count;
    c->records = 0;
  }
  write_stage_header(units, unit, header);
}

void count_series_record(ResultSeriesFile& files, std::int32_t unit) {
  if (ResultFileCounts* c = counts_of(files, unit)) c->records += 1;
}

void commit_series_instant(UnitTable& units, ResultSeriesFile& files) {
  for (ResultFileCounts& c : files.counts) units.commit(c.unit);
  for (ResultFileCounts& c : files.counts) {
    c.committed_blocks = c.blocks;
    c.committed_records = c.records;
  }
}

void flush_series_files(UnitTable& units, ResultSeriesFile& files) {
  for (const ResultFileCounts& c : files.counts)
    if (units.is_binary(c.unit)) units.flush(c.unit);
}

namespace {

// Cuts one file back to what it holds whole of the instants committed and
// rewrites its counts to that.
void settle_file(UnitTable& units, ResultFileCounts& c) {
  std::int32_t planned = 0;
  const bool planned_known = header_count(c.planned_records, planned);
  // The block that an instant not committed began goes; the one before it
  // is whole.
  std::int32_t blocks = c.committed_blocks;
  std::int32_t records = blocks < c.blocks ? 0 : c.committed_records;
  bool last_whole = blocks < c.blocks || (planned_known && records >= planned);
  std::uint64_t end = c.blocks == 0 || blocks < c.blocks
                          ? c.block_at
                          : c.records_at + static_cast<std::uint64_t>(records) * c.record_bytes;
  if (units.is_binary_file(c.unit)) {
    // What waits in the buffer goes out, if it can: the file holds what
    // reached it.
    try {
      units.flush(c.unit);
    } catch (const PlatformError&) {
    }
    const std::uint64_t held = units.bytes_in_file(c.unit);
    if (held < end) {
      // A write-out that failed after its room was reserved (a disk error)
      // took committed records with it: the whole ones left count.
      if (blocks == c.blocks && c.blocks > 0 && held >= c.records_at) {
        if (c.record_bytes > 0) records = static_cast<std::int32_t>((held - c.records_at) / c.record_bytes);
        last_whole = planned_known && records >= planned;
        end = c.records_at + static_cast<std::uint64_t>(records) * c.record_bytes;
      } else if (c.blocks > 0 && held >= c.block_at) {
        blocks = c.blocks - 1;
        records = 0;
        last_whole = true;
        end = c.block_at;
      } else {
        // Less than the blocks before: the run header alone, if that.
        blocks = 0;
        records = 0;
        last_whole = true;
        end = held >= c.run_header_at + 4 ? c.run_header_at + 4 : c.run_header_at;
      }
    }
    units.cut(c.unit, end);
    // The counts are rewritten to what the file holds; a run header that a
    // failure left without the block it was written for (a full disk as the
    // first blocks began) counts no stage.
    if (end >= c.run_header_at + 4 && (c.blocks > 0 || c.blocks_follow)) {
      if (c.blocks > 0 && blocks == c.blocks && !last_whole)
        units.rewrite_f32(c.unit, c.block_at + 4, static_cast<float>(records));
      std::int32_t stages = 0;
      if (!header_count(c.stage_count, stages) || blocks < stages)
        units.rewrite_f32(c.unit, c.run_header_at, static_cast<float>(blocks));
    }
  }
  c.settled = true;
  c.whole_blocks = last_whole ? blocks : blocks - 1;
  c.records_after = last_whole ? 0 : records;
}

}  // namespace

void settle_series_counts(UnitTable& units, ResultSeriesFile& files) {
  // A file that cannot be written keeps no other file from being settled;
  // the first failure is raised once all are.
  std::exception_ptr first_failure;
  for (ResultFileCounts& c : files.counts) {
    if (c.settled || !units.is_binary(c.unit)) continue;
    try {
      settle_file(units, c);
    } catch (const PlatformError&) {
      if (!first_failure) first_failure = std::current_exception();
    }
  }
  if (first_failure) std::rethrow_exception(first_failure);
}

SeriesHeld series_held(const ResultSeriesFile& files, std::span<const std::int32_t> units) {
  SeriesHeld held;
  // A file that never takes a block (a vehicle file with the vehicles
  // switched off) holds all it is meant to; it counts only where no file
  // took one.
  bool any_block = false;
  for (const ResultFileCounts& c : files.counts)
    if (c.settled && c.blocks > 0 && std::find(units.begin(), units.end(), c.unit) != units.end()) any_block = true;
  for (const ResultFileCounts& c : files.counts) {
    if (!c.settled || (any_block && c.blocks == 0) || std::find(units.begin(), units.end(), c.unit) == units.end())
      continue;
    std::int32_t stages = 0;
    header_count(c.stage_count, stages);
    const bool less = c.whole_blocks < held.whole_blocks ||
                      (c.whole_blocks == held.whole_blocks && c.records_after < held.records_after);
    if (!held.begun || less) {
      held.whole_blocks = c.whole_blocks;
      held.records_after = c.records_after;
    }
    if (c.blocks > 0) held.output_interval = c.output_interval;
    held.stages = std::max(held.stages, stages);
    held.begun = true;
  }
  return held;
}

std::int32_t read_run_header(UnitTable& units, std::int32_t unit, RunHeader& header) {
  float v = 0.0f;
  const std::int32_t st = units.read_f32(unit, v);
  if (st == io_status::ok) header.stage_count = v;
  return st;
}

std::int32_t read_stage_header(UnitTable& units, std::int32_t unit, StageHeader& header) {
  std::array<float, 3> v{};
  const std::int32_t st = units.read_f32s(unit, v);
  if (st == io_status::ok) header = {v[0], v[1], v[2]};
  return st;
}

bool header_count(float value, std::int32_t& count) {
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return false;
  count = std::max(static_cast<std::int32_t>(value), 0);
  return true;
}

}  // namespace tb
