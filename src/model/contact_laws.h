// The pairings of the wheel-rail solution type ("SolutionParameters.dat",
// record 4) and the contact code of a vehicle type for which the contact
// force models define a law: the readers refuse the others when the files are
// read, the force models take only these.
#pragma once

#include <cstdint>
#include <string_view>

namespace tb {

// Empty when the contact force model defines the law of a wheel pair of
// contact code `code` under the wheel-rail solution type `contact_option`;
// otherwise the model's message for that pairing. A moving constant load
// (option below 0) takes any code; vertical contact (0) codes 0, 1, 2, 3 and
// -2; spatial contact (1) codes 0 to 3; an option of 2 or more code 2 alone.
inline std::string_view undefined_contact_law(std::int32_t contact_option, std::int32_t code) {
  if (contact_option < 0) return {};
  if (code != 0 && code != 1 && code != 2 && code != 3 && code != -2)
    return "wheel rail/road contact type is not defined!";
  // Tangential forces: creep (codes 0, 1) or the guidance wheel (3) under
  // the spatial solution, none under vertical contact or for code 2.
  const bool defined = contact_option == 0 || code == 2 || (contact_option == 1 && code != -2);
  return defined ? std::string_view{} : "Solution type for wheel-rail interaction is not defined!";
}

// Whether the contact law of code `code` under the wheel-rail solution type
// `contact_option` carries the vehicle: the laws of codes 0 to 3 press its
// wheels on the rails by their motion against the rails', and so hold up the
// weight that the static wheel loads put on it. A moving constant load
// (option below 0) and the moving harmonic load of code -2 put their loads on
// the rails whatever the vehicle does, and give it no force back: nothing
// carries such a vehicle, which the integration holds at rest (its modal
// state 0) rather than let it fall.
inline bool contact_law_carries_vehicle(std::int32_t contact_option, std::int32_t code) {
  return contact_option >= 0 && code >= 0 && code <= 3;
}

// Below this static load (N) a wheel pair of contact code 3 is a lateral
// guidance wheel, whose load is the lateral clearance before contact; at or
// above it a supporting spring-damper wheel.
inline constexpr float guidance_load_limit = 100.0f;

// The rail that a wheel of a vehicle type runs on, from the lateral
// coordinate z of its node and the mean lateral coordinate of the type's
// wheel nodes: rail 1 (on the side of negative lateral coordinate) at or
// below the mean, rail 2 above it.
inline std::int32_t rail_of_lateral_coordinate(float z, float mean) { return z <= mean ? 1 : 2; }

// Whether the law of a wheel pair takes its two wheels by the rail that each
// runs on: the creep forces under spatial contact (option 1, codes 0 and 1)
// and the guidance wheels of code 3 under it (the pair's second wheel, whose
// static load the law takes, below guidance_load_limit). Such a pair needs
// one wheel on each rail.
inline bool contact_law_takes_sides(std::int32_t contact_option, std::int32_t code, float second_wheel_load) {
  if (contact_option != 1) return false;
  return code == 0 || code == 1 || (code == 3 && second_wheel_load < guidance_load_limit);
}

}  // namespace tb
