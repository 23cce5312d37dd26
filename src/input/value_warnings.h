// Warnings for values that read and that a run can take, but that no
// railway, vehicle, wind or bridge has: a value typed in another unit (a
// cant in degrees, an air density in g/m3) or another quantity (a radius for
// a curvature). The run goes on with the value as it stands, after one line
// that names the file, the record and the value and says what it probably is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/read_errors.h"
#include "model/run_context.h"

namespace tb {

// " Warning: <file> (<record>): <value>, <beyond>: <probably>; the run goes
// on with it." `value` names the value with its unit ("air density 1225
// kg/m3"), `beyond` the range that it leaves ("outside the 0.5 to 2 kg/m3 of
// air"), `probably` what it most likely is ("probably g/m3 (1.225 kg/m3)").
void warn_of_implausible_value(RunContext& ctx, std::string_view label, std::int32_t unit, const RecordName& record,
                               std::string_view value, std::string_view beyond, std::string_view probably);

// " (and N more <what>s alike)" when a file holds N more values of one kind
// beyond the first that a warning names; "" when it holds none. `what` is
// singular ("control point").
std::string more_alike_text(std::int32_t more, std::string_view what);

}  // namespace tb
