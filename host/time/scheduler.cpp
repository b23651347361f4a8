#include "host/time/scheduler.h"

#include <algorithm>

#include "host/core/boundary.h"
#include "host/core/world.h"

namespace host {

void Scheduler::Add(BehaviourId target, const std::string& method, double due) {
  items_.push_back({due, seq_++, target, &method});
}

void Scheduler::RunDue(World& world, double now) {
  const uint64_t limit = seq_;
  for (;;) {
    // Pick the earliest due item scheduled before this pass began.
    auto best = items_.end();
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->seq >= limit || it->due > now) continue;
      if (best == items_.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq))
        best = it;
    }
    if (best == items_.end()) return;
    Item item = *best;
    items_.erase(best);
    Behaviour* b = world.Get(item.target);
    if (!b || b->destroying()) continue;  // its scene or object is gone: silent
    Guard([&] { return "scheduled " + *item.method; }, [&] { b->Call(*item.method); });
  }
}

void Scheduler::DropDead(const World& world) {
  items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const Item& i) { return !world.Get(i.target); }),
               items_.end());
}

}  // namespace host
