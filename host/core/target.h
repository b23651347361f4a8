#pragma once
// What host operations take as "obj": a name (looked up at the moment of use),
// an object, or a scene-set reference.
#include <string>
#include <string_view>

#include "host/core/types.h"

namespace host {

class Object;
struct ObjectRef;

class Target {
 public:
  Target(const char* name) : name_(name) {}
  Target(std::string name) : name_(std::move(name)) {}
  Target(std::string_view name) : name_(name) {}
  // Held by its handle, so a Target kept past the object's end resolves to
  // nothing instead of dangling.
  Target(Object& o);
  Target(const ObjectRef& r);
  Target(ObjectId id) : id_(id), byId_(true) {}

  // The live object, or a HostError naming what was missing.
  Object& Resolve() const;
  Object* TryResolve() const;
  std::string Describe() const;

 private:
  std::string name_;  // by name, or for messages
  ObjectId id_{};
  bool byId_ = false;
};

}  // namespace host
