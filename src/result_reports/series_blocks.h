// Reading the stage blocks of a stored result series file (layout of
// model/result_series_file.h), as the reports on a finished run's files read
// them: a block's stage header and label record, its step records. No run
// path calls these routines.
#pragma once

#include <cstdint>
#include <vector>

#include "model/result_series_file.h"
#include "platform/array.h"
#include "platform/units.h"

namespace tb {

// Reads the next count values into values (resized to count when they are all
// read). The values are read in pieces, so that a count taken from a damaged
// header allocates no more than the file holds before the end of the file
// ends the read. Returns the status of the read; after a failure values holds
// nothing of use.
std::int32_t read_series_values(UnitTable& units, std::int32_t unit, std::int64_t count,
                                std::vector<float>& values);

// Reads the stage header and the label record of the next stage block into
// header, its record and channel counts and the 2 x channels label values;
// false when the file cuts either short or the header holds no counts.
bool read_stage_head(UnitTable& units, std::int32_t unit, StageHeader& header, std::int32_t& records,
                     std::int32_t& channels, std::vector<float>& label_values);

// The label pairs of a label record as labels(channel, 1) and (channel, 2).
void label_pairs(const std::vector<float>& label_values, std::int32_t channels, Array2<float>& labels);

// Reads up to record_count step records of channel_count values each, one
// read per record, into series (record r as series(r, 1..channel_count)),
// sized to the records read. Reading stops at the first record that cannot
// be read: without record markers only the end of the file fails a read, and
// every later read of the block would fail as well. Records of no values are
// all read. Returns the number of records read.
std::int32_t read_step_records(UnitTable& units, std::int32_t unit, std::int32_t record_count,
                               std::int32_t channel_count, Array2<float>& series);

}  // namespace tb
