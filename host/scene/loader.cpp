#include "host/scene/loader.h"

#include "host/core/quote.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <map>
#include <iterator>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace host {

namespace {

using nlohmann::json;

class Reader {
 public:
  Reader(World& w, std::string file) : w_(w), file_(std::move(file)) {}

  [[noreturn]] void Fail(const std::string& path, const std::string& msg) const {
    throw SceneError(file_ + ": " + EscapeControls(path.empty() ? "/" : path) + ": " + EscapeControls(msg));
  }

  void CheckKeys(const json& j, const std::string& path, std::initializer_list<const char*> allowed) const {
    if (!j.is_object()) Fail(path, "expected an object");
    for (auto& [k, v] : j.items()) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || k == a;
      if (!ok) Fail(path + "/" + k, "unknown key " + Quote(k));
    }
  }

  float Num(const json& j, const std::string& path) const {
    if (!j.is_number()) Fail(path, "expected a number");
    double v = j.get<double>();
    // Past the float range the value would turn into infinity on the way in.
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) Fail(path, "expected a finite number");
    return static_cast<float>(v);
  }
  int Int(const json& j, const std::string& path) const {
    if (!j.is_number_integer()) Fail(path, "expected an integer");
    // get<int> would wrap a wider value silently (a count of 2^32 + 5 reads as 5).
    if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)
                               : (j.get<int64_t>() < INT_MIN || j.get<int64_t>() > INT_MAX))
      Fail(path, "expected an integer from " + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX));
    return j.get<int>();
  }
  // Pictures and sounds are looked up by name in the built media folders; a
  // path would reach outside them.
  std::string AssetName(const json& j, const std::string& path) const {
    std::string s = Str(j, path);
    if (s.find('/') != std::string::npos || s.find('\\') != std::string::npos || s.find("..") != std::string::npos)
      Fail(path, "expected a name, not a path: " + Quote(s));
    return s;
  }
  bool Bool(const json& j, const std::string& path) const {
    if (!j.is_boolean()) Fail(path, "expected true or false");
    return j.get<bool>();
  }
  std::string Str(const json& j, const std::string& path) const {
    if (!j.is_string()) Fail(path, "expected a string");
    return j.get<std::string>();
  }
  Vec3 V3(const json& j, const std::string& path, float defZ) const {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) Fail(path, "expected [x, y] or [x, y, z]");
    return {Num(j[0], path + "/0"), Num(j[1], path + "/1"), j.size() == 3 ? Num(j[2], path + "/2") : defZ};
  }
  Vec2 V2(const json& j, const std::string& path) const {
    if (!j.is_array() || j.size() != 2) Fail(path, "expected [w, h]");
    return {Num(j[0], path + "/0"), Num(j[1], path + "/1")};
  }
  Color Col(const json& j, const std::string& path) const {
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      if (s.size() != 7 || s[0] != '#') Fail(path, "expected \"#rrggbb\" or [r, g, b, a]");
      // Six hex digits exactly: a number parser alone would take "#12345z" or "#-1-1-1".
      for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) Fail(path, "bad colour " + Quote(s));
      auto hex = [&](int i) { return std::stoi(s.substr(static_cast<size_t>(i), 2), nullptr, 16) / 255.0f; };
      return {hex(1), hex(3), hex(5), 1};
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) Fail(path, "expected [r, g, b] or [r, g, b, a]");
    return {Num(j[0], path + "/0"), Num(j[1], path + "/1"), Num(j[2], path + "/2"),
            j.size() == 4 ? Num(j[3], path + "/3") : 1.0f};
  }

  // Deeper trees than any scene needs would only run the reader off its stack.
  static constexpr int kMaxDepth = 64;

  void Objects(const json& arr, const std::string& path, ObjectId parent) {
    if (!arr.is_array()) Fail(path, "expected an array of objects");
    if (depth_ >= kMaxDepth) Fail(path, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
    ++depth_;
    for (size_t i = 0; i < arr.size(); ++i) One(arr[i], path + "/" + std::to_string(i), parent);
    --depth_;
  }

  void One(const json& j, const std::string& path, ObjectId parent) {
    CheckKeys(j, path,
              {"name", "tag", "active", "position", "rotation", "scale", "persistent", "sprite", "collider",
               "button", "audio", "particles", "animator", "text", "progress", "camera", "behaviours",
               "children", "note", "mesh", "meshCollider"});
    if (!j.contains("name")) Fail(path, "object without a \"name\"");
    ObjectId id = w_.Create(Str(j["name"], path + "/name"), parent);
    created_.push_back(id);
    Object& o = *w_.Get(id);
    if (j.contains("tag")) o.tag = Str(j["tag"], path + "/tag");
    if (j.contains("position")) o.localPosition = V3(j["position"], path + "/position", 0);
    if (j.contains("rotation")) {
      const json& r = j["rotation"];
      o.localEuler = r.is_number() ? Vec3{0, 0, Num(r, path + "/rotation")} : V3(r, path + "/rotation", 0);
    }
    if (j.contains("scale")) {
      const json& s = j["scale"];
      if (s.is_number()) {
        float v = Num(s, path + "/scale");
        o.localScale = {v, v, 1};
      } else {
        o.localScale = V3(s, path + "/scale", 1);
      }
    }
    if (j.contains("sprite")) SpritePart(o, j["sprite"], path + "/sprite");
    if (j.contains("collider")) ColliderPart(o, j["collider"], path + "/collider");
    if (j.contains("button")) ButtonPart(o, j["button"], path + "/button");
    if (j.contains("audio")) AudioPart(o, j["audio"], path + "/audio");
    if (j.contains("particles")) ParticlePart(o, j["particles"], path + "/particles");
    if (j.contains("animator")) AnimatorPart(o, j["animator"], path + "/animator");
    if (j.contains("text")) TextPart(o, j["text"], path + "/text");
    if (j.contains("progress")) ProgressPart(o, j["progress"], path + "/progress");
    if (j.contains("camera")) CameraPart(o, j["camera"], path + "/camera");
    if (j.contains("mesh")) o.mesh = ReadMesh(j["mesh"], file_, path + "/mesh");
    if (j.contains("meshCollider")) {
      o.meshCollider = ReadMeshCollider(j["meshCollider"], file_, path + "/meshCollider");
      if (o.mesh) o.meshCollider->mesh = *o.mesh;
    }
    if (j.contains("behaviours")) {
      const json& bs = j["behaviours"];
      if (!bs.is_array()) Fail(path + "/behaviours", "expected an array");
      for (size_t i = 0; i < bs.size(); ++i) BehaviourEntry(o, bs[i], path + "/behaviours/" + std::to_string(i));
    }
    if (j.contains("children")) Objects(j["children"], path + "/children", id);
    // Activity and persistence last, so children are in place.
    if (j.contains("active") && !Bool(j["active"], path + "/active")) {
      pendingInactive_.push_back(id);
    }
    if (j.contains("persistent") && Bool(j["persistent"], path + "/persistent")) {
      if (parent.valid()) Fail(path + "/persistent", "only a root object can survive scene loads");
      w_.SetPersistent(o, true);
    }
  }

  void SpritePart(Object& o, const json& j, const std::string& p) {
    CheckKeys(j, p, {"picture", "collection", "color", "order", "tiled", "size", "flipX", "material"});
    Sprite s;
    if (j.contains("picture")) s.picture = AssetName(j["picture"], p + "/picture");
    if (j.contains("collection")) {
      if (!j["collection"].is_array()) Fail(p + "/collection", "expected an array of picture names");
      for (size_t i = 0; i < j["collection"].size(); ++i)
        s.collection.push_back(AssetName(j["collection"][i], p + "/collection/" + std::to_string(i)));
    }
    if (!s.picture.empty() && std::find(s.collection.begin(), s.collection.end(), s.picture) == s.collection.end())
      s.collection.push_back(s.picture);
    if (j.contains("color")) s.color = Col(j["color"], p + "/color");
    if (j.contains("order")) s.sortingOrder = Int(j["order"], p + "/order");
    if (j.contains("tiled")) s.tiled = Bool(j["tiled"], p + "/tiled");
    if (j.contains("size")) s.size = V2(j["size"], p + "/size");
    if (j.contains("flipX")) s.flipX = Bool(j["flipX"], p + "/flipX");
    if (j.contains("material")) {
      std::string m = Str(j["material"], p + "/material");
      auto it = materials_.find(m);
      if (it == materials_.end()) Fail(p + "/material", "no material named \"" + m + "\" in this scene's \"materials\"");
      s.material = it->second;
    }
    o.sprite = s;
  }

  void ColliderPart(Object& o, const json& j, const std::string& p) {
    CheckKeys(j, p, {"size", "offset", "trigger", "kind", "enabled"});
    BoxCollider c;
    if (j.contains("size")) c.size = V3(j["size"], p + "/size", 1);
    if (j.contains("offset")) c.offset = V3(j["offset"], p + "/offset", 0);
    if (j.contains("trigger")) c.trigger = Bool(j["trigger"], p + "/trigger");
    if (j.contains("enabled")) c.enabled = Bool(j["enabled"], p + "/enabled");
    if (j.contains("kind")) {
      std::string k = Str(j["kind"], p + "/kind");
      if (k != "2d" && k != "3d") Fail(p + "/kind", "expected \"2d\" or \"3d\"");
      c.is2D = k == "2d";
    }
    o.collider = c;
  }

  void ButtonPart(Object& o, const json& j, const std::string& p) {
    CheckKeys(j, p, {"method", "target", "arg", "interactable", "dim", "size"});
    Button b;
    if (!j.contains("method")) Fail(p, "button without a \"method\"");
    b.method = Str(j["method"], p + "/method");
    if (j.contains("target")) b.target = Str(j["target"], p + "/target");
    if (j.contains("arg")) b.arg = Int(j["arg"], p + "/arg");
    if (j.contains("interactable")) b.interactable = Bool(j["interactable"], p + "/interactable");
    if (j.contains("dim")) b.dimWhenOff = Bool(j["dim"], p + "/dim");
    if (j.contains("size")) b.size = V2(j["size"], p + "/size");
    o.button = b;
    buttons_.push_back({o.id(), p});
  }

  void AudioPart(Object& o, const json& j, const std::string& p) {
    CheckKeys(j, p, {"clip", "loop", "playOnAwake", "volume"});
    AudioSource a;
    if (!j.contains("clip")) Fail(p, "audio source without a \"clip\"");
    a.clip = AssetName(j["clip"], p + "/clip");
    if (j.contains("loop")) a.loop = Bool(j["loop"], p + "/loop");
    if (j.contains("playOnAwake")) a.playOnAwake = Bool(j["playOnAwake"], p + "/playOnAwake");
    if (j.contains("volume")) a.volume = Num(j["volume"], p + "/volume");
    o.audio = a;
  }

  void ParticlePart(Object& o, const json& j, const std::string& p) {
    CheckKeys(j, p, {"preset", "picture", "loop", "playOnAwake", "duration", "count", "speed", "lifetime", "size",
                     "gravity", "spread", "direction", "color", "order"});
    ParticleSystem s;
    if (j.contains("preset")) s.preset = Str(j["preset"], p + "/preset");
    static const std::set<std::string> presets{"smoke", "sparks", "confetti", "fireworks", "sand", "water", "stars"};
    if (!presets.count(s.preset)) Fail(p + "/preset", "unknown particle preset " + Quote(s.preset));
    if (j.contains("picture")) s.picture = AssetName(j["picture"], p + "/picture");
    if (j.contains("loop")) s.loop = Bool(j["loop"], p + "/loop");
    if (j.contains("playOnAwake")) s.playOnAwake = Bool(j["playOnAwake"], p + "/playOnAwake");
    if (j.contains("duration")) s.duration = Num(j["duration"], p + "/duration");
    if (j.contains("count")) s.count = Int(j["count"], p + "/count");
    if (s.count < 0 || s.count > 2000) Fail(p + "/count", "count must be between 0 and 2000");
    if (j.contains("speed")) s.speed = Num(j["speed"], p + "/speed");
    if (j.contains("lifetime")) s.lifetime = Num(j["lifetime"], p + "/lifetime");
    if (j.contains("size")) s.size = Num(j["size"], p + "/size");
    if (j.contains("gravity")) s.gravity = Num(j["gravity"], p + "/gravity");
    if (j.contains("spread")) s.spread = Num(j["spread"], p + "/spread");
    if (j.contains("direction")) s.direction = Num(j["direction"], p + "/direction");
    if (j.contains("color")) s.color = Col(j["color"], p + "/color");
    if (j.contains("order")) s.sortingOrder = Int(j["order"], p + "/order");
    o.particles = s;
    // Room for as many as live at once (two bursts overlapping, or a loop's
    // longest lives), so that playing them in a frame allocates nothing.
    const double alive = s.loop ? s.count * std::max(0.0f, s.lifetime) * 1.4 + 1 : 2.0 * s.count;
    o.particles->particles.reserve(static_cast<size_t>(std::min(2000.0, alive)));
  }

  void AnimatorPart(Object& o, const json& j, const std::string& p) {
    CheckKeys(j, p, {"states", "default", "enabled"});
    Animator a;
    if (j.contains("enabled")) a.enabled = Bool(j["enabled"], p + "/enabled");
    if (j.contains("states")) {
      const json& st = j["states"];
      if (!st.is_object()) Fail(p + "/states", "expected an object of named states");
      for (auto& [name, c] : st.items()) {
        std::string cp = p + "/states/" + name;
        CheckKeys(c, cp, {"length", "loop", "tracks", "events"});
        AnimClip clip;
        if (c.contains("length")) clip.length = Num(c["length"], cp + "/length");
        if (clip.length <= 0) Fail(cp + "/length", "length must be above 0");
        if (c.contains("loop")) clip.loop = Bool(c["loop"], cp + "/loop");
        if (c.contains("tracks")) {
          if (!c["tracks"].is_array()) Fail(cp + "/tracks", "expected an array");
          for (size_t i = 0; i < c["tracks"].size(); ++i) {
            const json& t = c["tracks"][i];
            std::string tp = cp + "/tracks/" + std::to_string(i);
            CheckKeys(t, tp, {"path", "property", "keys"});
            AnimTrack tr;
            if (t.contains("path")) tr.path = Str(t["path"], tp + "/path");
            tr.property = Str(t.value("property", json()), tp + "/property");
            static const std::set<std::string> props{"position.x", "position.y", "position.z", "rotation.z",
                                                     "scale.x",    "scale.y",    "alpha",      "active"};
            if (!props.count(tr.property)) Fail(tp + "/property", "unknown property " + Quote(tr.property));
            const json& ks = t.value("keys", json());
            if (!ks.is_array() || ks.empty()) Fail(tp + "/keys", "expected an array of [time, value]");
            for (size_t k = 0; k < ks.size(); ++k) {
              std::string kp = tp + "/keys/" + std::to_string(k);
              if (!ks[k].is_array() || ks[k].size() != 2) Fail(kp, "expected [time, value]");
              tr.keys.push_back({Num(ks[k][0], kp + "/0"), Num(ks[k][1], kp + "/1")});
            }
            if (!tr.path.empty()) animPaths_.push_back({o.id(), tr.path, tp});
            clip.tracks.push_back(std::move(tr));
          }
        }
        if (c.contains("events")) {
          if (!c["events"].is_array()) Fail(cp + "/events", "expected an array");
          for (size_t i = 0; i < c["events"].size(); ++i) {
            const json& e = c["events"][i];
            std::string ep = cp + "/events/" + std::to_string(i);
            CheckKeys(e, ep, {"time", "method"});
            clip.events.push_back({Num(e.value("time", json()), ep + "/time"), Str(e.value("method", json()), ep + "/method")});
            animEvents_.push_back({o.id(), clip.events.back().method, ep});
          }
        }
        a.states[name] = std::move(clip);
      }
    }
    if (j.contains("default")) {
      a.defaultState = Str(j["default"], p + "/default");
      if (!a.states.count(a.defaultState)) Fail(p + "/default", "no state named " + Quote(a.defaultState));
    }
    o.animator = std::move(a);
  }

  void TextPart(Object& o, const json& j, const std::string& p) {
    CheckKeys(j, p, {"text", "size", "color", "order", "align", "wrap"});
    Text t;
    if (j.contains("text")) t.text = Str(j["text"], p + "/text");
    if (j.contains("size")) t.size = Num(j["size"], p + "/size");
    if (j.contains("color")) t.color = Col(j["color"], p + "/color");
    if (j.contains("order")) t.sortingOrder = Int(j["order"], p + "/order");
    if (j.contains("align")) {
      t.align = Str(j["align"], p + "/align");
      if (t.align != "left" && t.align != "center" && t.align != "right") Fail(p + "/align", "expected left, center or right");
    }
    if (j.contains("wrap")) t.wrap = Num(j["wrap"], p + "/wrap");
    o.text = t;
  }

  void ProgressPart(Object& o, const json& j, const std::string& p) {
    CheckKeys(j, p, {"value", "size", "fill", "back", "order"});
    ProgressBar b;
    if (j.contains("value")) b.value = Num(j["value"], p + "/value");
    if (j.contains("size")) b.size = V2(j["size"], p + "/size");
    if (j.contains("fill")) b.fill = Col(j["fill"], p + "/fill");
    if (j.contains("back")) b.back = Col(j["back"], p + "/back");
    if (j.contains("order")) b.sortingOrder = Int(j["order"], p + "/order");
    o.progress = b;
  }

  void CameraPart(Object& o, const json& j, const std::string& p) {
    CheckKeys(j, p, {"size", "aspect", "background", "main"});
    Camera c;
    if (j.contains("size")) c.size = Num(j["size"], p + "/size");
    if (c.size <= 0) Fail(p + "/size", "size must be above 0");
    if (j.contains("aspect")) c.aspect = Num(j["aspect"], p + "/aspect");
    if (j.contains("background")) c.background = Col(j["background"], p + "/background");
    if (j.contains("main")) c.main = Bool(j["main"], p + "/main");
    o.camera = c;
  }

  void BehaviourEntry(Object& o, const json& j, const std::string& p) {
    if (j.is_string()) return BehaviourEntry(o, json{{"kind", j}}, p);
    CheckKeys(j, p, {"kind", "fields", "enabled"});
    std::string kind = Str(j.value("kind", json()), p + "/kind");
    const KindInfo* k = Kinds::Get().Find(kind);
    if (!k) Fail(p + "/kind", "unknown behaviour kind " + Quote(kind));
    Behaviour& b = w_.Attach(o, *k, false);
    if (j.contains("enabled") && !Bool(j["enabled"], p + "/enabled")) disabled_.push_back(b.id());
    if (j.contains("fields")) {
      const json& fs = j["fields"];
      if (!fs.is_object()) Fail(p + "/fields", "expected an object");
      for (auto& [name, v] : fs.items()) {
        std::string fp = p + "/fields/" + name;
        const FieldInfo* fi = k->Field(name);
        if (!fi) Fail(fp, Quote(kind) + " has no field " + Quote(name));
        void* addr = fi->address(b);
        switch (fi->type) {
          case FieldType::Float: *static_cast<float*>(addr) = Num(v, fp); break;
          case FieldType::Int: *static_cast<int*>(addr) = Int(v, fp); break;
          case FieldType::Bool: *static_cast<bool*>(addr) = Bool(v, fp); break;
          case FieldType::String: *static_cast<std::string*>(addr) = Str(v, fp); break;
          case FieldType::Vec3: *static_cast<Vec3*>(addr) = V3(v, fp, 0); break;
          case FieldType::Enum: {
            std::string s = Str(v, fp);
            auto it = std::find(fi->enumNames.begin(), fi->enumNames.end(), s);
            if (it == fi->enumNames.end()) Fail(fp, Quote(s) + " is not a value of " + name);
            *static_cast<int*>(addr) = static_cast<int>(it - fi->enumNames.begin());
            break;
          }
          case FieldType::Object: {
            auto* ref = static_cast<ObjectRef*>(addr);
            ref->name = Str(v, fp);
            refs_.push_back({b.id(), ref, fp});
            break;
          }
        }
      }
    }
  }

  // Named materials, before the objects that use them. One that an earlier
  // scene made is shared as it stands; a new one joins the run's materials
  // only once the whole scene has loaded.
  void Materials(const json& j) {
    const std::string p = "/materials";
    if (!j.is_object()) Fail(p, "expected an object of named materials");
    for (auto& [name, m] : j.items()) {
      const std::string mp = p + "/" + name;
      if (name.empty()) Fail(mp, "a material needs a name");
      CheckKeys(m, mp, {"offset", "note"});
      Vec2 offset{};
      if (m.contains("offset")) offset = V2(m["offset"], mp + "/offset");
      auto existing = w_.materials.Find(name);
      materials_[name] = existing ? existing : std::make_shared<Material>(Material{name, offset});
    }
  }

  // Cross-references, once every object exists.
  void Resolve() {
    for (auto& r : refs_) {
      Object* t = w_.FindPath(r.ref->name);
      if (!t) Fail(r.path, "no object named " + Quote(r.ref->name) + " in this scene");
      r.ref->id = t->id();
    }
    for (auto& [id, path] : buttons_) {
      Object& o = *w_.Get(id);
      Button& b = *o.button;
      Object* t = b.target.empty() ? &o : w_.FindPath(b.target);
      if (!t) Fail(path + "/target", "no object named " + Quote(b.target) + " in this scene");
      b.targetId = t->id();
      if (!t->FindPublisher(b.method, b.arg.has_value()))
        Fail(path + "/method", "no behaviour on " + Quote(t->name) + " publishes " + b.method + (b.arg ? "(int)" : "()"));
    }
    for (auto& a : animPaths_)
      if (!w_.FindChild(*w_.Get(a.owner), a.path)) Fail(a.where + "/path", "no child " + Quote(a.path));
    for (auto& e : animEvents_) {
      if (!w_.Get(e.owner)->FindPublisher(e.method)) Fail(e.where + "/method", "no behaviour on this object publishes " + e.method + "()");
    }
    for (ObjectId id : pendingInactive_) SetInactive(id);
    for (BehaviourId id : disabled_) Disable(id);
  }

  void SetInactive(ObjectId id) {
    // Not yet awake: no disable callbacks to send.
    Object& o = *w_.Get(id);
    inactive_.push_back(&o);
  }
  void Disable(BehaviourId id) { disabledB_.push_back(w_.Get(id)); }

  World& w_;
  std::string file_;
  int depth_ = 0;
  std::vector<ObjectId> created_;
  std::vector<ObjectId> pendingInactive_;
  std::vector<BehaviourId> disabled_;
  std::vector<Object*> inactive_;
  std::vector<Behaviour*> disabledB_;
  struct Ref {
    BehaviourId owner;
    ObjectRef* ref;
    std::string path;
  };
  std::vector<Ref> refs_;
  std::vector<std::pair<ObjectId, std::string>> buttons_;
  struct PathCheck {
    ObjectId owner;
    std::string path, where;
  };
  std::vector<PathCheck> animPaths_;
  struct EventCheck {
    ObjectId owner;
    std::string method, where;
  };
  std::vector<EventCheck> animEvents_;
  std::map<std::string, std::shared_ptr<Material>> materials_;

  friend LoadedScene host::LoadScene(World&, const json&, const std::string&);
};

}  // namespace

