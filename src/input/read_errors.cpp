#include "input/read_errors.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "input/input_paths.h"
#include "platform/list_read.h"
#include "platform/stop.h"
#include "platform/texts.h"

namespace tb {

namespace {

// The lines of a stop for bad input: its first line (the data-error or
// node-number line of label, or a message of its own), then the line that
// says what to fix, which every stop has; then the pause and the end of the
// run with exit status 1.
[[noreturn]] void report_and_stop(RunContext& ctx, std::string_view first_line, std::string_view detail) {
  ctx.console.list_line({first_line});
  ctx.console.list_line({detail});
  ctx.console.pause();
  stop_run(exit_error);
}

// A name for the console: a control character (a name taken from a damaged
// line of a file) as \xHH; "/" for "\" where `slashes`.
std::string shown_name(std::string_view name, bool slashes) {
  std::string shown;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (slashes && c == '\\')
      shown += '/';
    else if (u < 0x20 || u == 0x7F)
      shown += printable_text(std::string_view(&c, 1), 4);
    else
      shown += c;
  }
  return shown;
}

// " 错误:", the label without its trailing blanks and the message text.
std::string label_line(std::string_view label, std::string_view message) {
  return std::string(text::error_prefix) + shown_name(trim_trailing_blanks(label), false) + std::string(message);
}

// "<file> line L (record)" with the parts that are known.
std::string where(std::string_view file, std::size_t line, const std::string& record) {
  std::string w(file);
  if (line > 0) w += " line " + std::to_string(line);
  if (!record.empty()) w += " (" + record + ")";
  return w;
}

// "line 5", "lines 23 to 26".
std::string line_span(std::size_t first, std::size_t last) {
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

bool all_blank(const std::vector<std::string>& records) {
  for (const std::string& r : records)
    if (r.find_first_not_of(" \t") != std::string::npos) return false;
  return true;
}

// What went wrong with the last opening or read of `unit`, which returned
// `status`.
std::string describe_failure(const RunContext& ctx, std::int32_t status, std::string_view label, std::int32_t unit,
                             const RecordName& record) {
  const std::string file = unit_file_name(ctx, unit, label);
  const UnitTable::OpenAttempt* opened = ctx.units.last_open(unit);
  // A file that could not be opened: the record is named only when the
  // status is the opening's own (a read of the unopened unit names the file
  // alone).
  if (!ctx.units.is_open(unit) && opened && opened->status != io_status::ok)
    return where(file, 0, status == io_status::not_connected ? std::string{} : record.text()) +
           (opened->status == io_status::file_not_found   ? ": file not found"
            : opened->status == io_status::not_plain_text ? ": " + opened->reason
            : opened->reason.empty()                       ? ": cannot be opened"
                                                           : ": cannot be opened: " + opened->reason);
  const TextUnit* t = ctx.units.text(unit);
  const bool read_failed = t && (status == io_status::bad_value || status == io_status::end_of_file);
  const std::int64_t failed_item = read_failed ? static_cast<std::int64_t>(t->failed_item) : -1;
  const std::string name = record.text(failed_item);
  if (status == io_status::bad_value && t && t->bad_value_line > 0) {
    // A line of text at which a read stopped that began on an earlier line
    // and found too few values there: the values are missing from the
    // record's lines, or its count asks for more, and the line of text is
    // only where the read ran out. A line of text begins with "!", or with
    // a word that begins with a letter and another word after it (a word
    // alone may be a value mistyped).
    const std::size_t line = t->bad_value_line;
    const std::string_view text = line <= t->records.size() ? std::string_view(t->records[line - 1]) : "";
    const std::size_t start = std::min(text.find_first_not_of(" \t,"), text.size());
    const std::size_t end = std::min(text.find_first_of(" \t,", start), text.size());
    const char first = start < text.size() ? text[start] : ' ';
    const bool text_line = first == '!' || (std::isalpha(static_cast<unsigned char>(first)) &&
                                            text.find_first_not_of(" \t,", end) != std::string_view::npos);
    if (text_line && t->failed_item > 0 && t->first_value_line > 0 && t->first_value_line < line) {
      const std::string lines = line_span(t->first_value_line, line - 1);
      return where(file, 0, name) + ": " + lines + (t->first_value_line + 1 == line ? " holds " : " hold ") +
             std::to_string(t->failed_item) + " value" + (t->failed_item == 1 ? "" : "s") +
             " of the record, and the read went on to line " + std::to_string(line) + " for the rest, where \"" +
             t->bad_value_text + "\" is no number: a value missing from " + lines +
             ", or a count higher than the values given";
    }
    return where(file, line, name) + ": bad value \"" + t->bad_value_text + "\", " +
           (t->bad_value_problem.empty() ? "not a number" : t->bad_value_problem);
  }
  if (status == io_status::end_of_file && t) {
    if (all_blank(t->records)) return file + ": the file is empty";
    return where(file, 0, name) + ": the file ends after line " + std::to_string(t->records.size()) +
           (name.empty() ? " before all values are read" : " before this record is complete");
  }
  if (status == io_status::end_of_file) return where(file, 0, name) + ": the file ends before this record";
  if (status == 101) return where(file, 0, name) + ": a node number outside the node list";
  return where(file, 0, name) + ": cannot be read (status " + std::to_string(status) + ")";
}

}  // namespace

std::string RecordName::text(std::int64_t failed_item) const {
  if (!is_counted_) return text_;
  const CountedRecord& c = counted_;
  std::int64_t entry = c.entry;
  if (entry == 0 && failed_item >= 0 && c.values_per_entry > 0)
    entry = std::clamp<std::int64_t>(failed_item / c.values_per_entry + 1, 1, std::max<std::int64_t>(c.count, 1));
  std::string t(c.singular);
  // Appended piece by piece: a literal joined before a temporary string is
  // an insertion at its front, which g++ 12 misjudges as an overlapping copy.
  if (entry > 0) {
    t += ' ';
    t += std::to_string(entry);
    t += " of ";
  } else {
    t += c.count == 0 ? " count " : " 1 to ";
  }
  t += std::to_string(c.count);
  if (!c.part.empty()) t += ", " + std::string(c.part);
  if (c.count_line > 0) t += "; count on line " + std::to_string(c.count_line);
  return t;
}

std::string value_text(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string rounded_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

std::string unit_file_name(const RunContext& ctx, std::int32_t unit, std::string_view label) {
  std::string name;
  if (const UnitTable::OpenAttempt* opened = ctx.units.last_open(unit)) {
    name = opened->name;
  } else {
    // The label's file: without its leading backslash and its section.
    std::string_view l = trim_trailing_blanks(label);
    while (!l.empty() && l.front() == '\\') l.remove_prefix(1);
    name = std::string(l.substr(0, l.find(':')));
  }
  return shown_name(name, true);
}

void check_read_status(RunContext& ctx, std::int32_t status, std::string_view label, std::int32_t unit,
                       const RecordName& record) {
  if (status == 0) return;
  if (status >= 100 && status != 101) return;
  report_and_stop(ctx, label_line(label, status == 101 ? text::node_out_of_range : text::data_error),
                  describe_failure(ctx, status, label, unit, record));
}

void check_search_status(RunContext& ctx, std::int32_t status, std::string_view label, std::int32_t unit,
                         std::string_view line) {
  const TextUnit* t = ctx.units.text(unit);
  if (status == io_status::end_of_file && t)
    report_and_stop(ctx, label_line(label, text::data_error),
                    unit_file_name(ctx, unit, label) + ": the file ends after line " +
                        std::to_string(t->records.size()) + " without " + std::string(line));
  check_read_status(ctx, status, label, unit);
}

void stop_with_data_error(RunContext& ctx, std::string_view label, std::int32_t unit, const RecordName& record,
                          std::string_view problem) {
  report_and_stop(ctx, label_line(label, text::data_error),
                  where(unit_file_name(ctx, unit, label), 0, record.text()) + ": " + std::string(problem));
}

void stop_with_bad_value(RunContext& ctx, std::string_view label, std::int32_t unit, const RecordName& record,
                         std::string_view problem) {
  stop_with_data_error(ctx, label, unit, record, "bad value " + std::string(problem));
}

void stop_with_message(RunContext& ctx, std::string_view message, std::string_view label, std::int32_t unit,
                       const RecordName& record, std::string_view problem) {
  report_and_stop(ctx, message,
                  where(unit_file_name(ctx, unit, label), 0, record.text()) + ": " + std::string(problem));
}

void stop_with_too_few_points(RunContext& ctx, const InterpolatedPoints& points, std::int32_t n, std::int32_t k) {
  stop_with_message(ctx, too_few_interpolation_points, points.label, points.unit, points.record,
                    std::to_string(std::max(n, 0)) + " points, must be " + std::to_string(k) + " or more");
}

void check_count_fits_file(RunContext& ctx, std::string_view label, std::int32_t unit, const RecordName& record,
                           std::string_view count_name, std::int64_t count) {
  if (count <= kCountSlack) return;
  const std::int64_t left = values_left(ctx.units, unit);
  if (count <= left + kCountSlack) return;
  stop_with_bad_value(ctx, label, unit, record,
                      std::string(count_name) + " " + std::to_string(count) + ", more records than the " +
                          std::to_string(left) + " values that the rest of the file holds");
}

namespace {

// A word of `line` before its comment in which a comma joins two numbers
// with no blank between them ("1,0", "4,569873"), with what the reads take
// it for: "\"1,0\" reads as the values 1 and 0". Empty when the line holds
// no such word.
std::string comma_joined_numbers(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    at = end;
    const std::string_view word = line.substr(start, end - start);
    // A comment begins with a letter, "!" or a byte beyond ASCII.
    const auto first = static_cast<unsigned char>(word.front());
    if (std::isalpha(first) || first == '!' || first >= 0x80) break;
    if (word.find(',') == std::string_view::npos) continue;
    std::vector<std::string_view> parts;
    bool numbers = true;
    for (std::size_t from = 0; numbers;) {
      const std::size_t comma = std::min(word.find(',', from), word.size());
      const std::string_view part = word.substr(from, comma - from);
      double v = 0;
      numbers = !part.empty() && parse_real(part, v);
      parts.push_back(part);
      if (comma == word.size()) break;
      from = comma + 1;
    }
    if (!numbers || parts.size() < 2) continue;
    std::string values;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (k > 0) values += k + 1 == parts.size() ? " and " : ", ";
      values += parts[k];
    }
    std::string joined = "\"";
    joined += printable_text(word, 40);
    joined += "\" reads as the values ";
    return joined + values;
  }
  return {};
}

// A line of a record and the numbers it holds.
struct LineValues {
  std::size_t line;
  std::size_t values;
};

// The count of values that most of `lines` hold, the larger of two as
// common; 0 for no line.
std::size_t most_common_count(const std::vector<LineValues>& lines) {
  std::size_t best = 0, best_lines = 0;
  for (const LineValues& a : lines) {
    const auto n = static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const LineValues& b) { return b.values == a.values; }));
    if (n > best_lines || (n == best_lines && a.values > best)) best = a.values, best_lines = n;
  }
  return best;
}

