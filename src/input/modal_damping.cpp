/*
 * Collects the modes damped at or beyond critical, one add() per mode, keeping their count, first
 * and last mode numbers and smallest and largest ratio, then phrases them as one finding or one
 * warning line.
 */
#include "input/modal_damping.h"

#include <algorithm>

#include "input/read_errors.h"

namespace tb {

void OverdampedModes::add(std::int32_t mode, float ratio) {
  // The first mode seeds both extremes, so the min and max below never compare against the initial
  // 0.
  if (count_ == 0) {
    first_ = mode;
    smallest_ = largest_ = ratio;
  }
  ++count_;
  last_ = mode;
  smallest_ = std::min(smallest_, ratio);
  largest_ = std::max(largest_, ratio);
}

Finding OverdampedModes::finding(std::string_view kind, std::string_view how) const {
  const std::string k(kind);
  std::string modes;
  // Example: modes 3, 4, 5 give count 3 = 5 - 3 + 1, so "modes 3 to 5 have"; modes 3 and 5 give "2
  // modes from 3 to 5 have".
  if (count_ == 1)
    modes = k + "mode " + std::to_string(first_) + " has";
  else if (last_ - first_ + 1 == count_)
    modes = k + "modes " + std::to_string(first_) + " to " + std::to_string(last_) + " have";
  else
    modes = std::to_string(count_) + " " + k + "modes from " + std::to_string(first_) + " to " +
            std::to_string(last_) + " have";
  // A single ratio is named when every added ratio was equal.
  const std::string ratio = smallest_ == largest_
                                ? "the damping ratio " + value_text(largest_)
                                : "damping ratios " + value_text(smallest_) + " to " + value_text(largest_);
  return {modes + " " + ratio + std::string(how), "at or beyond critical damping",
          "a ratio is a fraction of critical damping: 0.02 for 2 %"};
}

std::string OverdampedModes::warning(std::string_view file, std::string_view owner, std::string_view kind,
                                     std::string_view how) const {
  const Finding f = finding(kind, how);
  return " Warning: " + std::string(file) + ", " + std::string(owner) + ": " + f.value + ", " + f.must_be + " (" +
         f.probably + ").";
}

}  // namespace tb
