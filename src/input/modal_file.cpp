#include "input/modal_file.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "input/bridge_modal_checks.h"
#include "input/input_paths.h"
#include "input/read_errors.h"
#include "model/file_names.h"
#include "platform/list_read.h"
#include "platform/texts.h"

namespace tb {

namespace {

constexpr std::size_t kModalLineWidth = 128;
constexpr std::size_t kLabelWidth = 256;

bool contains(const std::string& line, std::string_view marker) { return line.find(marker) != std::string::npos; }

// "line 6", "lines 6 to 16".
std::string line_span(std::size_t first, std::size_t last) {
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// The position of `lower` in any letter case within line, or npos.
std::size_t find_any_case(std::string_view line, std::string_view lower) {
  const auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
  const auto it = std::search(line.begin(), line.end(), lower.begin(), lower.end(), same);
  return it == line.end() ? std::string_view::npos : static_cast<std::size_t>(it - line.begin());
}

// The line of the last line read from `unit`.
std::size_t current_line(const UnitTable& units, std::int32_t unit) {
  const TextUnit* text = units.text(unit);
  return text ? std::min(text->position, text->records.size()) : 0;
}

// Names substructure i's modal file in a message: its name is its directory
// line and its file line joined, taken from the working directory.
std::string modal_file_record(std::int32_t i) {
  return "the modal file of substructure " + std::to_string(i) + ", named from the working directory";
}

// Where a mode table of a modal file stands as its records are read: the
// mode and the line of the last record read.
struct ShapeTableEnd {
  std::size_t last_line = 0;  // the header's line until a record is read
  std::int32_t last_mode = 0;
  void record(std::int32_t mode, std::size_t line) {
    last_mode = mode;
    last_line = line;
  }
  // "<table> end after mode 10 (line 700)", or "<table> after line 19 hold
  // no record".
  std::string holds(std::string_view table) const {
    if (last_mode == 0) return std::string(table) + " after line " + std::to_string(last_line) + " hold no record";
    return std::string(table) + " end after mode " + std::to_string(last_mode) + " (line " +
           std::to_string(last_line) + ")";
  }
};

// The stop for a read of a record of a mode table of substructure i's modal
// file (label, open on `unit`) that failed with `status` while more modes
// are to come. A read that took some of the record's values (a record cut
// short, a value that is no number) stops with the read's own message for
// `record`. One that took none found the end of the table before the modes
// that the master file gives the substructure: the line names what the
// table holds (`holds`, its count and its lines) and the master file's mode
// count and its line.
[[noreturn]] void stop_at_mode_table_end(RunContext& ctx, std::string_view label, std::int32_t unit,
                                         std::int32_t i, std::int32_t status, const std::string& record,
                                         const std::string& holds) {
  const TextUnit* text = ctx.units.text(unit);
  if (!text || text->failed_item > 0) check_read_status(ctx, status, label, unit, record);
  const BridgeModalModel& b = ctx.bridge;
  const std::int32_t master = ctx.control.unit_bridge_master;
  std::string count = unit_file_name(ctx, master, bridge_master_file);
  if (i <= static_cast<std::int32_t>(b.substructure_mode_count_lines.size()) && b.substructure_mode_count_lines(i) > 0)
    count += " line " + std::to_string(b.substructure_mode_count_lines(i));
  const std::int32_t modes = b.substructure_mode_counts(i);
  stop_with_data_error(ctx, label, unit, {},
                       holds + ", but " + count + " gives substructure " + std::to_string(i) + " " +
                           std::to_string(modes) + (modes == 1 ? " mode" : " modes"));
}

// What a read of the list reader leaves in a text unit besides the records,
// kept across reads that must leave no trace (a look ahead).
struct ReadState {
  std::size_t position = 0, bad_value_line = 0, failed_item = 0;
  std::size_t last_value_line = 0, last_value_end = 0, last_repeat_left = 0, first_value_line = 0;
  bool last_read_took_no_value = false;
  std::string bad_value_text, bad_value_problem;

  explicit ReadState(const TextUnit& t)
      : position(t.position), bad_value_line(t.bad_value_line), failed_item(t.failed_item),
        last_value_line(t.last_value_line), last_value_end(t.last_value_end), last_repeat_left(t.last_repeat_left),
        first_value_line(t.first_value_line), last_read_took_no_value(t.last_read_took_no_value),
        bad_value_text(t.bad_value_text), bad_value_problem(t.bad_value_problem) {}
  void restore(TextUnit& t) const {
    t.first_value_line = first_value_line;
    t.position = position;
    t.bad_value_line = bad_value_line;
    t.failed_item = failed_item;
    t.last_value_line = last_value_line;
    t.last_value_end = last_value_end;
    t.last_repeat_left = last_repeat_left;
    t.last_read_took_no_value = last_read_took_no_value;
    t.bad_value_text = bad_value_text;
    t.bad_value_problem = bad_value_problem;
  }
};

}  // namespace

CaseVariant search_marker_noting_case(UnitTable& units, std::int32_t unit, std::string& line,
                                      std::string_view marker, std::string_view lower, std::int32_t& status) {
  const TextUnit* text = units.text(unit);
  CaseVariant variant;
  for (;;) {
    if (status != io_status::ok || line.find(marker) != std::string::npos) return variant;
    const std::size_t at = find_any_case(line, lower);
    if (variant.line == 0 && at != std::string::npos && text) {
      variant.line = text->position;
      variant.text = line.substr(at, lower.size());
    }
    status = read_text_record(units, unit, line, kModalLineWidth);
  }
}

ModalFile::ModalFile(RunContext& ctx, std::int32_t unit, std::int32_t i)
    : ctx_(ctx), unit_(unit), index_(i), mode_count_(ctx.bridge.substructure_mode_counts(i)) {
  const BridgeModalModel& b = ctx.bridge;
  std::string name = std::string(trim_trailing_blanks(b.substructure_dirs(i))) + "\\" +
                     std::string(trim_trailing_blanks(b.substructure_files(i)));
  label_ = std::string(bridge_modal_file_label) + name;
  if (label_.size() > kLabelWidth) label_.resize(kLabelWidth);
  std::replace(name.begin(), name.end(), '\\', '/');
  status_ = ctx.units.open(unit, name, OpenMode::old, UnitForm::text);
  check_read_status(ctx, status_, label_, unit, modal_file_record(i));
}

void ModalFile::read_frequencies(Array1<float>& frequency, std::int32_t first_mode) {
  while (!contains(line_, "(cycle/sec)") && status_ == io_status::ok)
    status_ = read_text_record(ctx_.units, unit_, line_, kModalLineWidth);
  check_search_status(ctx_, status_, label_, unit_, "a line holding \"(cycle/sec)\" before the frequency table");
  const std::size_t title_line = current_line(ctx_.units, unit_);
  // The title names the values that a record writes besides the frequency.
  const FrequencyColumns columns = frequency_columns(line_);
  const TextUnit* text = ctx_.units.text(unit_);
  std::size_t first_line = 0, table_end = 0;
  std::int32_t q = 0;
  // The line of the record of each of the file's modes read so far.
  std::vector<std::size_t> given(static_cast<std::size_t>(std::max(mode_count_, 0)) + 1, 0);
  for (std::int32_t r = 1; r <= mode_count_; ++r) {
    float second = 0.0f, value = 0.0f;
    const std::string record = "frequency table, record " + std::to_string(r) + " of " + std::to_string(mode_count_);
    const std::int32_t st = read_list(ctx_.units, unit_, {q, second, value});
    if (st != io_status::ok) {
      // The table ends before the modes that the master file gives.
      const std::string holds =
          r == 1 ? "the frequency table after line " + std::to_string(title_line) + " holds no mode"
                 : "the frequency table holds " + std::to_string(r - 1) + (r == 2 ? " mode" : " modes") + " (" +
                       line_span(first_line, table_end) + ")";
      stop_at_mode_table_end(ctx_, label_, unit_, index_, st, record, holds);
    }
    table_end = last_read_line(ctx_.units, unit_);
    if (r == 1) first_line = table_end;
    // A record that would store a value outside this file's modes.
    if (q < 1 || q > mode_count_)
      stop_with_bad_value(ctx_, label_, unit_, record,
                          "mode number " + std::to_string(q) + ", must be 1 to " + std::to_string(mode_count_));
    // The table's first mode_count() records give the frequencies of modes
    // 1 to mode_count(), each once: a mode given twice leaves another without
    // a frequency (a rigid-body mode, in effect).
    if (given[static_cast<std::size_t>(q)] > 0)
      stop_with_bad_value(ctx_, label_, unit_, record,
                          "mode number " + std::to_string(q) + ", given on line " +
                              std::to_string(given[static_cast<std::size_t>(q)]) + " too: the first " +
                              std::to_string(mode_count_) + " records must give each of modes 1 to " +
                              std::to_string(mode_count_) + " once");
    given[static_cast<std::size_t>(q)] = table_end;
    // The modal stiffness is (2 pi f)^2 and the modal damping 2 xi (2 pi f):
    // a frequency below 0 would turn the damping's sign.
    if (value < 0.0f)
      stop_with_bad_value(ctx_, label_, unit_, record,
                          "frequency " + value_text(value) + " Hz of mode " + std::to_string(q) +
                              ", must be 0 or more (0: a rigid-body mode)");
    if (text && table_end >= 1 && table_end <= text->records.size())
      check_frequency_record(CheckedFile(ctx_, label_, unit_), record, table_end, text->records[table_end - 1], columns,
                             q, second, value);
    frequency(first_mode + q) = value;
  }
}

std::size_t ModalFile::pass_displacement_headers() {
  const TextUnit* text = ctx_.units.text(unit_);
  const auto at = [&] { return current_line(ctx_.units, unit_); };
  const auto search = [&] {
    while (!contains(line_, "(N,m)") && status_ == io_status::ok)
      status_ = read_text_record(ctx_.units, unit_, line_, kModalLineWidth);
  };
  const std::size_t start = at();
  search();
  const bool title = status_ == io_status::ok;
  const std::size_t title_line = at();
  status_ = read_text_record(ctx_.units, unit_, line_, kModalLineWidth);
  search();
  if (status_ == io_status::end_of_file && text) {
    constexpr std::string_view need =
        ": the title of the displacement mode shapes and the column header before their records must each hold it";
    if (!title)
      stop_with_data_error(ctx_, label_, unit_, {},
                           (start == 0 ? std::string("no line") : "no line after line " + std::to_string(start)) +
                               " holds \"(N,m)\"" + std::string(need));
    // The one line that holds it: the title when a line of text stands
    // between it and the first record, the column header when the records
    // follow it at once.
    std::size_t first_record = title_line + 1;
    while (first_record <= text->records.size() && leading_value_count(ctx_.units, unit_, first_record) < 2)
      ++first_record;
    const std::string found = "line " + std::to_string(title_line) + " holds \"(N,m)\"";
    if (first_record == title_line + 1)
      stop_with_data_error(ctx_, label_, unit_, {},
                           found + " and the mode-shape records follow it, but no line before it does" +
                               std::string(need));
    if (first_record <= text->records.size())
      stop_with_data_error(ctx_, label_, unit_, {},
                           found + ", but line " + std::to_string(first_record - 1) +
                               ", the last before the mode-shape records, does not" + std::string(need));
    stop_with_data_error(ctx_, label_, unit_, {}, found + ", but no line after it does" + std::string(need));
  }
  check_search_status(ctx_, status_, label_, unit_, "the lines holding \"(N,m)\" before the displacement mode shapes");
  return at();
}

std::optional<std::size_t> ModalFile::find_internal_force_header() {
  for (int back = 0; back < 3; ++back) ctx_.units.backspace(unit_);
  line_.clear();
  std::int32_t found = io_status::ok;
  const CaseVariant variant = search_marker_noting_case(ctx_.units, unit_, line_, "Stress", "stress", found);
  // A file without the "Stress" line gives no internal forces; one that
  // holds the word in another letter case is a slip that would lose them.
  if (found != io_status::ok && variant.line > 0)
    stop_with_data_error(ctx_, label_, unit_, {},
                         "no line holds \"Stress\", which begins the internal-force mode shapes of the "
                         "requested elements; line " +
                             std::to_string(variant.line) + " holds \"" + variant.text +
                             "\", but \"Stress\" is matched with its letter case");
  if (found != io_status::ok) return std::nullopt;
  return current_line(ctx_.units, unit_);
}

void ModalFile::check_mode_order(const ModeTable& table, ModeOrder& order, std::int32_t number, std::int32_t mode,
                                 std::size_t line) {
  if (mode < 1) return;
  if (mode <= mode_count_ && mode < order.latest)
    stop_with_data_error(ctx_, label_, unit_, table.record,
                         "line " + std::to_string(line) + " holds a record of mode " + std::to_string(mode) + " (" +
                             std::string(table.numbered) + " " + std::to_string(number) + ") after one of mode " +
                             std::to_string(order.latest) + " (line " + std::to_string(order.latest_line) +
                             "): the records must come mode by mode, every record of mode 1, then every record of "
                             "mode 2, and so on");
  if (mode >= order.latest) order = {mode, line};
}

void ModalFile::read_mode_table(const ModeTable& table, std::span<float> values, const ModeRecordStore& store,
                                const ShortRecordCheck& short_record) {
  TextUnit* text = ctx_.units.text(unit_);
  ShapeTableEnd end{table.header_line};
  ModeOrder order;
  std::int32_t j = 1;
  while (j <= mode_count_) {
    std::int32_t number = 0;
    std::int32_t mode = 0;
    // The line of the record's first value (the read passes over blank lines).
    std::size_t line = text ? text->position : 0;
    if (short_record)
      while (text && line < text->records.size() && text->records[line].find_first_not_of(" \t") == std::string::npos)
        ++line;
    ++line;
    const std::int32_t st = read_list(ctx_.units, unit_, {number, mode, ReadTarget::reals(values.data(), values.size())});
    if (short_record && text) {
      const bool past_its_line =
          st == io_status::ok ? text->position > line
          : st == io_status::end_of_file ? line <= text->records.size()
          : st == io_status::bad_value && text->bad_value_line > line;
      if (past_its_line && (st == io_status::ok || leading_value_count(ctx_.units, unit_, line) >= 2))
        short_record(line);
    }
    if (st == io_status::ok) {
      end.record(mode, last_read_line(ctx_.units, unit_));
      check_mode_order(table, order, number, mode, last_read_line(ctx_.units, unit_));
    }
    if (st == io_status::ok && mode == j) {
      store(number, j, values);
      continue;
    }
    // A record that begins as one of the table but holds a value that is
    // not a number is a data error, not the end of the table.
    if (st == io_status::bad_value && failed_in_data_record(ctx_.units, unit_, 2))
      check_read_status(ctx_, st, label_, unit_, table.record);
    if (!table.pass.empty())
      ctx_.console.formatted("(1X,A12,I5,A16,I5,A18)", {table.pass, j, table.table, index_, text::files_read_ok});
    ++j;
    ctx_.units.backspace(unit_);
    if (st != io_status::ok && j <= mode_count_)
      stop_at_mode_table_end(ctx_, label_, unit_, index_, st, std::string(table.record) + ", mode " + std::to_string(j),
                             end.holds("the " + std::string(table.record)));
  }

  // The records after the last mode taken are not stored, but a record of a
  // mode taken among them would be lost: they are read for their order, up
  // to the first line that is not a record, and the file is left where the
  // table's reading left it.
  if (!table.order_to_table_end || !text || mode_count_ < 1) return;
  const ReadState after_table(*text);
  for (;;) {
    std::int32_t number = 0, mode = 0;
    const std::int32_t st =
        read_list(ctx_.units, unit_, {number, mode, ReadTarget::reals(values.data(), values.size())});
    if (st != io_status::ok) break;
    check_mode_order(table, order, number, mode, last_read_line(ctx_.units, unit_));
  }
  after_table.restore(*text);
}

void ModalFile::close() { ctx_.units.close(unit_); }

}  // namespace tb