// "line 24 holds 7 values where the record's other lines hold 8": the one
// line of a record's lines (at least two) that holds fewer values than
// their width (more, when `longer`), the last of them judged against
// `last_holds`, the remainder that it holds at that width; "" when no line,
// or more than one, differs so.
std::string odd_line(const std::vector<LineValues>& lines, std::size_t width, std::size_t last_holds, bool longer) {
  if (lines.size() < 2) return {};
  const LineValues* odd = nullptr;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::size_t expected = k + 1 == lines.size() ? std::min(last_holds, width) : width;
    const std::size_t n = lines[k].values;
    if (longer ? n <= width : n >= expected) continue;
    if (odd) return {};
    odd = &lines[k];
  }
  if (!odd) return {};
  return "line " + std::to_string(odd->line) + " holds " + std::to_string(odd->values) +
         " values where the record's other lines hold " + std::to_string(width);
}

// A record that the read took from several lines and that left numbers on
// its last line, `line`: the lines before it (`before`, each with the
// numbers it holds) and the values it took from `line` (`taken`), which
// holds `on_line` numbers. When `line` is the first line of what follows
// the record, into which the read ran on for the values that the record's
// own lines lack (a value or a row missing, or a count higher than the
// values given), what the record's lines hold and where the read ran on;
// "" otherwise. So it is for a table of rows one a line whose lines before
// the last hold whole rows and whose last line is no row of it (a row with
// a few values too many is its last row), and for a record that would fit
// on the lines before its last at their width (the frequencies of a vehicle
// type on four lines of eight, one line a value short).
std::string ran_on_into_the_next_line(const std::vector<LineValues>& before, std::size_t line, std::size_t taken,
                                      std::size_t on_line, const CountedRecord* counted) {
  if (before.empty()) return {};
  std::size_t values_before = 0;
  for (const LineValues& l : before) values_before += l.values;
  const std::size_t values = values_before + taken;
  const std::int64_t row_values = counted && counted->rows_one_a_line ? counted->values_per_entry : 1;
  const auto per_row = static_cast<std::size_t>(std::max<std::int64_t>(row_values, 1));
  // The width of the record's lines: the count that most of them hold.
  const std::size_t width = most_common_count(before);
  const bool ran_on = per_row > 1 ? values_before % per_row == 0 && on_line != per_row &&
                                        !(on_line > per_row && on_line < 2 * per_row)
                                  : width > 0 && (values + width - 1) / width <= before.size();
  if (!ran_on) return {};
  const bool one = before.size() == 1;
  const std::string lines = line_span(before.front().line, before.back().line);
  std::string holds, missing, given;
  if (per_row > 1) {
    const std::string rows = std::string(counted->singular) + "s";
    holds = std::to_string(values_before / per_row) + " of its " + std::to_string(counted->count) + " " + rows;
    missing = "a " + std::string(counted->singular) + " missing from " + lines;
    given = rows;
  } else {
    // The line that holds fewer than the others, the last of the record's
    // lines judged against the remainder that it holds at their width.
    const std::string odd = odd_line(before, width, values - (before.size() - 1) * width, false);
    holds = std::to_string(values_before) + " of its " + std::to_string(values) + " values";
    missing = "a value missing from " + lines + (odd.empty() ? "" : " (" + odd + ")");
    given = "values";
  }
  const std::size_t left = on_line - taken;
  return lines + (one ? " holds " : " hold ") + holds + ", and the read took the rest, " + std::to_string(taken) +
         " value" + (taken == 1 ? "" : "s") + ", from line " + std::to_string(line) + ", the first line after " +
         (one ? "it" : "them") + ", leaving " + std::to_string(left) + " more number" + (left == 1 ? "" : "s") +
         " there that no read takes: " + missing + ", or a count higher than the " + given + " given";
}

}  // namespace

