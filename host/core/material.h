#pragma once
// Materials: what sprites that name the same material share. A material here
// carries only the main texture's offset, which the renderer wraps into one
// texture width and height, so a scrolling backdrop never runs out of picture.
// Materials belong to the run, not to a scene: the first scene that declares
// one makes it, and later scenes that declare the same name share it as it is.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/core/types.h"

namespace host {

struct Material {
  std::string name;
  Vec2 offset{};  // in texture widths and heights; any value, wrapped when drawn
};

class MaterialLibrary {
 public:
  std::shared_ptr<Material> Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
  }
  // Adds a material unless one of its name is there already.
  void Add(std::shared_ptr<Material> m) {
    std::string name = m->name;
    byName_.try_emplace(std::move(name), std::move(m));
  }
  size_t size() const { return byName_.size(); }

 private:
  std::map<std::string, std::shared_ptr<Material>, std::less<>> byName_;
};

}  // namespace host
