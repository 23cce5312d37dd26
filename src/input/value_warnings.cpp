/*
 * Builds the single console warning line for an implausible value, and the suffix counting further
 * values of one kind.
 */
#include "input/value_warnings.h"

namespace tb {

void warn_of_implausible_value(RunContext& ctx, std::string_view label, std::int32_t unit, const RecordName& record,
                               std::string_view value, std::string_view beyond, std::string_view probably) {
  std::string line = " Warning: " + unit_file_name(ctx, unit, label);
  if (!record.empty()) line += " (" + record.text() + ")";
  line += ": ";
  line += value;
  line += ", ";
  line += beyond;
  line += ": ";
  line += probably;
  line += "; the run goes on with it.";
  ctx.console.line(line);
}

std::string more_alike_text(std::int32_t more, std::string_view what) {
  // With what "speed", 1 gives " (and 1 more speed alike)" and 2 gives " (and 2 more speeds
  // alike)".
  if (more < 1) return "";
  return " (and " + std::to_string(more) + " more " + std::string(what) + (more > 1 ? "s" : "") + " alike)";
}

}  // namespace tb
