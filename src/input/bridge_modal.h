// The bridge modal model: the master file "Modal_Substructure_Bridge.dat",
// the substructures' modal result files, the preparation of the modal data
// and the maps of the bridge node sets from node numbers to node positions.
#pragma once

#include <cstdint>
#include <string>

#include "model/run_context.h"

namespace tb {

// Closes and reopens unit_bridge_master, reads the master file from its top
// through the substructure list into BridgeModalModel and leaves the unit
// open at the record after the last substructure's damping values. Every
// array of the model is created when missing (or when the counts just read no
// longer fit it) and set to zero on every call, so a later call gives the
// file's raw contents again. A missing file, a record that the file ends
// before or that holds a value which is not a number, an excluded-range count
// above the table, a negative substructure count or mode count, numbers left
// on the last line of a counted record (the header with its excluded ranges,
// the node table, the interface nodes, the spring-damper elements, the output
// points, a substructure's mode count and damping values), an excluded range
// that is reversed or reaches outside modes 1 to bridge_mode_count, or one
// modal file named by two substructures stops the run with the data-error
// line for "\Modal_Substructure_Bridge.dat" and a line naming the file, the
// record and the value; an output direction code outside 1 to 6 with the
// data-error line for "\Modal_Substructure_Bridge.dat:BridgeNodeOutput", a
// spring-damper element from a node to itself with the one for
// "\Modal_Substructure_Bridge.dat:BridgeNonlinearSpringNode"; the
// substructures giving more modes than bridge_mode_count with its own
// message.
void read_bridge_modal_master(RunContext& ctx);

// Reads the master file, then every substructure's modal file on
// unit_modal_file: the frequencies and the displacement mode shapes, stacked
// substructure after substructure into the bridge's modes. Prints one
// progress line per mode of every file. A modal file that is not there, a
// frequency record that is missing or holds a value that is not a number or
// a mode number given before, a mode-shape record that begins as one but
// holds such a value, and a shape record of one of the substructure's modes
// after a record of a later mode (records written node by node) stop the run
// with the data-error line of the file; a frequency table or a shape table
// that ends before the substructure's mode count with a line that names both
// counts. The checks of bridge_modal_checks.h judge what is read: a
// frequency record whose values disagree and a mode whose node list differs
// from the others' stop the run; an interface node that no modal file holds
// a mode-shape record of stops the run; a spring-damper element's node I or
// J or an output point's node that none holds gives one warning line.
void read_bridge_modal_files(RunContext& ctx);

// Reads the master and modal files, converts z-upward input axes
// (bridge_vertical_is_z 1), closes unit_bridge_master, derives the damping
// ratio of every mode from its substructure's damping definition and zeroes
// the shapes of the excluded modes. A Rayleigh pair whose two frequencies
// are too close for single precision (the constants come out infinite or
// NaN), a damping ratio below 0 and a mode of one substructure that is a
// mode of another again stop with the master file's data-error line. Prints
// one warning line when the excluded ranges take every mode that the
// substructures give, one per substructure whose modes get damping ratios of
// 1 or more, and one console line with the number of modes that have no
// frequency (0 Hz or below), when there are any. The rigid-body modes are
// judged against the spring-damper elements once the spring files are read
// (check_bridge_springs_against_modes).
void prepare_bridge_modal_data(RunContext& ctx);

// Replace the node numbers of the interface nodes, of the output points and
// of the spring elements' nodes I, J and K (K only when above 0) by their
// positions in node_numbers; an unknown number stops the run with the
// node-number line. Each runs once per run: a second call would look the
// positions up as node numbers.
void map_bridge_interface_nodes(RunContext& ctx);
void map_bridge_output_nodes(RunContext& ctx);
void map_bridge_spring_nodes(RunContext& ctx);

}  // namespace tb