void check_record_ends_its_line(RunContext& ctx, std::string_view label, std::int32_t unit, const RecordName& record,
                                std::string_view layout) {
  const std::size_t left = values_left_on_last_record(ctx.units, unit);
  if (left == 0) return;
  const TextUnit* t = ctx.units.text(unit);
  const CountedRecord* counted = record.counted_record();
  // A title line that a read of no values passed over may hold anything.
  if (t->last_read_took_no_value && !counted) return;
  const std::size_t line = t->last_value_line;
  const std::string numbers = std::to_string(left) + " number" + (left == 1 ? "" : "s");
  if (t->last_read_took_no_value)
    stop_with_data_error(ctx, label, unit, record,
                         "line " + std::to_string(line) + " holds " + numbers +
                             ", though the count 0 asks for none: the line that a record of count 0 takes is passed "
                             "over, so its numbers are values left in place when the count was changed; leave the "
                             "line empty or write a text on it that begins with a letter or \"!\"");
  // A record that the read took from several lines: the lines before its
  // last, each with the numbers it holds.
  std::vector<LineValues> before;
  if (t->first_value_line > 0)
    for (std::size_t l = t->first_value_line; l < line; ++l)
      if (const std::size_t n = leading_value_count(ctx.units, unit, l); n > 0) before.push_back({l, n});
  const std::size_t on_last = leading_value_count(ctx.units, unit, line);
  if (on_last > left) {
    const std::string ran_on = ran_on_into_the_next_line(before, line, on_last - left, on_last, counted);
    if (!ran_on.empty()) stop_with_data_error(ctx, label, unit, record, ran_on);
  }
  // A word in which a comma joins two numbers is the likely cause; in a
  // record over several lines, a line that holds more values than the
  // record's other lines.
  std::vector<LineValues> with_last = before;
  with_last.push_back({line, on_last});
  const std::size_t width = most_common_count(with_last);
  const std::string longer = odd_line(before, width, width, true);
  std::string comma;
  if (line >= 1 && line <= t->records.size()) comma = comma_joined_numbers(t->records[line - 1]);
  // A list read whole is as long as its count asks; an entry read on its
  // own (a track's header, a train's line) as long as its record; a record
  // of a fixed number of values as its layout says.
  std::string after;
  if (!layout.empty())
    after = "the record's values: " + std::string(layout);
  else if (!counted)
    after = comma.empty() ? "the record's values: a value too many, or the line of another record (one that a count "
                            "lowered before it left unread)"
                          : "the record's values";
  else if (counted->entry > 0)
    after = "the last value of this record: a value too many, or values left in place when a count was changed";
  else
    after = "the last value that the count " + std::to_string(counted->count) +
            " asks for: a count lower than the values given, or values left in place when the count was changed";
  if (!longer.empty()) after += " (" + longer + ")";
  if (!comma.empty()) comma = "; " + comma + ": a comma separates values, and the decimal sign is a point";
  stop_with_data_error(ctx, label, unit, record,
                       "line " + std::to_string(line) + " holds " + std::to_string(left) + " more number" +
                           (left == 1 ? "" : "s") + " after " + after + comma +
                           "; a text after the values must begin with a letter or \"!\"");
}

