#pragma once
// Behaviours: the scripts that objects carry. Each class publishes a kind
// (name, factory, method table, scene-set fields) so that scene files, buttons,
// schedules, tween completions and animation events reach it by name.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "host/core/target.h"
#include "host/core/types.h"
#include "host/core/tween_request.h"

namespace host {

class Object;
class Behaviour;

// A reference to a scene object set in the scene file (by name or path).
struct ObjectRef {
  ObjectId id{};
  std::string name;  // as written in the scene, for messages
};

enum class FieldType { Float, Int, Bool, String, Enum, Object, Vec3 };

struct FieldInfo {
  std::string name;
  FieldType type;
  std::vector<std::string> enumNames;  // Enum: index = value
  std::function<void*(Behaviour&)> address;
};

struct KindInfo {
  std::string name;
  std::function<std::unique_ptr<Behaviour>()> make;
  std::map<std::string, std::function<void(Behaviour&)>, std::less<>> methods;
  std::map<std::string, std::function<void(Behaviour&, int)>, std::less<>> intMethods;
  std::vector<FieldInfo> fields;
  bool yields = false;  // a stand-in: a real kind of the same name replaces it
  bool updates = true;  // false when the class keeps Behaviour's empty Update: the frame skips it

  bool HasMethod(std::string_view m) const { return methods.count(m) || intMethods.count(m); }
  const FieldInfo* Field(std::string_view f) const {
    for (auto& fi : fields)
      if (fi.name == f) return &fi;
    return nullptr;
  }
};

// The kinds registry: every behaviour class registers itself once at start-up,
// and a kind's tables are built the first time it is looked up: a run starts
// with one scene's few kinds, not all of them.
class Kinds {
 public:
  using Describe = std::function<void(KindInfo&)>;  // fills make, methods, fields, yields
  static Kinds& Get();
  void Add(std::string name, std::type_index type, Describe describe);
  const KindInfo* Find(std::string_view name) const;
  const KindInfo* Find(std::type_index type) const;
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    KindInfo info;
    Describe describe;
    std::once_flag described;  // lookups may come from more than one thread
  };
  static const KindInfo& Described(Entry& e);

  std::map<std::string, std::unique_ptr<Entry>, std::less<>> kinds_;
  std::map<std::type_index, Entry*> byType_;
  std::vector<std::unique_ptr<Entry>> retired_;  // replaced stand-ins stay valid
};

class Behaviour {
 public:
  virtual ~Behaviour() = default;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnPointerDown() {}
  virtual void OnPointerDrag() {}
  virtual void OnPointerUp() {}
  virtual void OnTriggerEnter(Object& /*other*/) {}
  virtual void OnTriggerStay(Object& /*other*/) {}
  virtual void OnTriggerExit(Object& /*other*/) {}
  virtual void OnTriggerEnter2D(Object& /*other*/) {}

  // The object that carries this behaviour.
  Object& object() const;
  ObjectId objectId() const { return object_; }
  BehaviourId id() const { return id_; }
  const KindInfo& kind() const { return *kind_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool started() const { return started_; }
  bool awoken() const { return awoken_; }
  bool destroying() const { return destroying_; }

  // Calls a published method by name; throws HostError if it is not published.
  void Call(std::string_view method);
  void Call(std::string_view method, int arg);

  // Operations that act on behalf of this behaviour (defined in host/api.cpp):
  // the scheduled method and the tweens' completion methods are called on it.
  void Schedule(std::string_view method, float delay);
  void Move(const Target& obj, Axes to, TweenOpts o = {});
  void Scale(const Target& obj, Axes to, TweenOpts o = {});
  void Rotate(const Target& obj, Axes to, TweenOpts o = {});
  void Punch(const Target& obj, Axes by, TweenOpts o = {});

 private:
  friend class World;
  const KindInfo* kind_ = nullptr;
  Object* owner_ = nullptr;  // the object that owns it, so never dangling
  ObjectId object_{};
  BehaviourId id_{};
  bool enabled_ = true;
  bool started_ = false;
  bool awoken_ = false;
  bool destroying_ = false;
};

// Registration helper used by each behaviour's source unit:
//
//   static host::Register<scene1> reg("scene1", [](auto& k) {
//     k.Method("FireButton", &scene1::FireButton);
//     k.Field("number", &scene1::number);
//   });
template <class T>
class KindBuilder {
 public:
  explicit KindBuilder(KindInfo& k) : k_(k) {}
  // This kind stands in until a real kind of the same name is registered.
  KindBuilder& Yields() {
    k_.yields = true;
    return *this;
  }
  KindBuilder& Method(const std::string& name, void (T::*m)()) {
    k_.methods[name] = [m](Behaviour& b) { (static_cast<T&>(b).*m)(); };
    return *this;
  }
  KindBuilder& Method(const std::string& name, void (T::*m)(int)) {
    k_.intMethods[name] = [m](Behaviour& b, int a) { (static_cast<T&>(b).*m)(a); };
    return *this;
  }
  template <class F>
  KindBuilder& Field(const std::string& name, F T::*f) {
    FieldInfo fi;
    fi.name = name;
    fi.type = TypeOf<F>();
    fi.address = [f](Behaviour& b) -> void* { return &(static_cast<T&>(b).*f); };
    k_.fields.push_back(std::move(fi));
    return *this;
  }
  // An enum field written by name in the scene ("Top", "Bottom").
  template <class E>
  KindBuilder& EnumField(const std::string& name, E T::*f, std::vector<std::string> names) {
    static_assert(sizeof(E) == sizeof(int));
    FieldInfo fi;
    fi.name = name;
    fi.type = FieldType::Enum;
    fi.enumNames = std::move(names);
    fi.address = [f](Behaviour& b) -> void* { return &(static_cast<T&>(b).*f); };
    k_.fields.push_back(std::move(fi));
    return *this;
  }

 private:
  template <class F>
  static constexpr FieldType TypeOf() {
    if constexpr (std::is_same_v<F, float>) return FieldType::Float;
    else if constexpr (std::is_same_v<F, int>) return FieldType::Int;
    else if constexpr (std::is_same_v<F, bool>) return FieldType::Bool;
    else if constexpr (std::is_same_v<F, std::string>) return FieldType::String;
    else if constexpr (std::is_same_v<F, ObjectRef>) return FieldType::Object;
    else if constexpr (std::is_same_v<F, Vec3>) return FieldType::Vec3;
    else static_assert(sizeof(F) == 0, "unsupported scene field type");
  }
  KindInfo& k_;
};

template <class T>
struct Register {
  template <class Fn>
  Register(const std::string& name, Fn describe) {
    Kinds::Get().Add(name, std::type_index(typeid(T)), [describe](KindInfo& k) {
      k.make = [] { return std::make_unique<T>(); };
      k.updates = !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
      KindBuilder<T> b(k);
      describe(b);
    });
  }
  explicit Register(const std::string& name) : Register(name, [](KindBuilder<T>&) {}) {}
};

}  // namespace host
