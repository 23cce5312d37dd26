// The requests of the bridge response recovery: the "Post" section of the
// master file "Modal_Substructure_Bridge.dat" and the mode shapes of the
// requested nodes and elements in the substructures' modal files.
#pragma once

#include <cstdint>
#include <vector>

#include "model/run_context.h"

namespace tb {

// The requested node and element numbers that no modal file lists: their
// responses are written as 0.
struct UnlistedRequests {
  std::vector<std::int32_t> nodes;
  std::vector<std::int32_t> elements;
};

// Reads the bridge master file raw and its post-processing section: the
// requested node and element ranges after the "Post" line, into the request
// lists of ResponseRecoveryTables. A file without the "Post" line requests
// nothing. A range count that is missing, no number or negative, a range cut
// short or with numbers left on its line, a step of 0, a range whose last
// number lies before its first in the step's direction, a component count
// below 1 (a range that asks for nothing), and a line that begins with a number between the substructure list
// and the "Post" line (or after the list, when no line holds "Post") or after
// the last range stop with the master file's data-error line.
// Then looks the requests up in every substructure's modal file, as the
// recovery will read them, and gives the requested numbers that no file
// lists. Run control calls it at start-up, before any integration; it
// leaves the bridge model raw, to be read again by the model preparation.
UnlistedRequests read_response_requests(RunContext& ctx);

// One console line for the requested nodes that no modal file lists, and
// one for the elements (a request that no file answers gets zero responses,
// not to be taken for a bridge at rest). Run control calls it once the
// modal files are read and accepted: a file that the modal reader refuses
// (its modes numbered from 0, say) would have its requests named as
// missing when they are not.
void warn_of_unlisted_requests(RunContext& ctx, const UnlistedRequests& unlisted);

// Reads from every substructure's modal file (the master file's substructure
// list just read) the displacement mode shapes of the requested nodes into
// post_node_shapes and the internal-force mode shapes of the requested
// elements into post_element_shapes, both sized and zero, at the bridge's
// modes that the substructure's modes stand for. Prints one progress line
// per mode and table of every file. A fault of a file stops the run with the
// line that read_response_requests gives it at start-up.
void read_requested_mode_shapes(RunContext& ctx);

}  // namespace tb
