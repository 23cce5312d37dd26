// Bridge responses by modal superposition into the bulk-data result files.
#pragma once

#include <cstdint>

#include "model/run_context.h"

namespace tb {

// For the post-processing run, before it cuts the bulk files: the modal
// coordinates of the earlier run (unit 36, opened for reading) must begin
// with a run header and, when they hold a stage, with a stage header of
// three channels per bridge mode of this model; otherwise the run stops with
// the file's data-error line. Leaves unit 36 rewound.
void check_earlier_modal_coordinates(RunContext& ctx);

// Sizes the shape and response tables of the requests (read at start-up),
// so that the memory they take is taken before the result files are opened.
void reserve_response_recovery(RunContext& ctx);

// Re-reads the bridge master file raw for its substructure list, has the
// displacement and internal-force mode shapes of the requests that
// read_response_requests (input/response_requests.h) read taken from every
// substructure's modal file, reads the modal coordinates of unit 36 back from
// their beginning and writes, per output instant, the displacements and
// accelerations of the nodes (unit 37), the internal forces of the elements
// (38) and their quasi-static counterparts (41, 42). Runs once per process, at
// the end of a run or alone in a post-processing run; the requests themselves
// cannot stop it. It keeps the counts of the bulk files
// (results/result_series.h); an output instant goes to all four or to none.
// Modal coordinates that end before their counts end it there, the bulk
// files settled to what they hold, with a console line that says where.
// After a complete run (or alone), it keeps the run's position (the stage and
// the time recovered to) for the line of a stop, a stop signal ends it
// between two records, and an instant whose responses are beyond single
// precision stops the run as a blow-up. After a stopped integration
// (`after_stopped_integration`), whose stop ends the run, it goes on to its
// end, and such an instant ends it with a console line.
void recover_bridge_responses(RunContext& ctx, bool after_stopped_integration = false);

}  // namespace tb
