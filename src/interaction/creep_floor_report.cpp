#include "interaction/creep_floor_report.h"

#include <cmath>
#include <cstdio>

#include "platform/format.h"

namespace tb {

namespace {

// The scheme as the line names it.
std::string scheme_name(std::int32_t integration_method) {
  switch (integration_method) {
    case method::wilson_theta:
      return "Wilson-theta";
    case method::newmark:
      return "Newmark";
    case method::runge_kutta:
      return "Runge-Kutta";
    default:
      return "the explicit two-step scheme";
  }
}

// The share of the time step that the advice keeps in hand: the floor
// follows the wheel loads, which another time step changes a little.
constexpr double kAdvisedShare = 0.9;

std::string speed_text(float v) { return format_fixed(v, 0, 3) + " m/s"; }

std::string time_text(double t) { return format_fixed(t, 0, 6); }

}  // namespace

double time_step_that_follows(double time_step, double ratio) {
  if (!(ratio > 1.0) || !(time_step > 0.0)) return 0.0;
  const double wanted = kAdvisedShare * time_step / ratio;
  const double unit = std::pow(10.0, std::floor(std::log10(wanted)) - 1.0);
  return std::floor(wanted / unit * (1.0 + 1.0E-9)) * unit;  // 6.0E-4 stays 6.0E-4
}

std::string time_step_text(double time_step) {
  if (!(time_step > 0.0)) return "0";
  int exponent = static_cast<int>(std::floor(std::log10(time_step)));
  double mantissa = time_step / std::pow(10.0, exponent);
  if (std::round(mantissa * 10.0) >= 100.0) {
    mantissa /= 10.0;
    ++exponent;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1fE%d", mantissa, exponent);
  return text;
}

void report_creep_floor(RunContext& ctx, std::int32_t stage) {
  std::vector<CreepFloorSpan>& spans = ctx.contact.caches.creep_floor_spans;
  const double dt = ctx.solution.time_step;
  const std::string scheme = scheme_name(ctx.solution.integration_method);
  for (std::size_t k = 0; k < spans.size(); ++k) {
    const CreepFloorSpan& span = spans[k];
    if (span.evaluations == 0) continue;
    const std::int32_t t = static_cast<std::int32_t>(k) + 1;
    const bool at_rest = ctx.trains.train_speed(t, stage) == 0.0;
    // The first evaluations below the floor came after the stage's first
    // step: the train slowed through the floor.
    const bool slowed_into_it = span.first_time > 1.5 * dt;
    const std::string head = "speed stage " + std::to_string(stage) + ": train " + std::to_string(t);
    const std::string floor_of = scheme + " at the time step of " + time_step_text(dt) + " s";
    if (at_rest && slowed_into_it) {
      ctx.console.line(" Speed stage " + std::to_string(stage) + ": train " + std::to_string(t) +
                       " slowed below the creep law's floor speed of " + speed_text(span.first_floor) + " at " +
                       time_text(span.first_time) +
                       " s and came to rest: from there the creep forces of its wheel pairs are those of the floor, "
                       "passing into those of standing wheels (the floor of " +
                       floor_of + "; it falls in proportion to the time step).");
      continue;
    }
    const std::string speeds = span.lowest_speed == span.highest_speed
                                   ? speed_text(span.lowest_speed)
                                   : format_fixed(span.lowest_speed, 0, 3) + " to " + speed_text(span.highest_speed);
    // A train that came to rest after running below the floor: the time
    // step that follows it where it first ran below it.
    const double ratio = at_rest ? span.first_floor / span.first_speed : span.largest_ratio;
    ctx.console.warn(" Warning: " + head + " ran below the creep law's floor speed, at " + speeds + " from " +
                     time_text(span.first_time) + " to " + time_text(span.last_time) + " s: " + floor_of +
                     " follows the creep damping of its wheel pairs down to " + speed_text(span.highest_floor) +
                     ", and below it their creep forces are those of the floor, not of the creep law; a time step of " +
                     time_step_text(time_step_that_follows(dt, ratio)) + " s follows the law there.");
  }
  for (CreepFloorSpan& span : spans) span = {};
}

}  // namespace tb
