// The reader of a substructure's modal result file, the one that knows its
// layout, for the start-up (the frequencies and the displacement mode shapes
// of every bridge node) and for the response recovery (the displacement mode
// shapes of the requested nodes, the internal-force mode shapes of the
// requested elements).
//
// A modal file holds, in this order: the frequency table after a line
// holding "(cycle/sec)" (mode number, a value that is not kept, the
// frequency in Hz); the displacement mode shapes after the title line that
// holds "(N,m)" and the column header, which holds it too: records (node,
// mode, six components) grouped by mode; and, where the file gives internal
// forces, after a line holding "Stress", records (element, mode, one value
// per force component) grouped by mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/run_context.h"

namespace tb {

// The first line that a marker search passed over which holds the marker in
// another letter case ("post" for "Post", "STRESS" for "Stress").
struct CaseVariant {
  std::size_t line = 0;  // 1-based; 0: none
  std::string text;      // the marker as written there
};

// Reads lines of the text file on `unit` into `line` until it holds
// `marker`, matched with its letter case, or a read fails; the line already
// in `line` counts, and `status` is that of its read (the search reads no
// line when it is not ok) and ends as that of the last read. `lower` is the
// marker in lower case. Returns the first line passed over that holds the
// marker in another letter case, the likely slip when no line holds it.
CaseVariant search_marker_noting_case(UnitTable& units, std::int32_t unit, std::string& line,
                                      std::string_view marker, std::string_view lower, std::int32_t& status);

// A mode table of a modal file, as a caller reads it.
struct ModeTable {
  std::string_view record;      // names the table in messages: "displacement mode shapes"
  std::size_t header_line = 0;  // the line after which its records begin
  // The console line as each mode is complete, (1X,A12,I5,A16,I5,A18): the
  // pass ("preprocessing no."), the mode, the table ("displacement modes
  // from") and the substructure; no line when `pass` is empty.
  std::string_view pass = {};
  std::string_view table = {};
  std::string_view numbered = "node";  // what a record's number names: "node", "element"
  // Whether the records after the substructure's last mode, up to the end of
  // the table, are read for their order too (the start-up passes; the
  // recovery reads files that the start-up has checked).
  bool order_to_table_end = true;
};

// Receives a record of mode j of a mode table: its node or element number,
// j (the substructure's own mode number) and the values the record holds.
using ModeRecordStore = std::function<void(std::int32_t number, std::int32_t mode, std::span<const float> values)>;

// Called with the line of a record's first value when the record's values do
// not all stand on that line.
using ShortRecordCheck = std::function<void(std::size_t line)>;

// Substructure i's modal file, open on its unit from construction to close().
class ModalFile {
 public:
  // Opens the file: its directory line and its file line from the master
  // file joined with a backslash, as they stand (not under the input
  // directory), the backslash being this platform's directory separator. A
  // file that cannot be opened stops the run with the data-error line of
  // label(), whether or not anything is read from it.
  ModalFile(RunContext& ctx, std::int32_t unit, std::int32_t i);
  ModalFile(const ModalFile&) = delete;
  ModalFile& operator=(const ModalFile&) = delete;

  // Names the file in messages: "In Modal_Substructure_Bridge.dat:" and the
  // directory and file lines joined with a backslash, at most 256 characters.
  const std::string& label() const { return label_; }
  // The substructure's modes, the master file's count.
  std::int32_t mode_count() const { return mode_count_; }

  // The frequency table: the frequency of the substructure's mode q goes to
  // frequency(first_mode + q). A file without the "(cycle/sec)" line, a
  // record that is missing or holds a value that is not a number, a mode
  // number outside 1 to mode_count() and a frequency below 0 stop the run;
  // a table that ends before mode_count() modes stops with a line naming
  // what it holds and the master file's count. Each record is judged against
  // itself where the table's title names its circular frequency or period
  // (check_frequency_record).
  void read_frequencies(Array1<float>& frequency, std::int32_t first_mode);

  // Passes the lines that begin the displacement mode shapes, searching on
  // from the line the last search stopped at (which counts): up to the first
  // line holding "(N,m)", the line after it, and up to the next line holding
  // "(N,m)", which may be that line itself. A file that ends before them
  // stops the run, saying which of the two lines is missing. Returns the line
  // after which the records begin.
  std::size_t pass_displacement_headers();

  // Steps back three records and searches from there, with a search of its
  // own, for the line holding "Stress" that begins the internal-force mode
  // shapes. Returns the line after which their records begin, or nothing
  // when no line holds it; a file whose only such line holds the word in
  // another letter case stops the run (the requested elements' forces would
  // be lost).
  std::optional<std::size_t> find_internal_force_header();

  // Reads the records of a mode table into `values` (their count is the
  // values a record holds after its number and mode): a record of mode j,
  // j = 1 to mode_count() in turn, goes to store; a record that cannot be
  // read, or of another mode, completes mode j and is read again for mode
  // j + 1. A record that begins as one (a number and a mode) but holds a
  // value that is not a number stops the run; a table that ends before mode
  // mode_count() stops with a line naming the modes it holds and the master
  // file's count. The records must come mode by mode: a record of one of
  // the substructure's modes after a record of a later mode (a table written
  // node by node, or modes out of order), up to the table's end with
  // order_to_table_end, stops the run naming it, the records after it being
  // lost to their mode. With short_record, a record whose values do not all stand
  // on the line of its first value calls it with that line: so does one
  // whose read runs on past its line to the end of the file or to a line
  // that is not numbers.
  void read_mode_table(const ModeTable& table, std::span<float> values, const ModeRecordStore& store,
                       const ShortRecordCheck& short_record = {});

  void close();

 private:
  // The order of a mode table's records, every record of mode 1, then every
  // record of mode 2, and so on: the latest mode of a record so far and the
  // line of its last record.
  struct ModeOrder {
    std::int32_t latest = 0;
    std::size_t latest_line = 0;
  };
  // Refuses a record (its number and mode, the line of its first value) of
  // one of the substructure's modes that comes after a record of a later
  // mode; notes the latest mode so far in `order`.
  void check_mode_order(const ModeTable& table, ModeOrder& order, std::int32_t number, std::int32_t mode,
                        std::size_t line);

  RunContext& ctx_;
  std::int32_t unit_;
  std::int32_t index_;       // substructure i
  std::int32_t mode_count_;  // modes taken from the file
  std::string label_;
  std::string line_;                     // the line buffer of the searches
  std::int32_t status_ = io_status::ok;  // of the opening, then of the last line read by the searches
};

}  // namespace tb