void check_table_rows(RunContext& ctx, std::string_view label, std::int32_t unit, const CountedRecord& rows,
                      std::int32_t status) {
  const TextUnit* t = ctx.units.text(unit);
  const std::int64_t per_row = rows.values_per_entry;
  if (!t || !rows.rows_one_a_line || per_row < 2 || rows.count < 1 || t->first_value_line == 0) return;
  // The lines that the statement took values from, up to where it ended.
  std::size_t end = 0;
  if (status == io_status::ok)
    end = t->last_value_line;
  else if (status == io_status::bad_value)
    end = t->bad_value_line;
  else if (status == io_status::end_of_file)
    end = t->records.size();
  else
    return;
  const std::int64_t total = rows.count * per_row;
  struct Line {
    std::size_t line;
    std::int64_t values;
  };
  std::vector<Line> lines;
  std::int64_t values = 0;
  for (std::size_t line = t->first_value_line; line <= end && values < total; ++line) {
    const auto n = static_cast<std::int64_t>(leading_value_count(ctx.units, unit, line));
    if (n == 0) continue;  // a blank line, or the line of text that ended the read
    lines.push_back({line, n});
    values += n;
  }
  // A table whose lines do not mostly hold one row each is written in
  // another layout, which the free-format rule allows.
  const auto one_row = std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return l.values == per_row; });
  if (lines.empty() || 2 * static_cast<std::size_t>(one_row) < lines.size()) return;

  // Walks the lines, `taken` values before each: every row must begin at
  // the start of a line. A line that begins at a row's start may hold whole
  // rows, or the start of a row that goes on over the next lines, but not
  // whole rows and the start of another (a value too many); a line that
  // begins inside a row must end it or go on with it, not hold the next
  // row's values as well (the row began on a line that holds too few).
  std::int64_t taken = 0;
  const Line* row_begins = nullptr;
  std::int64_t row = 0;  // the row that begins on *row_begins, from 1
  bool shifted = false;
  for (const Line& l : lines) {
    if (taken >= total) break;
    if (taken % per_row == 0) {
      row_begins = &l;
      row = taken / per_row + 1;
      // A row that begins inside this line, among the values the statement takes.
      const std::int64_t whole_rows = l.values / per_row * per_row;
      if (l.values > per_row && l.values % per_row != 0 && taken + whole_rows < total) {
        shifted = true;
        break;
      }
    } else if (l.values > per_row - taken % per_row) {
      shifted = true;
      break;
    }
    taken += l.values;
  }
  // A row that the end of the file, or a line that begins with no number,
  // cuts short.
  if (!shifted && taken % per_row != 0 && taken < total)
    shifted = status == io_status::end_of_file ||
              (status == io_status::bad_value && leading_value_count(ctx.units, unit, end) == 0);
  if (!shifted || !row_begins) return;
  CountedRecord named = rows;
  named.entry = row;
  const std::int64_t n = row_begins->values;
  const std::string_view cause = n < per_row ? "a value missing from it (the reads would take the rest of the row "
                                               "from the next line, shifting every row after it)"
                                             : "a value too many on it (the reads would take it for the next row's "
                                               "first, shifting every row after it)";
  stop_with_data_error(ctx, label, unit, named,
                       "line " + std::to_string(row_begins->line) + " holds " + std::to_string(n) + " value" +
                           (n == 1 ? "" : "s") + " where each " + std::string(rows.singular) + " takes " +
                           std::to_string(per_row) + ", and the rows around it stand one a line: " +
                           std::string(cause));
}