namespace {

// Any copy or recursive read of a value nested past this would run off the
// stack, so the whole document is measured once, without recursion, before
// anything reads it. Real scenes stay far below (64 levels of objects).
constexpr size_t kMaxJsonDepth = 256;

// The path of the first value nested deeper than kMaxJsonDepth, or "".
std::string TooDeep(const json& doc) {
  struct Frame {
    const json* j;
    json::const_iterator it;
  };
  std::vector<Frame> stack;
  auto enter = [&](const json& j) {
    if (j.is_structured()) stack.push_back({&j, j.cbegin()});
  };
  enter(doc);
  while (!stack.empty()) {
    if (stack.size() > kMaxJsonDepth) {
      std::string path;
      for (size_t k = 0; k + 1 < stack.size(); ++k) {
        const Frame& f = stack[k];
        auto at = std::prev(f.it);
        path += "/" + (f.j->is_object() ? at.key() : std::to_string(std::distance(f.j->cbegin(), at)));
      }
      return path;
    }
    Frame& f = stack.back();
    if (f.it == f.j->cend()) {
      stack.pop_back();
      continue;
    }
    const json& child = *f.it;
    ++f.it;
    enter(child);
  }
  return "";
}

}  // namespace

LoadedScene LoadScene(World& world, const json& doc, const std::string& file) {
  if (std::string deep = TooDeep(doc); !deep.empty())
    throw SceneError(file + ": " + EscapeControls(deep) + ": values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  Reader r(world, file);
  try {
    r.CheckKeys(doc, "", {"objects", "note", "materials"});
    if (!doc.contains("objects")) r.Fail("", "scene without \"objects\"");
    if (doc.contains("materials")) r.Materials(doc["materials"]);
    r.Objects(doc["objects"], "/objects", {});
    r.Resolve();
  } catch (...) {
    for (auto it = r.created_.rbegin(); it != r.created_.rend(); ++it)
      if (Object* o = world.Get(*it)) world.Destroy(*o);
    world.Sweep();
    throw;
  }
  for (auto& [name, m] : r.materials_) world.materials.Add(m);
  for (Object* o : r.inactive_) world.SetActive(*o, false);
  for (Behaviour* b : r.disabledB_) b->SetEnabled(false);
  return {r.created_};
}

json ReadJsonFile(const std::string& path, const char* what) {
  std::ifstream in(path);
  if (!in) throw SceneError(path + ": cannot open the " + what);
  try {
    return json::parse(in);
  } catch (const json::exception& e) {
    // parse_error, and out_of_range for a number such as 1e400.
    throw SceneError(path + ": not valid JSON: " + e.what());
  } catch (const std::exception& e) {
    // A read error (a folder in place of the file) comes as an ios failure.
    throw SceneError(path + ": cannot read the " + what + ": " + e.what());
  }
}

LoadedScene LoadSceneFile(World& world, const std::string& path) {
  return LoadScene(world, ReadJsonFile(path, "scene file"), path);
}

std::vector<std::string> LoadBuildTable(const std::string& dir) {
  std::string path = dir + "/build.json";
  json doc = ReadJsonFile(path, "build-index table");
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    throw SceneError(path + ": /scenes: expected an array of scene files");
  std::vector<std::string> r;
  for (size_t i = 0; i < doc["scenes"].size(); ++i) {
    if (!doc["scenes"][i].is_string()) throw SceneError(path + ": /scenes/" + std::to_string(i) + ": expected a file name");
    std::string f = doc["scenes"][i].get<std::string>();
    if (f.empty() || f == "." || f.find("..") != std::string::npos || f.find('/') != std::string::npos)
      throw SceneError(path + ": /scenes/" + std::to_string(i) + ": a scene file name, not a path");
    r.push_back(dir + "/" + f);
  }
  return r;
}

}  // namespace host
