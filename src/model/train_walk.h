// The walk over the vehicles of the trains: trains in order, the vehicles of a
// train in its fleet's order, front to rear. This is the order of every
// per-vehicle table of the trains, of the vehicle states in the integration
// and of the vehicle channels of the result files.
//
//   for (const auto [t, j, k] : train_vehicles(trains)) ...    every vehicle
//   for (const auto [j, k] : vehicles_of_train(trains, t)) ... one train's
//
// give the train t, the vehicle's position j in its fleet and its type k.
// The walks are ranges, not callbacks, so that the loop body stays in the
// routine that writes it and is optimised in the loop around it; they
// allocate nothing. The organisation must not change during a walk.
#pragma once

#include <cstdint>
#include <iterator>

#include "model/train_organization.h"

namespace tb {

// One vehicle of the walk over every train.
struct TrainVehicle {
  std::int32_t train;
  std::int32_t vehicle;  // position in the train's fleet, 1 at the front
  std::int32_t type;
};

// One vehicle of the walk over a single train.
struct FleetVehicle {
  std::int32_t vehicle;  // position in the train's fleet, 1 at the front
  std::int32_t type;
};

class TrainVehicles {
 public:
  class Iterator {
   public:
    explicit Iterator(const TrainOrganization& trains) : trains_(&trains), last_train_(trains.train_count) {
      enter_train(1);
    }
    TrainVehicle operator*() const { return {train_, vehicle_, trains_->fleet_vehicle_types(fleet_, vehicle_)}; }
    Iterator& operator++() {
      if (++vehicle_ > count_) enter_train(train_ + 1);
      return *this;
    }
    bool operator!=(std::default_sentinel_t) const { return train_ <= last_train_; }

   private:
    // The front vehicle of `train`, or of the first train after it whose
    // fleet has a vehicle; past the last train the walk has ended.
    void enter_train(std::int32_t train) {
      for (train_ = train; train_ <= last_train_; ++train_) {
        fleet_ = trains_->train_fleet(train_);
        count_ = trains_->fleet_vehicle_count(fleet_);
        vehicle_ = 1;
        if (count_ >= 1) return;
      }
    }

    const TrainOrganization* trains_;
    std::int32_t last_train_;
    std::int32_t train_ = 0;
    std::int32_t fleet_ = 0;
    std::int32_t count_ = 0;
    std::int32_t vehicle_ = 0;
  };

  explicit TrainVehicles(const TrainOrganization& trains) : trains_(&trains) {}
  Iterator begin() const { return Iterator(*trains_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  const TrainOrganization* trains_;
};

class VehiclesOfTrain {
 public:
  class Iterator {
   public:
    Iterator(const TrainOrganization& trains, std::int32_t fleet)
        : trains_(&trains), fleet_(fleet), count_(trains.fleet_vehicle_count(fleet)) {}
    FleetVehicle operator*() const { return {vehicle_, trains_->fleet_vehicle_types(fleet_, vehicle_)}; }
    Iterator& operator++() {
      ++vehicle_;
      return *this;
    }
    bool operator!=(std::default_sentinel_t) const { return vehicle_ <= count_; }

   private:
    const TrainOrganization* trains_;
    std::int32_t fleet_;
    std::int32_t count_;
    std::int32_t vehicle_ = 1;
  };

  VehiclesOfTrain(const TrainOrganization& trains, std::int32_t train)
      : trains_(&trains), fleet_(trains.train_fleet(train)) {}
  Iterator begin() const { return Iterator(*trains_, fleet_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  const TrainOrganization* trains_;
  std::int32_t fleet_;
};

// Every vehicle of every train.
inline TrainVehicles train_vehicles(const TrainOrganization& trains) { return TrainVehicles(trains); }

// The vehicles of train `train`.
inline VehiclesOfTrain vehicles_of_train(const TrainOrganization& trains, std::int32_t train) {
  return VehiclesOfTrain(trains, train);
}

}  // namespace tb
