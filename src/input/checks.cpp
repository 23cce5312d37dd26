/*
 * Turns a check's finding into a console warning, after which the run goes on, or into the file's
 * bad-value stop; also builds the count suffix for repeated findings.
 */
#include "input/checks.h"

namespace tb {

void CheckedFile::warn(const RecordName& record, const Finding& finding) const {
  std::string line = " Warning: " + name();
  if (!record.empty()) line += " (" + record.text() + ")";
  line += ": " + finding.value + ", " + finding.must_be + ": " + finding.probably + "; the run goes on with it.";
  ctx_.console.warn(line);
}

// An empty "probably" part is left out, with no dangling "; ".
void CheckedFile::refuse(const RecordName& record, const Finding& finding) const {
  std::string problem = finding.value + ", " + finding.must_be;
  if (!finding.probably.empty()) problem += "; " + finding.probably;
  stop_with_bad_value(ctx_, label_, unit_, record, problem);
}

// For example, 2 and "control point" give " (and 2 more control points alike)"; 0 or fewer give
// "".
std::string more_alike_text(std::int32_t more, std::string_view what) {
  if (more < 1) return "";
  return " (and " + std::to_string(more) + " more " + std::string(what) + (more > 1 ? "s" : "") + " alike)";
}

}  // namespace tb
