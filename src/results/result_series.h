// Reading and writing the headers of the result series layout (see
// model/result_series_file.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/result_series_file.h"
#include "platform/array.h"
#include "platform/units.h"

namespace tb {

void write_run_header(UnitTable& units, std::int32_t unit, const RunHeader& header);
void write_stage_header(UnitTable& units, std::int32_t unit, const StageHeader& header);

// The writers of a run's result files go through these, so that the counts of
// every file stay known: the run header of a file, the stage header that
// begins each of its blocks, and each step record written to its last block.
// A file begun with blocks_follow false holds its run header alone.
void begin_series_file(UnitTable& units, ResultSeriesFile& files, std::int32_t unit, const RunHeader& header,
                       bool blocks_follow = true);
void begin_series_block(UnitTable& units, ResultSeriesFile& files, std::int32_t unit, const StageHeader& header);
void count_series_record(ResultSeriesFile& files, std::int32_t unit);
// Every file has taken the records of an output instant (and the blocks
// begun with it): they count now as held, and each file's unit makes sure
// that they reach the file (UnitTable::commit), raising the failure of a
// file that cannot take them.
void commit_series_instant(UnitTable& units, ResultSeriesFile& files);
// Writes out what every file begun holds in its buffer (UnitTable::flush),
// raising the failure of one that cannot take it.
void flush_series_files(UnitTable& units, ResultSeriesFile& files);
// A run that ends before the last record of a block, or whose write failed:
// every file begun and still open is cut back to the instants committed (a
// file that lost some of them to a failed write, to the whole records it
// holds), the record count of its last block becomes the number of records
// it holds, and the run header the number of blocks it holds (0 for a file
// that the failure left without a block; a file that holds its run header
// alone by design keeps it). The files then read to their end
// by their own counts; nothing follows the last record. A file that cannot
// be cut or rewritten keeps no other from being settled; the first failure
// is raised then. Settling twice changes nothing more.
void settle_series_counts(UnitTable& units, ResultSeriesFile& files);

// What the settled files among `units` hold, the least of them: the blocks
// held whole and the records of the block after them, at the output
// interval of the blocks, of the stages that the run header planned.
// `begun` is false when none of the files was begun (they are empty).
struct SeriesHeld {
  bool begun = false;
  std::int32_t whole_blocks = 0;
  std::int32_t records_after = 0;
  float output_interval = 0.0f;
  std::int32_t stages = 0;
};
SeriesHeld series_held(const ResultSeriesFile& files, std::span<const std::int32_t> units);

// Statuses as the unit table returns them; the header is unchanged unless the
// whole header was read.
std::int32_t read_run_header(UnitTable& units, std::int32_t unit, RunHeader& header);
std::int32_t read_stage_header(UnitTable& units, std::int32_t unit, StageHeader& header);

// A count of a header (stages, records, channels) as a loop bound, truncated
// toward zero, a negative value counting as 0; false when the value is no
// count at all (not a number, infinite, or beyond the 32-bit range).
bool header_count(float value, std::int32_t& count);

}  // namespace tb
