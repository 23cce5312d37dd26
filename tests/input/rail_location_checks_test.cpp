#include "input/rail_location_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "input/rail_locations.h"
#include "input/rail_locations_fixture.h"
#include "test_support.h"

namespace tb {
namespace {

using test::rails_file;
using test::Track;

// The file read, then judged as the track model build judges it.
struct RailsChecked {
  test::TestContext t;
  explicit RailsChecked(const std::string& rails, bool vertical_is_z = false) {
    test::write_file(t.dir / "Rails_Location.dat", rails);
    t->units.open(t->control.unit_rails_location, "Rails_Location.dat", OpenMode::unknown, UnitForm::text);
    t->solution.bridge_vertical_is_z = vertical_is_z ? 1 : 0;
    read_rail_locations(*t);
    warn_of_implausible_rail_locations(*t);
    warn_of_curves_turned_the_wrong_way(*t);
  }
};

std::string warning(std::string_view text) { return " Warning: " + std::string(text) + "; the run goes on with it.\n"; }

TEST(RailLocationChecks, ValuesThatNoRailwayHasWarnOncePerKind) {
  // A curvature above 0.01 1/m, a cant above 0.2 rad, a gauge outside 0.5 to
  // 2.5 m: one line each, naming the first and counting the rest, and what
  // the value probably is.
  // Two points, 40 m apart along x, with the gauge, curvature and cant given.
  const auto line = [](const char* gauge, const char* curvature2, const char* cant2) {
    return std::string("1 2\n1\n2 ") + gauge + "\n0 0 0 0 0 0 0\n40 0 0 0 " + curvature2 + " 40 " + cant2 + "\n0\n";
  };
  const struct {
    const char* what;
    std::string rails;
    std::string console;
  } cases[] = {
      {"a curvature typed as a radius", line("1.5", "4000", "0"),
       warning("Rails_Location.dat (track 1, control point 2): curvature 4000 1/m, a curve of radius 0.00025 m, "
               "sharper than the 100 m (0.01 1/m) of any railway curve: probably the radius typed for the curvature, "
               "which is 1/radius (a radius of 4000 m is a curvature of 0.00025 1/m)")},
      {"radii at two points", "1 2\n1\n2 1.5\n0 0 0 0 -300 0 0\n40 0 0 0 300 40 0\n",
       warning("Rails_Location.dat (track 1, control point 1): curvature -300 1/m, a curve of radius 0.003333 m, "
               "sharper than the 100 m (0.01 1/m) of any railway curve (and 1 more control point alike): probably "
               "the radius typed for the curvature, which is 1/radius (a radius of 300 m is a curvature of 0.003333 "
               "1/m)")},
      {"a steep cant", line("1.5", "0", "0.3"),
       warning("Rails_Location.dat (track 1, control point 2): cant 0.3 rad, beyond the 0.2 rad (11.5 degrees) of "
               "any railway track: probably millimetres or degrees; the cant is an angle in radians, and as "
               "millimetres of rise across the gauge of 1.5 m it would be 0.0002 rad, as degrees 0.005236 rad")},
      {"a gauge in millimetres", line("1435", "0", "0"),
       warning("Rails_Location.dat (track 1: number of control points and gauge): gauge 1435 m, outside the 0.5 to "
               "2.5 m of any railway: probably millimetres (1.435 m); the gauge is the distance of the two contact "
               "points in metres (about 1.5 m on standard gauge)")},
      {"a gauge of 0.3 m", line("0.3", "0", "0"),
       warning("Rails_Location.dat (track 1: number of control points and gauge): gauge 0.3 m, outside the 0.5 to 2.5 "
               "m of any railway: probably not metres; the gauge is the distance of the two contact points in metres "
               "(about 1.5 m on standard gauge)")},
      {"the bounds", line("2.5", "0.01", "0.2"), ""},
  };
  for (const auto& c : cases) {
    RailsChecked r(c.rails);
    EXPECT_EQ(r.t.console(), c.console) << c.what;
  }
}

// Control points every 28 m from s = -40 to 72 on a circular curve of the
// given signed radius (toward +z for a positive one, from the direction 0 at
// s = 0), with the curvature 1/radius times curvature_factor and the given
// cant; listed the other way when reversed. In the file's axes with the
// vertical axis as z: the lateral coordinate second.
Track arc(double radius, float curvature_factor, float cant, bool reversed = false, bool vertical_is_z = false) {
  Track t;
  for (int j = 0; j <= 4; ++j) {
    const double s = -40.0 + 28.0 * j, th = s / radius;
    const auto lateral = static_cast<float>(radius * (1.0 - std::cos(th)));
    const auto x = static_cast<float>(radius * std::sin(th));
    const float curvature = static_cast<float>(1.0 / radius) * curvature_factor;
    if (vertical_is_z)
      t.push_back({x, lateral, 1.6f, static_cast<float>(th), curvature, static_cast<float>(s), cant});
    else
      t.push_back({x, 1.6f, lateral, static_cast<float>(th), curvature, static_cast<float>(s), cant});
  }
  if (reversed) t.assign(t.rbegin(), t.rend());
  return t;
}

TEST(RailLocationChecks, CurvesTurnedTheWrongWayWarn) {
  // A curvature whose sign contradicts the turn of the direction angles, and
  // a cant that raises the inner rail, get a line each. Real curves pass:
  // either way, listed either way, with the curvature left 0, an S-curve,
  // and with the vertical axis as z (where a curve toward +y has its
  // outer rail at rail 2 and takes a negative cant).
  const auto file = [](std::vector<Track> tracks) { return rails_file(1.0f, tracks, 0); };
  const std::string curvature_line =
      "Rails_Location.dat (track 1, control points 1 and 2): curvatures -0.0005 and -0.0005 1/m, turning the track "
      "the other way than its direction angles -0.02 and -0.006 rad, which turn toward +z along increasing arc "
      "length (and 3 more segments alike): probably the curvature's sign: it is positive on a curve toward +z, "
      "where the direction angle grows along increasing arc length";
  // An S-curve: the curvature runs linearly from -0.0005 to 0.0009 1/m over
  // the points of arc(), through 0 at s = 0, and the cant with it (the
  // positions play no part in these checks).
  Track s_curve;
  for (int j = 0; j <= 4; ++j) {
    const float s = -40.0f + 28.0f * static_cast<float>(j);
    s_curve.push_back({s, 1.6f, 0.0f, s * s / 160000.0f, s / 80000.0f, s, 0.1f * s / 40.0f});
  }
  const struct {
    const char* what;
    std::string rails;
    bool vertical_is_z;
    std::string console;
  } cases[] = {
      {"a 2000 m curve, cant 0.1 rad", file({arc(2000.0, 1.0f, 0.1f)}), false, ""},
      {"its points listed the other way", file({arc(2000.0, 1.0f, 0.1f, true)}), false, ""},
      {"a curve toward -z, cant -0.1 rad", file({arc(-2000.0, 1.0f, -0.1f)}), false, ""},
      {"the curvature left 0", file({arc(2000.0, 0.0f, 0.1f)}), false, ""},
      {"an S-curve", file({s_curve}), false, ""},
      {"curvature of the wrong sign", file({arc(2000.0, -1.0f, 0.1f)}), false, warning(curvature_line)},
      {"its points listed the other way", file({arc(2000.0, -1.0f, 0.1f, true)}), false,
       warning("Rails_Location.dat (track 1, control points 1 and 2): curvatures -0.0005 and -0.0005 1/m, turning "
               "the track the other way than its direction angles 0.036 and 0.022 rad, which turn toward +z along "
               "increasing arc length (and 3 more segments alike): probably the curvature's sign: it is positive on a "
               "curve toward +z, where the direction angle grows along increasing arc length")},
      {"cant raising the inner rail", file({arc(2000.0, 1.0f, -0.1f)}), false,
       warning("Rails_Location.dat (track 1, control point 1): cant -0.1 rad on a curve toward +z, raising the inner "
               "rail (and 4 more control points alike): probably the cant's sign: a positive cant raises rail 1, on "
               "the -z side, the outer rail of a curve toward +z and the inner rail of one toward -z")},
      {"the same with the curvature left 0", file({arc(2000.0, 0.0f, -0.1f)}), false,
       warning("Rails_Location.dat (track 1, control point 1): cant -0.1 rad on a curve toward +z, raising the inner "
               "rail (and 4 more control points alike): probably the cant's sign: a positive cant raises rail 1, on "
               "the -z side, the outer rail of a curve toward +z and the inner rail of one toward -z")},
      {"vertical axis z: a curve toward +y, cant -0.1 rad", file({arc(2000.0, 1.0f, -0.1f, false, true)}), true, ""},
      {"vertical axis z: cant 0.1 rad", file({arc(2000.0, 1.0f, 0.1f, false, true)}), true,
       warning("Rails_Location.dat (track 1, control point 1): cant 0.1 rad on a curve toward +y, raising the inner "
               "rail (and 4 more control points alike): probably the cant's sign: a positive cant raises rail 1, on "
               "the +y side, the outer rail of a curve toward -y and the inner rail of one toward +y")},
  };
  for (const auto& c : cases) {
    RailsChecked r(c.rails, c.vertical_is_z);
    EXPECT_EQ(r.t.console(), c.console) << c.what;
  }
}

}  // namespace
}  // namespace tb
