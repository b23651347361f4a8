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
  Scheduler() {  // more than a stage keeps waiting at once
    items_.reserve(64);
    due_.reserve(64);
  }
  // `method` must outlive the call: the key in the target's method table.
  void Add(BehaviourId target, const std::string& method, double due);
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
    const std::string* method;
  };
  std::vector<Item> items_;
  std::vector<Item> due_;  // reused between frames
  uint64_t seq_ = 0;
};

}  // namespace host
