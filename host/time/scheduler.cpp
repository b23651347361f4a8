#include "host/time/scheduler.h"

#include <algorithm>
#include <iterator>

#include "host/core/boundary.h"
#include "host/core/world.h"

namespace host {

void Scheduler::Add(BehaviourId target, const std::string& method, double due) {
  items_.push_back({due, seq_++, target, &method});
}

void Scheduler::RunDue(World& world, double now) {
  // Take out everything due before running any of it: one pass, however many
  // calls fall due in one frame. Calls scheduled while these run stay behind.
  due_.clear();
  auto keep = std::partition(items_.begin(), items_.end(), [&](const Item& i) { return i.due > now; });
  std::move(keep, items_.end(), std::back_inserter(due_));
  items_.erase(keep, items_.end());
  std::sort(due_.begin(), due_.end(),
            [](const Item& p, const Item& q) { return p.due < q.due || (p.due == q.due && p.seq < q.seq); });
  std::vector<Item> running;
  running.swap(due_);  // a call may reach RunDue again (a test stepping frames)
  for (Item& item : running) {
    Behaviour* b = world.Get(item.target);
    if (!b || b->destroying()) continue;  // its scene or object is gone: silent
    Guard([&] { return "scheduled " + *item.method; }, [&] { b->Call(*item.method); });
  }
  running.clear();
  if (due_.capacity() < running.capacity()) due_.swap(running);
}

void Scheduler::DropDead(const World& world) {
  items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const Item& i) { return !world.Get(i.target); }),
               items_.end());
}

}  // namespace host
