// Reader of "QEL.PATH", the path file in the working directory: its first
// record names the directory that holds the run's input and result files.
#pragma once

#include "model/run_context.h"

namespace tb {

// Opens the path file "old" (a missing one is never created), reads its first
// record into control.input_path (the record's first 256 characters) and
// closes it. A missing or empty path file, or an input directory that does
// not exist, stops the run: it would not know where its files are.
void read_path_file(RunContext& ctx);

}  // namespace tb
