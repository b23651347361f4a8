// The kinds registry: behaviour classes by kind name and by C++ type.
#include <cstdio>

#include "host/core/behaviour.h"

namespace host {

Kinds& Kinds::Get() {
  // Never destroyed: every run ends with it in use, and tearing down every
  // kind's tables was most of what a short run did at exit.
  static Kinds& k = *new Kinds;
  return k;
}

void Kinds::Add(std::unique_ptr<KindInfo> k, std::type_index type) {
  auto it = kinds_.find(k->name);
  if (it != kinds_.end()) {
    const bool replace = it->second->yields && !k->yields;
    if (!replace) {
      // Two real classes under one kind name is a build fault; the first stays.
      if (!k->yields)
        std::fprintf(stderr, "brickling: behaviour kind \"%s\" registered twice; keeping the first\n",
                     k->name.c_str());
      byType_[type] = k.get();
      retired_.push_back(std::move(k));
      return;
    }
    retired_.push_back(std::move(it->second));
    kinds_.erase(it);
  }
  std::string n = k->name;
  byType_[type] = k.get();
  kinds_[n] = std::move(k);
}

const KindInfo* Kinds::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const KindInfo* Kinds::Find(std::string_view name) const {
  auto it = kinds_.find(name);
  return it == kinds_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Kinds::Names() const {
  std::vector<std::string> r;
  for (auto& [n, k] : kinds_) r.push_back(n);
  return r;
}

}  // namespace host
