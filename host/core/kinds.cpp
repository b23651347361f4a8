// The kinds registry: behaviour classes by kind name and by C++ type.
#include <cstdio>

#include "host/core/behaviour.h"

namespace host {

Kinds& Kinds::Get() {
  // Never destroyed: every run ends with it in use, and its teardown was most
  // of what a short run did at exit.
  static Kinds& k = *new Kinds;
  return k;
}

const KindInfo& Kinds::Described(Entry& e) {
  std::call_once(e.described, [&] { e.describe(e.info); });
  return e.info;
}

void Kinds::Add(std::string name, std::type_index type, Describe describe) {
  auto k = std::make_unique<Entry>();
  k->info.name = std::move(name);
  k->describe = std::move(describe);
  auto it = kinds_.find(k->info.name);
  if (it != kinds_.end()) {
    // Which of two kinds of one name stays depends on their tables: both are built now.
    const bool replace = Described(*it->second).yields && !Described(*k).yields;
    if (!replace) {
      // Two real classes under one kind name is a build fault; the first stays.
      if (!k->info.yields)
        std::fprintf(stderr, "brickling: behaviour kind \"%s\" registered twice; keeping the first\n",
                     k->info.name.c_str());
      byType_[type] = k.get();
      retired_.push_back(std::move(k));
      return;
    }
    retired_.push_back(std::move(it->second));
    kinds_.erase(it);
  }
  std::string n = k->info.name;
  byType_[type] = k.get();
  kinds_[n] = std::move(k);
}

const KindInfo* Kinds::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : &Described(*it->second);
}

const KindInfo* Kinds::Find(std::string_view name) const {
  auto it = kinds_.find(name);
  return it == kinds_.end() ? nullptr : &Described(*it->second);
}

std::vector<std::string> Kinds::Names() const {
  std::vector<std::string> r;
  for (auto& [n, k] : kinds_) r.push_back(n);
  return r;
}

}  // namespace host
