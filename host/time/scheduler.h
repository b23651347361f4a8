#pragma once
// Delayed calls of a behaviour's method by name.
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/types.h"

namespace host {

class World;

class Scheduler {
 public:
  void Add(BehaviourId target, std::string method, double due);
  // Runs every call due at `now`, by due time then by order of scheduling.
  // Calls scheduled while running wait for the next frame even if already due.
  void RunDue(World& world, double now);
  void DropDead(const World& world);
  void Clear() { items_.clear(); }
  size_t Count() const { return items_.size(); }

 private:
  struct Item {
    double due;
    uint64_t seq;
    BehaviourId target;
    std::string method;
  };
  std::vector<Item> items_;
  std::vector<Item> due_;  // reused between frames
  uint64_t seq_ = 0;
};

}  // namespace host
