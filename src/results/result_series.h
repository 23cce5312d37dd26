// Reading and writing the headers of the result series layout (see
// model/result_series_file.h).
#pragma once

#include <cstdint>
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
void begin_series_file(UnitTable& units, ResultSeriesFile& files, std::int32_t unit, const RunHeader& header);
void begin_series_block(UnitTable& units, ResultSeriesFile& files, std::int32_t unit, const StageHeader& header);
void count_series_record(ResultSeriesFile& files, std::int32_t unit);
// A run that ends before the last record of a block: in every file begun and
// still open, the record count of the last block becomes the number of
// records it holds, and the run header the number of blocks it holds (a file
// without a block keeps its run header). The files then read to their end
// by their own counts; nothing follows the last record. A file whose rewrite
// fails is closed (UnitTable) and the others are settled all the same; the
// first failure is raised then.
void settle_series_counts(UnitTable& units, ResultSeriesFile& files);

// Statuses as the unit table returns them; the header is unchanged unless the
// whole header was read.
std::int32_t read_run_header(UnitTable& units, std::int32_t unit, RunHeader& header);
std::int32_t read_stage_header(UnitTable& units, std::int32_t unit, StageHeader& header);

// A count of a header (stages, records, channels) as a loop bound, truncated
// toward zero, a negative value counting as 0; false when the value is no
// count at all (not a number, infinite, or beyond the 32-bit range).
bool header_count(float value, std::int32_t& count);

}  // namespace tb