void read_record(RunContext& ctx, std::string_view label, std::int32_t unit, std::span<const ReadTarget> targets,
                 const RecordName& record, std::string_view layout) {
  const std::int32_t status = read_list(ctx.units, unit, targets);
  if (const CountedRecord* rows = record.counted_record()) check_table_rows(ctx, label, unit, *rows, status);
  check_read_status(ctx, status, label, unit, record);
  check_record_ends_its_line(ctx, label, unit, record, layout);
}

void read_record(RunContext& ctx, std::string_view label, std::int32_t unit,
                 std::initializer_list<ReadTarget> targets, const RecordName& record, std::string_view layout) {
  read_record(ctx, label, unit, std::span<const ReadTarget>(targets.begin(), targets.size()), record, layout);
}

bool read_record_unless_at_end(RunContext& ctx, std::string_view label, std::int32_t unit,
                               std::initializer_list<ReadTarget> targets, const RecordName& record,
                               std::string_view layout, NullValues nulls) {
  const std::int32_t status = read_list(ctx.units, unit, targets, nulls);
  if (const CountedRecord* rows = record.counted_record()) check_table_rows(ctx, label, unit, *rows, status);
  if (status == io_status::end_of_file) return false;
  check_read_status(ctx, status, label, unit, record);
  check_record_ends_its_line(ctx, label, unit, record, layout);
  return true;
}

