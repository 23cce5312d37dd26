// The shared form of a check of what a reader read, against itself and
// against physics: one value, what it must be, and what it probably is.
//
// A reader reads and refuses what it cannot read; its checks stand beside
// it. A check either refuses a value that the run cannot use (the data-error
// stop of the file, naming the record and the value), or warns of a value
// that reads and that a run can take but that no railway, vehicle, wind or
// bridge has: a value typed in another unit (a cant in degrees, an air
// density in g/m3) or another quantity (a radius for a curvature). The run
// then goes on with the value as it stands, after one line that names the
// file, the record and the value and says what it probably is. A kind of
// finding that a file holds many times gets one line, naming the first and
// counting the rest (FirstFinding).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/read_errors.h"
#include "model/run_context.h"

namespace tb {

// A mode of at most this frequency is a rigid-body mode, of a vehicle type or
// of a bridge substructure. A modal solver gives the rigid-body modes of a
// free body as frequencies within a few thousandths of a hertz of 0; the
// softest suspension modes of a railway vehicle lie above 0.05 Hz (the
// example's lowest, 0.066 Hz), and no bridge span has a mode that low.
inline constexpr float kRigidBodyFrequency = 0.01f;  // Hz

// What a check finds of one value:
// - value:    the value with its unit, "air density 1225 kg/m3";
// - must_be:  the range it leaves or what it must be, "outside the 0.5 to
//             2 kg/m3 of air";
// - probably: what it most likely is, "probably g/m3 (1.225 kg/m3)"; may be
//             empty in a refusal.
struct Finding {
  std::string value;
  std::string must_be;
  std::string probably;
};

// The file that a check judges: the reader's label and the unit the file
// was read on, so that each finding is one call.
class CheckedFile {
 public:
  CheckedFile(RunContext& ctx, std::string_view label, std::int32_t unit) : ctx_(ctx), label_(label), unit_(unit) {}

  // " Warning: <file> (<record>): <value>, <must_be>: <probably>; the run
  // goes on with it.", counted as a warning of the run (Console::warn).
  void warn(const RecordName& record, const Finding& finding) const;

  // The data-error stop of the file: "<file> (<record>): bad value <value>,
  // <must_be>" and "; <probably>" when the finding says what it probably is.
  [[noreturn]] void refuse(const RecordName& record, const Finding& finding) const;

  // The file as opened, for a message that names it.
  std::string name() const { return unit_file_name(ctx_, unit_, label_); }

  RunContext& context() const { return ctx_; }
  std::string_view label() const { return label_; }
  std::int32_t unit() const { return unit_; }

 private:
  RunContext& ctx_;
  std::string_view label_;
  std::int32_t unit_;
};

// " Warning: <file> (<record>): <value>, <beyond>: <probably>; the run goes
// on with it." for the file that `label` reads on `unit`.
inline void warn_of_implausible_value(RunContext& ctx, std::string_view label, std::int32_t unit,
                                      const RecordName& record, std::string_view value, std::string_view beyond,
                                      std::string_view probably) {
  CheckedFile(ctx, label, unit).warn(record, {std::string(value), std::string(beyond), std::string(probably)});
}

// " (and N more <what>s alike)" when a file holds N more values of one kind
// beyond the first that a line names; "" when it holds none. `what` is
// singular ("control point").
std::string more_alike_text(std::int32_t more, std::string_view what);

// The first finding of one kind and how many more alike, for the one line
// that names the first and counts the rest. `Item` is what the line names of
// the first (an index, or a record of the index and its value).
template <class Item>
class FirstFinding {
 public:
  // Notes one more finding; the first is kept.
  void note(const Item& item) {
    if (count_++ == 0) first_ = item;
  }
  // Notes one more finding, kept in place of the one kept so far when
  // `replaces` (the largest of its kind rather than the first).
  void note(const Item& item, bool replaces) {
    if (count_++ == 0 || replaces) first_ = item;
  }

  bool any() const { return count_ > 0; }
  std::int32_t count() const { return count_; }
  const Item& first() const { return first_; }
  // The findings beyond the one kept.
  std::int32_t more() const { return count_ - 1; }
  // " (and N more <what>s alike)", "" when there is no more.
  std::string more_alike(std::string_view what) const { return more_alike_text(count_ - 1, what); }

 private:
  Item first_{};
  std::int32_t count_ = 0;
};

}  // namespace tb
