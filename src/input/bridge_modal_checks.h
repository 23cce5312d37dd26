// The checks of what the readers of the bridge modal master file and of the
// substructures' modal files read, against themselves and against physics.
// The readers read and refuse what they cannot read; these judge the values
// that they read: the frequency records, the nodes that every mode lists,
// the nodes that the run uses, the modes of the substructures together, the
// damping that the modes get, the modes that nothing holds and the
// spring-damper elements that never stretch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "input/checks.h"
#include "model/run_context.h"

namespace tb {

// The values that a modal file's frequency table writes besides the mode
// number and the frequency in Hz, as the title line of the table (the line
// holding "(cycle/sec)") names them: the circular frequency in rad/s before
// the frequency ("rad/s" or "circular" in the title), and the period in s
// after it ("period").
struct FrequencyColumns {
  bool circular = false;
  bool period = false;
};
FrequencyColumns frequency_columns(std::string_view title);

// Refuses the frequency record on `line` (its text as written), whose mode
// number q, second value and frequency were read as such, when the values
// that the title names disagree beyond the rounding of the digits written:
// the circular frequency with 2 pi f, the period (where the line writes one
// as a number) with 1/f. A line whose first three values are not those that
// were read (a record over several lines) is not judged.
void check_frequency_record(const CheckedFile& file, const RecordName& record, std::size_t line,
                            std::string_view text, FrequencyColumns columns, std::int32_t q, float second,
                            float frequency);

// The node numbers that each mode of a modal file's displacement mode shapes
// lists, noted record by record, for the check that every mode lists the
// same nodes: a node that a mode lacks keeps 0 in it, a silent change of the
// mode's shape.
class ModeNodeLists {
 public:
  explicit ModeNodeLists(std::int32_t modes);
  void note(std::int32_t mode, std::int32_t node);
  // Refuses the first mode whose node list differs from the others', naming
  // the mode and the node: the mode that lacks a node that most modes list,
  // or the mode that lists a node that most modes lack.
  void check(const CheckedFile& file, std::string_view table) const;

 private:
  std::vector<std::vector<std::int32_t>> nodes_;  // index: mode - 1
};

// The nodes whose mode shapes the run uses, against the nodes that the modal
// files (`files`, as opened, those that gave modes) hold a mode-shape record
// of (`held`, by node position; `position`: node number to position). An
// interface node that none holds stops the run; a node I or J of a
// spring-damper element or an output point's node that none holds gives one
// warning line.
void check_nodes_in_modal_files(RunContext& ctx, const std::unordered_map<std::int32_t, std::int32_t>& position,
                                const std::vector<char>& held, const std::vector<std::string>& files);

// One warning line when the excluded ranges take every mode that the
// substructures give.
void warn_if_every_mode_excluded(RunContext& ctx);

// Refuses a mode of one substructure that is a mode of another again: equal
// frequencies and parallel shapes (a modal file given twice under two
// names). Distinct modes that share nodes are the parts of one structure
// and add as they should.
void check_modes_given_once(RunContext& ctx);

// The damping ratios that the modes of each substructure get: below 0
// refused, 1 or more one warning line per substructure. Made after the
// excluded ranges are applied.
void check_damping_ratios(RunContext& ctx);

// Against the bridge's spring-damper elements and their laws, once the
// spring files are read and the element nodes are mapped to positions:
// refuses a rigid-body mode (at most kRigidBodyFrequency) in which an
// interface node moves and that no element holds, an element holding a mode
// only when the components that its spring acts on see its nodes move apart
// in it; warns of the elements whose spring never stretches in any mode
// while neither node is tied to the ground. `axes` holds each element's own
// axes (index e - 1) when the bridge's elements go through the element
// frame, and is empty when their springs act along the global components.
void check_bridge_springs_against_modes(RunContext& ctx, const std::vector<ElementAxes>& axes);

}  // namespace tb
