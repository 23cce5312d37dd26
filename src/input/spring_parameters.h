// Reader of the spring-damper parameter files
// "NonlinearSpringParameters_Vehicletypes.dat" and
// "NonlinearSpringParameters_Bridge.dat".
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/run_context.h"
#include "platform/format.h"

namespace tb {

// A bridge file given with the vertical axis as z: its DOFs 2 and 3, and 5
// and 6, change places (the same table turns them back).
inline constexpr std::int32_t swapped_spring_dof[7] = {0, 1, 3, 2, 4, 6, 5};

// The force laws' own checks of a law record, made as soon as the record is
// read: whether its code names a law of the program, and whether the law can
// use its parameters p[1..10] (p[1] the code) at the time step.
struct SpringLawChecks {
  bool (*known_law)(float code);
  bool (*usable_parameters)(const std::array<float, 11>& p, float time_step);
};

// What the reading leaves for the checks of the models' spring ids against
// the two files, besides the table.
struct SpringFilesRead {
  bool vehicle_file_open = false;  // the file was there to be read
  bool bridge_file_open = false;
  std::vector<char> vehicle_ids_given;  // (0..NV) 1 for each id that a block of the vehicle file gives
  std::vector<char> bridge_ids_given;   // (0..NB) the same for the bridge file
};

// Reads both headers and the id blocks of both files (unit_vehicle_springs,
// unit_bridge_springs) into SpringParameterTable: vehicle id v into row v,
// bridge id b into row NV + b, NV being the vehicle file's id count
// (vehicle_spring_id_count). A file that is not there, or is empty, gives no
// laws, and the vehicle file's NV is then the vehicle type library's largest
// spring count. Each law record is checked as it is read, against its value
// count and by `laws`. Closes both units. Bad input stops with the label
// "\NonlinearSpringParameters.dat".
SpringFilesRead read_spring_parameter_files(RunContext& ctx, const SpringLawChecks& laws);

// Prints the message (if any), then the data-error line of the spring files
// and the line that names the file of `unit` (one of the two), the record and
// the value, and stops: the stop of the reader and of the checks of the
// models' springs against the files.
[[noreturn]] void reject_spring_record(RunContext& ctx, std::int32_t unit, const std::string& record,
                                       const std::string& problem, std::initializer_list<FmtArg> message = {});

}  // namespace tb
