// "Rails_Location.dat" for the tests of its reader and of the track model
// built from it.
#pragma once

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace tb::test {

using Point = std::array<float, 7>;  // x, vertical, lateral, direction, curvature, s, cant
using Track = std::vector<Point>;

// "Rails_Location.dat" for the given tracks, all of gauge 1.5.
inline std::string rails_file(float spacing, const std::vector<Track>& tracks, int option) {
  std::ostringstream s;
  s.precision(9);
  std::size_t most = 0;
  for (const Track& t : tracks) most = std::max(most, t.size());
  s << spacing << " " << most << "\n" << tracks.size() << "\n";
  for (const Track& t : tracks) {
    s << t.size() << " 1.5\n";
    for (const Point& p : t) {
      for (float v : p) s << v << " ";
      s << "\n";
    }
  }
  s << option << "\n";
  return s.str();
}

// A straight track along x at the lateral position z, from s = x = a to b.
inline Track straight(float a, float b, float z = 0.0f) { return {{a, 0, z, 0, 0, a, 0}, {b, 0, z, 0, 0, b, 0}}; }

}  // namespace tb::test
