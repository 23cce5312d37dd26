#include "model/train_walk.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tb {
namespace {

// Six trains over three fleets: trains 1, 4 and 6 run fleet 3, which has no
// vehicle (at the start, in the middle and at the end of the walk), train 2
// fleet 2, trains 3 and 5 fleet 1. Fleet 1 holds one vehicle in a table three
// wide, so a walk that took the train for its fleet, the position for the
// type or a fleet's table beyond its own vehicle count visits other vehicles.
TrainOrganization six_trains() {
  TrainOrganization tr;
  tr.fleet_count = 3;
  tr.max_vehicles_per_fleet = 3;
  tr.fleet_vehicle_count.resize(3);
  tr.fleet_vehicle_count(1) = 1;
  tr.fleet_vehicle_count(2) = 3;
  tr.fleet_vehicle_count(3) = 0;
  tr.fleet_vehicle_types.resize(3, 3);
  const std::int32_t types[3][3] = {{4, 9, 9}, {1, 2, 3}, {9, 9, 9}};
  for (std::int32_t f = 1; f <= 3; ++f)
    for (std::int32_t v = 1; v <= 3; ++v) tr.fleet_vehicle_types(f, v) = types[f - 1][v - 1];
  tr.train_count = 6;
  tr.train_fleet.resize(6);
  const std::int32_t fleets[6] = {3, 2, 1, 3, 1, 3};
  for (std::int32_t t = 1; t <= 6; ++t) tr.train_fleet(t) = fleets[t - 1];
  return tr;
}

TEST(TrainWalk, VisitsTheVehiclesOfEachTrainInItsFleetsOrder) {
  TrainOrganization tr = six_trains();
  std::vector<std::array<std::int32_t, 3>> visits;
  for (const auto [train, vehicle, type] : train_vehicles(tr)) visits.push_back({train, vehicle, type});
  const std::vector<std::array<std::int32_t, 3>> expected = {{2, 1, 1}, {2, 2, 2}, {2, 3, 3}, {3, 1, 4}, {5, 1, 4}};
  EXPECT_EQ(visits, expected);

  // One train alone: the same vehicles as in the whole walk.
  const std::array<std::vector<std::array<std::int32_t, 2>>, 6> per_train = {{
      {},
      {{1, 1}, {2, 2}, {3, 3}},
      {{1, 4}},
      {},
      {{1, 4}},
      {},
  }};
  for (std::int32_t train = 1; train <= 6; ++train) {
    std::vector<std::array<std::int32_t, 2>> seen;
    for (const auto [vehicle, type] : vehicles_of_train(tr, train)) seen.push_back({vehicle, type});
    EXPECT_EQ(seen, per_train[static_cast<std::size_t>(train - 1)]) << "train " << train;
  }

  tr.train_count = 0;
  visits.clear();
  for (const auto [train, vehicle, type] : train_vehicles(tr)) visits.push_back({train, vehicle, type});
  EXPECT_TRUE(visits.empty());
}

}  // namespace
}  // namespace tb