void check_nothing_after_last_record(RunContext& ctx, std::string_view label, std::int32_t unit,
                                     const RecordName& last) {
  const std::size_t line = first_number_line_after_last_read(ctx.units, unit);
  if (line == 0) return;
  stop_with_data_error(ctx, label, unit, last,
                       "line " + std::to_string(line) + " begins with a number after the file's last record, which "
                       "ends on line " + std::to_string(last_read_line(ctx.units, unit)) +
                           ": values that no count asks for (a count lower than the records given, or records "
                           "left in place when a count was changed); lines after the last record must be text");
}

namespace {

std::string size_with_decimals(double bytes, int decimals) {
  char size[64];
  if (bytes >= 1.0e9)
    std::snprintf(size, sizeof size, "%.*f GB", decimals, bytes / 1.0e9);
  else
    std::snprintf(size, sizeof size, "%.*f MB", decimals, bytes / 1.0e6);
  return size;
}

std::string limit_with_decimals(int decimals) {
  const MemoryLimit limit = memory_limit();
  return (limit.address_space ? "the address-space limit of this run, " : "the memory of this machine, ") +
         size_with_decimals(static_cast<double>(limit.bytes), decimals);
}

// "<size>, more than <limit>", with as many decimals as tell the two apart.
std::string more_than_the_limit(double bytes) {
  const double limit = static_cast<double>(memory_limit_bytes());
  int decimals = 1;
  while (decimals < 4 && size_with_decimals(bytes, decimals) == size_with_decimals(limit, decimals)) ++decimals;
  return size_with_decimals(bytes, decimals) + "), more than " + limit_with_decimals(decimals);
}

}  // namespace

std::string memory_size_text(double bytes) { return size_with_decimals(bytes, 1); }

std::string memory_limit_text() { return limit_with_decimals(1); }

namespace {

[[noreturn]] void stop_for_memory(RunContext& ctx, const CountSource& source, const std::string& problem) {
  report_and_stop(ctx, label_line(source.label, text::data_error),
                  where(unit_file_name(ctx, source.unit, source.label), 0, std::string(source.record)) + ": " +
                      problem);
}

}  // namespace

void check_tables_fit_memory(RunContext& ctx, const CountSource& source, double bytes) {
  if (bytes > static_cast<double>(memory_limit_bytes()))
    stop_for_memory(ctx, source, "counts that ask for tables (" + more_than_the_limit(bytes));
}

void stop_with_table_too_large(RunContext& ctx, const CountSource& source, std::span<const std::int64_t> extents,
                               std::size_t value_bytes) {
  std::string table;
  double bytes = static_cast<double>(value_bytes);
  for (const std::int64_t e : extents) {
    table += (table.empty() ? "" : " x ") + std::to_string(std::max<std::int64_t>(e, 0));
    bytes *= static_cast<double>(std::max<std::int64_t>(e, 0));
  }
  const std::string asked = "counts that ask for a table of " + table + " values (";
  // Larger than the limit: refused before anything was allocated; within it,
  // the allocation itself failed, for the memory that the run already holds.
  stop_for_memory(ctx, source,
                  bytes > static_cast<double>(memory_limit_bytes())
                      ? asked + more_than_the_limit(bytes)
                      : asked + memory_size_text(bytes) + "), whose allocation failed within " + memory_limit_text());
}

void stop_with_unknown_node(RunContext& ctx, std::string_view label, std::int32_t unit, const RecordName& record,
                            std::int32_t node) {
  report_and_stop(ctx, label_line(label, text::node_out_of_range),
                  where(unit_file_name(ctx, unit, label), 0, record.text()) + ": node " + std::to_string(node) +
                      " is not in the node list");
}

}  // namespace tb
