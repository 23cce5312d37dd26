// ResultSeriesFile: the layout shared by the thirteen result files, and the
// state the step writer keeps between its calls.
//
// A result file is a plain stream of little-endian 32-bit floats, without
// record markers, lengths or padding; counts, positions and codes are stored
// as the float value of the integer. The file holds one RunHeader, then for
// each speed stage one block: a StageHeader, a LabelRecord of n label pairs
// (first label, second label), and one StepRecord of n values per output
// instant of the stage, in time order.
#pragma once

#include <cstdint>
#include <vector>

namespace tb {

struct RunHeader {
  float stage_count = 0.0f;  // number of speed stages of the run
};

struct StageHeader {
  float output_time_interval = 0.0f;  // s: time_step x output_step_interval, the float product
  float record_count = 0.0f;     // StepRecords of the block
  float channel_count = 0.0f;    // n, values per StepRecord
};

// One pair of a LabelRecord; a LabelRecord holds n of them, a StepRecord n
// floats.
struct LabelPair {
  float first = 0.0f;   // node position or mode number
  float second = 0.0f;  // degree-of-freedom or quantity code
};

// The modal-coordinate file carries its step records while this is 1; it is
// a constant of the run.
inline constexpr std::int32_t modal_output_switch = 1;

// Where a result file's counts stand, as written: the run header at the
// file's start and the stage header of its last block. An output instant
// counts (is committed) once every file has taken its records: a run that
// ends before a block's last record cuts each file back to the instants
// committed and rewrites its counts to them.
struct ResultFileCounts {
  std::int32_t unit = 0;
  // False for a file that holds its run header alone by design (a vehicle
  // file with the vehicles switched off); any other file that holds no
  // block counts no stage once settled.
  bool blocks_follow = true;
  std::uint64_t run_header_at = 0;       // byte offset of the run header
  float stage_count = 0.0f;              // as the run header holds it
  std::int32_t blocks = 0;               // stage blocks begun
  std::uint64_t block_at = 0;            // byte offset of the last block (after the run header before the first)
  std::uint64_t records_at = 0;          // byte offset of its first step record
  std::uint64_t record_bytes = 0;        // bytes of one step record
  float output_interval = 0.0f;          // s, as its stage header holds it
  float planned_records = 0.0f;          // as its stage header holds it
  std::int32_t records = 0;              // step records written to it
  // The blocks, and the records of the last block, as the last commit left
  // them.
  std::int32_t committed_blocks = 0;
  std::int32_t committed_records = 0;
  // Once the file is settled (cut to what it holds whole): the blocks it
  // holds whole and the records of the block after them.
  bool settled = false;
  std::int32_t whole_blocks = 0;
  std::int32_t records_after = 0;
};

// What the writers of the result files remember between output instants.
struct ResultSeriesFile {
  bool opened = false;                        // the result files are open, each cut to empty at its opening
  bool run_header_written = false;
  std::int32_t block_stage = 0;               // stage whose block was begun last; 0 before the first
  std::int32_t vehicle_output_channels = 0;   // f of the current block
  std::int32_t wheelset_channels = 0;         // e of the current block
  std::vector<float> record;                  // the label or step record being assembled
  std::vector<ResultFileCounts> counts;       // one entry per result file begun in this run
};

}  // namespace tb
