/*
 * Turns a JSON scene document into live objects in a World, and reads the build table that lists
 * the scene files. LoadScene first measures the document's nesting, then a Reader reads the
 * materials, walks the object tree creating objects with their parts and behaviours, and last
 * resolves what refers to other objects by name. While walking, the Reader only notes down
 * buttons, object references, animation paths and events, because their targets may come later in
 * the document. A fault ends the load by an exception, and LoadScene destroys what was created
 * before passing it on. New materials, inactive objects and disabled behaviours take effect only
 * after the reading and resolving have succeeded.
 */
#include "host/scene/loader.h"

#include "host/core/quote.h"
#include "host/scene/field_reader.h"
#include "host/scene/json_text.h"
#include "host/scene/mesh_reader.h"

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
#include <string_view>

#include <nlohmann/json.hpp>

namespace host {

namespace {

using nlohmann::json;

// Serves a single load: the lists it gathers are never cleared, and depth_ is not wound back when
// a fault leaves Objects early. The calls must run in the order Materials, Objects, Resolve, since
// sprites look up materials_ and Resolve works through the lists that Objects filled.
class Reader : public FieldReader {
 public:
  Reader(World& w, std::string file) : FieldReader(std::move(file)), w_(w) {}

  // Deeper trees than any scene needs would only run the reader off its stack.
  static constexpr int kMaxDepth = 64;

  // Reads one array of siblings and, through One, everything below them. One calls back here for
  // "children", so depth_ counts the object levels now open.
  void Objects(const json& arr, const JsonPath& path, ObjectId parent) {
    if (!arr.is_array()) Fail(path, "expected an array of objects");
    // The check comes before the loop, so 64 levels of objects are accepted, and a "children" key
    // on an object of the 64th level is refused even when its array is empty.
    if (depth_ >= kMaxDepth) Fail(path, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
    ++depth_;
    for (size_t i = 0; i < arr.size(); ++i) One(arr[i], JsonPath(path, i), parent);
    --depth_;
  }

  // Creates one object and fills it from its keys in a fixed order, not in the order of the
  // document. Some steps lean on earlier ones: the mesh collider on the mesh, and the children on
  // their parent's id.
  void One(const json& j, const JsonPath& path, ObjectId parent) {
    // A new part needs its key in this list as well as a reader below. "note" is listed but not
    // read, which leaves room for remarks in the scene file.
    CheckKeys(j, path,
              {"name", "tag", "active", "position", "rotation", "scale", "persistent", "sprite", "collider",
               "button", "audio", "particles", "animator", "text", "progress", "camera", "behaviours",
               "children", "note", "mesh", "meshCollider"});
    // Indexing a const json with a missing key is not allowed by the library, so the presence test
    // has to come before j["name"], and Fail must not return.
    if (!j.contains("name")) Fail(path, "object without a \"name\"");
    ObjectId id = w_.Create(Str(j["name"], JsonPath(path, "name")), parent);
    // Recorded at once, before any part is read, so that a fault in this object's own parts still
    // gets it destroyed. It also makes created_ list each parent ahead of its children.
    created_.push_back(id);
    // This reference is still used after the children have been created, so the World must keep an
    // object at the same address while others are added.
    Object& o = *w_.Get(id);
    if (const json* at = At(j, "tag")) o.tag = Str(*at, JsonPath(path, "tag"));
    if (const json* at = At(j, "position")) o.SetLocalPosition(V3(*at, JsonPath(path, "position"), 0));
    if (j.contains("rotation")) {
      const json& r = j["rotation"];
      // A plain number is a turn about z alone: 90 gives the angles (0, 0, 90). Anything else is
      // read as a vector.
      o.SetLocalEuler(r.is_number() ? Vec3{0, 0, Num(r, JsonPath(path, "rotation"))} : V3(r, JsonPath(path, "rotation"), 0));
    }
    if (j.contains("scale")) {
      const json& s = j["scale"];
      if (s.is_number()) {
        float v = Num(s, JsonPath(path, "scale"));
        // A single number scales x and y and leaves z at 1, so 2 gives (2, 2, 1).
        o.SetLocalScale({v, v, 1});
      } else {
        o.SetLocalScale(V3(s, JsonPath(path, "scale"), 1));
      }
    }
    if (const json* at = At(j, "sprite")) SpritePart(o, *at, JsonPath(path, "sprite"));
    if (const json* at = At(j, "collider")) ColliderPart(o, *at, JsonPath(path, "collider"));
    if (const json* at = At(j, "button")) ButtonPart(o, *at, JsonPath(path, "button"));
    if (const json* at = At(j, "audio")) AudioPart(o, *at, JsonPath(path, "audio"));
    if (const json* at = At(j, "particles")) ParticlePart(o, *at, JsonPath(path, "particles"));
    if (const json* at = At(j, "animator")) AnimatorPart(o, *at, JsonPath(path, "animator"));
    if (const json* at = At(j, "text")) TextPart(o, *at, JsonPath(path, "text"));
    if (const json* at = At(j, "progress")) ProgressPart(o, *at, JsonPath(path, "progress"));
    if (const json* at = At(j, "camera")) CameraPart(o, *at, JsonPath(path, "camera"));
    if (const json* at = At(j, "mesh")) o.mesh = ReadMesh(*this, *at, JsonPath(path, "mesh"));
    if (j.contains("meshCollider")) {
      o.meshCollider = ReadMeshCollider(*this, j["meshCollider"], JsonPath(path, "meshCollider"));
      // The object's own mesh replaces whatever mesh the collider part held, which is why "mesh"
      // is read before "meshCollider".
      if (o.mesh) o.meshCollider->mesh = *o.mesh;
    }
    if (j.contains("behaviours")) {
      const json& bs = j["behaviours"];
      if (!bs.is_array()) Fail(JsonPath(path, "behaviours"), "expected an array");
      for (size_t i = 0; i < bs.size(); ++i) BehaviourEntry(o, bs[i], JsonPath(JsonPath(path, "behaviours"), i));
    }
    // Runs after this object's parts and behaviours are in place, so an outer object is complete
    // before those inside it are begun, apart from the two flags below.
    if (const json* at = At(j, "children")) Objects(*at, JsonPath(path, "children"), id);
    // Activity and persistence last, so children are in place.
    if (j.contains("active") && !Bool(j["active"], JsonPath(path, "active"))) {
      pendingInactive_.push_back(id);
    }
    if (j.contains("persistent") && Bool(j["persistent"], JsonPath(path, "persistent"))) {
      // Only a true value reaches this test; a child that says "persistent": false is accepted.
      if (parent.valid()) Fail(JsonPath(path, "persistent"), "only a root object can survive scene loads");
      w_.SetPersistent(o, true);
    }
  }

  void SpritePart(Object& o, const json& j, const JsonPath& p) {
    CheckKeys(j, p, {"picture", "collection", "color", "order", "tiled", "size", "flipX", "material"});
    // Filled as a local and assigned to the object at the end. A key that is absent leaves the
    // default that Sprite itself gives; the other part readers work the same way.
    Sprite s;
    if (const json* at = At(j, "picture")) s.picture = AssetName(*at, JsonPath(p, "picture"));
    if (j.contains("collection")) {
      if (!j["collection"].is_array()) Fail(JsonPath(p, "collection"), "expected an array of picture names");
      for (size_t i = 0; i < j["collection"].size(); ++i)
        s.collection.push_back(AssetName(j["collection"][i], JsonPath(JsonPath(p, "collection"), i)));
    }
    // Makes sure the shown picture is one of the collection: picture "b" with collection ["a"]
    // gives ["a", "b"], while ["b", "a"] stays as it is. With no collection listed, the picture
    // becomes its only entry.
    if (!s.picture.empty() && std::find(s.collection.begin(), s.collection.end(), s.picture) == s.collection.end())
      s.collection.push_back(s.picture);
    if (const json* at = At(j, "color")) s.color = Col(*at, JsonPath(p, "color"));
    if (const json* at = At(j, "order")) s.sortingOrder = Int(*at, JsonPath(p, "order"));
    if (const json* at = At(j, "tiled")) s.tiled = Bool(*at, JsonPath(p, "tiled"));
    if (const json* at = At(j, "size")) s.size = V2(*at, JsonPath(p, "size"));
    if (const json* at = At(j, "flipX")) s.flipX = Bool(*at, JsonPath(p, "flipX"));
    if (j.contains("material")) {
      std::string m = Str(j["material"], JsonPath(p, "material"));
      // Looks only among this scene's entries. A material that an earlier scene made must be named
      // again under this scene's "materials" before a sprite can use it.
      auto it = materials_.find(m);
      if (it == materials_.end()) Fail(JsonPath(p, "material"), "no material named \"" + m + "\" in this scene's \"materials\"");
      s.material = it->second;
    }
    o.sprite = s;
  }

  void ColliderPart(Object& o, const json& j, const JsonPath& p) {
    CheckKeys(j, p, {"size", "offset", "trigger", "kind", "enabled"});
    BoxCollider c;
    if (const json* at = At(j, "size")) c.size = V3(*at, JsonPath(p, "size"), 1);
    if (const json* at = At(j, "offset")) c.offset = V3(*at, JsonPath(p, "offset"), 0);
    if (const json* at = At(j, "trigger")) c.trigger = Bool(*at, JsonPath(p, "trigger"));
    if (const json* at = At(j, "enabled")) c.enabled = Bool(*at, JsonPath(p, "enabled"));
    if (j.contains("kind")) {
      std::string k = Str(j["kind"], JsonPath(p, "kind"));
      if (k != "2d" && k != "3d") Fail(JsonPath(p, "kind"), "expected \"2d\" or \"3d\"");
      c.is2D = k == "2d";
    }
    o.collider = c;
  }

  void ButtonPart(Object& o, const json& j, const JsonPath& p) {
    CheckKeys(j, p, {"method", "target", "arg", "interactable", "dim", "size"});
    Button b;
    if (!j.contains("method")) Fail(p, "button without a \"method\"");
    b.method = Str(j["method"], JsonPath(p, "method"));
    if (const json* at = At(j, "target")) b.target = Str(*at, JsonPath(p, "target"));
    if (const json* at = At(j, "arg")) b.arg = Int(*at, JsonPath(p, "arg"));
    if (const json* at = At(j, "interactable")) b.interactable = Bool(*at, JsonPath(p, "interactable"));
    if (const json* at = At(j, "dim")) b.dimWhenOff = Bool(*at, JsonPath(p, "dim"));
    if (const json* at = At(j, "size")) b.size = V2(*at, JsonPath(p, "size"));
    o.button = b;
    // The target may be an object not yet created, and the behaviours of this object are not
    // attached yet either, so both lookups wait for Resolve. The path is kept as text because p
    // belongs to the caller and does not outlive this call.
    buttons_.push_back({o.id(), p.str()});
  }

  void AudioPart(Object& o, const json& j, const JsonPath& p) {
    CheckKeys(j, p, {"clip", "loop", "playOnAwake", "volume"});
    AudioSource a;
    if (!j.contains("clip")) Fail(p, "audio source without a \"clip\"");
    a.clip = AssetName(j["clip"], JsonPath(p, "clip"));
    if (const json* at = At(j, "loop")) a.loop = Bool(*at, JsonPath(p, "loop"));
    if (const json* at = At(j, "playOnAwake")) a.playOnAwake = Bool(*at, JsonPath(p, "playOnAwake"));
    if (const json* at = At(j, "volume")) a.volume = Num(*at, JsonPath(p, "volume"));
    o.audio = a;
  }

  void ParticlePart(Object& o, const json& j, const JsonPath& p) {
    CheckKeys(j, p, {"preset", "picture", "loop", "playOnAwake", "duration", "count", "speed", "lifetime", "size",
                     "gravity", "spread", "direction", "color", "order"});
    ParticleSystem s;
    if (const json* at = At(j, "preset")) s.preset = Str(*at, JsonPath(p, "preset"));
    static const std::set<std::string> presets{"smoke", "sparks", "confetti", "fireworks", "sand", "water", "stars"};
    // Also tests the default when "preset" is absent, so the default in ParticleSystem must be one
    // of these names. A new preset has to be added to the set too.
    if (!presets.count(s.preset)) Fail(JsonPath(p, "preset"), "unknown particle preset " + Quote(s.preset));
    if (const json* at = At(j, "picture")) s.picture = AssetName(*at, JsonPath(p, "picture"));
    if (const json* at = At(j, "loop")) s.loop = Bool(*at, JsonPath(p, "loop"));
    if (const json* at = At(j, "playOnAwake")) s.playOnAwake = Bool(*at, JsonPath(p, "playOnAwake"));
    if (const json* at = At(j, "duration")) s.duration = Num(*at, JsonPath(p, "duration"));
    if (const json* at = At(j, "count")) s.count = Int(*at, JsonPath(p, "count"));
    if (s.count < 0 || s.count > kMaxParticles)
      Fail(JsonPath(p, "count"), "count must be between 0 and " + std::to_string(kMaxParticles));
    if (const json* at = At(j, "speed")) s.speed = Num(*at, JsonPath(p, "speed"));
    if (const json* at = At(j, "lifetime")) s.lifetime = Num(*at, JsonPath(p, "lifetime"));
    if (const json* at = At(j, "size")) s.size = Num(*at, JsonPath(p, "size"));
    if (const json* at = At(j, "gravity")) s.gravity = Num(*at, JsonPath(p, "gravity"));
    if (const json* at = At(j, "spread")) s.spread = Num(*at, JsonPath(p, "spread"));
    if (const json* at = At(j, "direction")) s.direction = Num(*at, JsonPath(p, "direction"));
    if (const json* at = At(j, "color")) s.color = Col(*at, JsonPath(p, "color"));
    if (const json* at = At(j, "order")) s.sortingOrder = Int(*at, JsonPath(p, "order"));
    o.particles = s;
    // Room for as many as live at once (two bursts overlapping, or a loop's
    // longest lives), so that playing them in a frame allocates nothing.
    const double alive = s.loop ? s.count * std::max(0.0f, s.lifetime) * 1.4 + 1 : 2.0 * s.count;
    // Reserved on the object's own copy, after the assignment, because copying a vector need not
    // carry its spare capacity along. With count 10 and lifetime 2, a loop asks for 10 * 2 * 1.4 +
    // 1 = 29 places and a single run for 20, neither above kMaxParticles. A negative lifetime
    // counts as 0.
    o.particles->particles.reserve(static_cast<size_t>(std::min<double>(kMaxParticles, alive)));
  }

  void AnimatorPart(Object& o, const json& j, const JsonPath& p) {
    CheckKeys(j, p, {"states", "default", "enabled"});
    Animator a;
    if (const json* at = At(j, "enabled")) a.enabled = Bool(*at, JsonPath(p, "enabled"));
    if (j.contains("states")) {
      const json& st = j["states"];
      if (!st.is_object()) Fail(JsonPath(p, "states"), "expected an object of named states");
      const JsonPath states(p, "states");
      for (auto& [name, c] : Members(st)) {
        const JsonPath cp(states, name);
        CheckKeys(c, cp, {"length", "loop", "tracks", "events"});
        AnimClip clip;
        if (const json* at = At(c, "length")) clip.length = Num(*at, JsonPath(cp, "length"));
        // Stands outside the key test so that the default length is held to the same rule as a
        // given one.
        if (clip.length <= 0) Fail(JsonPath(cp, "length"), "length must be above 0");
        if (const json* at = At(c, "loop")) clip.loop = Bool(*at, JsonPath(cp, "loop"));
        if (c.contains("tracks")) {
          if (!c["tracks"].is_array()) Fail(JsonPath(cp, "tracks"), "expected an array");
          const JsonPath tracks(cp, "tracks");
          for (size_t i = 0; i < c["tracks"].size(); ++i) {
            const json& t = c["tracks"][i];
            const JsonPath tp(tracks, i);
            CheckKeys(t, tp, {"path", "property", "keys"});
            AnimTrack tr;
            if (const json* at = At(t, "path")) tr.path = Str(*at, JsonPath(tp, "path"));
            // value() gives a null when the key is absent, so a missing property and one of the
            // wrong type go through the same Str call with the same path.
            tr.property = Str(t.value("property", json()), JsonPath(tp, "property"));
            static const std::set<std::string> props{"position.x", "position.y", "position.z", "rotation.z",
                                                     "scale.x",    "scale.y",    "alpha",      "active"};
            if (!props.count(tr.property)) Fail(JsonPath(tp, "property"), "unknown property " + Quote(tr.property));
            // value() returns a copy, and binding it to a const reference keeps that copy alive to
            // the end of the block. A missing "keys" comes out as null and is refused by the array
            // test.
            const json& ks = t.value("keys", json());
            if (!ks.is_array() || ks.empty()) Fail(JsonPath(tp, "keys"), "expected an array of [time, value]");
            const JsonPath keys(tp, "keys");
            for (size_t k = 0; k < ks.size(); ++k) {
              const JsonPath kp(keys, k);
              if (!ks[k].is_array() || ks[k].size() != 2) Fail(kp, "expected [time, value]");
              tr.keys.push_back({Num(ks[k][0], JsonPath(kp, "0")), Num(ks[k][1], JsonPath(kp, "1"))});
            }
            // The path names a child, and children are read after the animator, so its existence
            // is checked in Resolve. An empty path has nothing to look up.
            if (!tr.path.empty()) animPaths_.push_back({o.id(), tr.path, tp.str()});
            clip.tracks.push_back(std::move(tr));
          }
        }
        if (c.contains("events")) {
          if (!c["events"].is_array()) Fail(JsonPath(cp, "events"), "expected an array");
          const JsonPath events(cp, "events");
          for (size_t i = 0; i < c["events"].size(); ++i) {
            const json& e = c["events"][i];
            const JsonPath ep(events, i);
            CheckKeys(e, ep, {"time", "method"});
            clip.events.push_back({Num(e.value("time", json()), JsonPath(ep, "time")), Str(e.value("method", json()), JsonPath(ep, "method"))});
            // The method must be published by a behaviour on this object, and behaviours are
            // attached after the animator is read, so this check waits as well.
            animEvents_.push_back({o.id(), clip.events.back().method, ep.str()});
          }
        }
        a.states[name] = std::move(clip);
      }
    }
    if (j.contains("default")) {
      a.defaultState = Str(j["default"], JsonPath(p, "default"));
      // Has to follow the loop over the states, which fills the map searched here. An animator
      // without a "default" is not checked.
      if (!a.states.count(a.defaultState)) Fail(JsonPath(p, "default"), "no state named " + Quote(a.defaultState));
    }
    o.animator = std::move(a);
  }

  void TextPart(Object& o, const json& j, const JsonPath& p) {
    CheckKeys(j, p, {"text", "size", "color", "order", "align", "wrap"});
    Text t;
    if (const json* at = At(j, "text")) t.text = Str(*at, JsonPath(p, "text"));
    if (const json* at = At(j, "size")) t.size = Num(*at, JsonPath(p, "size"));
    if (const json* at = At(j, "color")) t.color = Col(*at, JsonPath(p, "color"));
    if (const json* at = At(j, "order")) t.sortingOrder = Int(*at, JsonPath(p, "order"));
    if (j.contains("align")) {
      t.align = Str(j["align"], JsonPath(p, "align"));
      if (t.align != "left" && t.align != "center" && t.align != "right") Fail(JsonPath(p, "align"), "expected left, center or right");
    }
    if (const json* at = At(j, "wrap")) t.wrap = Num(*at, JsonPath(p, "wrap"));
    o.text = t;
  }

  void ProgressPart(Object& o, const json& j, const JsonPath& p) {
    CheckKeys(j, p, {"value", "size", "fill", "back", "order"});
    ProgressBar b;
    if (const json* at = At(j, "value")) b.value = Num(*at, JsonPath(p, "value"));
    if (const json* at = At(j, "size")) b.size = V2(*at, JsonPath(p, "size"));
    if (const json* at = At(j, "fill")) b.fill = Col(*at, JsonPath(p, "fill"));
    if (const json* at = At(j, "back")) b.back = Col(*at, JsonPath(p, "back"));
    if (const json* at = At(j, "order")) b.sortingOrder = Int(*at, JsonPath(p, "order"));
    o.progress = b;
  }

  void CameraPart(Object& o, const json& j, const JsonPath& p) {
    CheckKeys(j, p, {"size", "aspect", "background", "main"});
    Camera c;
    if (const json* at = At(j, "size")) c.size = Num(*at, JsonPath(p, "size"));
    if (c.size <= 0) Fail(JsonPath(p, "size"), "size must be above 0");
    if (const json* at = At(j, "aspect")) c.aspect = Num(*at, JsonPath(p, "aspect"));
    if (const json* at = At(j, "background")) c.background = Col(*at, JsonPath(p, "background"));
    if (const json* at = At(j, "main")) c.main = Bool(*at, JsonPath(p, "main"));
    o.camera = c;
  }

  void BehaviourEntry(Object& o, const json& j, const JsonPath& p) {
    // Shorthand: "Door" is read as {"kind": "Door"}. The second call gets an object, so it goes no
    // deeper, and messages keep the path of the original entry.
    if (j.is_string()) return BehaviourEntry(o, json{{"kind", j}}, p);
    CheckKeys(j, p, {"kind", "fields", "enabled"});
    std::string kind = Str(j.value("kind", json()), JsonPath(p, "kind"));
    const KindInfo* k = Kinds::Get().Find(kind);
    if (!k) Fail(JsonPath(p, "kind"), "unknown behaviour kind " + Quote(kind));
    // Attached before its fields are read, because the fields are written straight into the
    // instance. A fault in a field therefore leaves the behaviour on its object, to be removed
    // with it when the load is undone.
    Behaviour& b = w_.Attach(o, *k, false);
    if (j.contains("enabled") && !Bool(j["enabled"], JsonPath(p, "enabled"))) disabled_.push_back(b.id());
    if (j.contains("fields")) {
      const json& fs = j["fields"];
      if (!fs.is_object()) Fail(JsonPath(p, "fields"), "expected an object");
      const JsonPath fields(p, "fields");
      for (auto& [name, v] : Members(fs)) {
        const JsonPath fp(fields, name);
        const FieldInfo* fi = k->Field(name);
        if (!fi) Fail(fp, Quote(kind) + " has no field " + Quote(name));
        // The address carries no type, so fi->type alone decides the cast below. A field whose
        // declared type differs from the real member would overwrite the wrong bytes.
        void* addr = fi->address(b);
        switch (fi->type) {
          case FieldType::Float: *static_cast<float*>(addr) = Num(v, fp); break;
          case FieldType::Int: *static_cast<int*>(addr) = Int(v, fp); break;
          case FieldType::Bool: *static_cast<bool*>(addr) = Bool(v, fp); break;
          case FieldType::String: *static_cast<std::string*>(addr) = Str(v, fp); break;
          case FieldType::Vec3: *static_cast<Vec3*>(addr) = V3(v, fp, 0); break;
          case FieldType::Enum: {
            std::string s = Str(v, fp);
            // An enum is stored as its position in enumNames: with names Idle, Walk, Run, the text
            // "Walk" stores 1. The order of the names must therefore match the enum's values,
            // counting from 0.
            auto it = std::find(fi->enumNames.begin(), fi->enumNames.end(), s);
            if (it == fi->enumNames.end()) Fail(fp, Quote(s) + " is not a value of " + name);
            *static_cast<int*>(addr) = static_cast<int>(it - fi->enumNames.begin());
            break;
          }
          case FieldType::Object: {
            auto* ref = static_cast<ObjectRef*>(addr);
            ref->name = Str(v, fp);
            // Only the name is set so far; Resolve fills in the id through this pointer, so the
            // behaviour must stay at its address until then.
            refs_.push_back({b.id(), ref, fp.str()});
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
    const JsonPath root, p(root, "materials");
    if (!j.is_object()) Fail(p, "expected an object of named materials");
    for (auto& [name, m] : Members(j)) {
      const JsonPath mp(p, name);
      if (name.empty()) Fail(mp, "a material needs a name");
      CheckKeys(m, mp, {"offset", "note"});
      Vec2 offset{};
      // Read even when an earlier scene's material will be shared, so a malformed offset is a
      // fault either way. In that case the value read here goes unused.
      if (const json* at = At(m, "offset")) offset = V2(*at, JsonPath(mp, "offset"));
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
      // A button without a target calls its own object.
      Object* t = b.target.empty() ? &o : w_.FindPath(b.target);
      if (!t) Fail(path + "/target", "no object named " + Quote(b.target) + " in this scene");
      b.targetId = t->id();
      // Whether an argument is present selects the form of the method, not its value: "arg": 0
      // still needs a publisher that takes an int, and leaving the key out needs one that takes
      // nothing.
      if (!t->FindPublisher(b.method, b.arg.has_value()))
        Fail(path + "/method", "no behaviour on " + Quote(t->name) + " publishes " + b.method + (b.arg ? "(int)" : "()"));
    }
    for (auto& a : animPaths_)
      if (!w_.FindChild(*w_.Get(a.owner), a.path)) Fail(a.where + "/path", "no child " + Quote(a.path));
    for (auto& e : animEvents_) {
      if (!w_.Get(e.owner)->FindPublisher(e.method)) Fail(e.where + "/method", "no behaviour on this object publishes " + e.method + "()");
    }
    // Reached only when every check above has passed. The ids become pointers here, for LoadScene
    // to act on once it is past its error handling.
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

  // The host:: qualifier matters: without it the declaration would name a new function inside the
  // unnamed namespace, and the real LoadScene could not reach the private lists.
  friend LoadedScene host::LoadScene(World&, const json&, const std::string&);
};

}  // namespace

namespace {

// Any copy or recursive read of a value nested past kMaxJsonDepth would run
// off the stack, so a document made anywhere (a file's is bounded as it is
// read) is measured once, without recursion, before anything reads it.

// The path of the first value nested deeper than kMaxJsonDepth, or "".
std::string TooDeep(const json& doc) {
  // An open array or object, with the iterator already moved past the child being visited.
  struct Frame {
    const json* j;
    json::const_iterator it;
  };
  std::vector<Frame> stack;
  auto enter = [&](const json& j) {
    // Plain values open no frame, so the stack's size is the nesting depth of arrays and objects,
    // the same count that ParseJson limits.
    if (j.is_structured()) stack.push_back({&j, j.cbegin()});
  };
  enter(doc);
  while (!stack.empty()) {
    if (stack.size() > kMaxJsonDepth) {
      std::string path;
      // The innermost frame is left out, since none of its children has been visited. Each frame
      // before it gives one step, found just behind its iterator, such as "/objects/3". At least
      // one step is always added, so the result cannot be mistaken for the empty string that means
      // no fault.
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
    // Advanced before enter, whose push_back may move the frames and leave f dangling. The child
    // is part of the document, not of the stack, so it stays valid.
    ++f.it;
    enter(child);
  }
  return "";
}

}  // namespace

LoadedScene LoadScene(World& world, const json& doc, const std::string& file) {
  // Done before the Reader exists: nothing has been created yet, so there is nothing to undo.
  if (std::string deep = TooDeep(doc); !deep.empty())
    throw SceneError(file + ": " + EscapeControls(deep) + ": values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  Reader r(world, file);
  try {
    const JsonPath root, objects(root, "objects");
    r.CheckKeys(doc, root, {"objects", "note", "materials"});
    if (!doc.contains("objects")) r.Fail(root, "scene without \"objects\"");
    if (doc.contains("materials")) r.Materials(doc["materials"]);
    r.Objects(doc["objects"], objects, {});
    r.Resolve();
  } catch (...) {
    // Newest first, so children go before their parents. The lookup by id skips an object that is
    // already gone.
    for (auto it = r.created_.rbegin(); it != r.created_.rend(); ++it)
      if (Object* o = world.Get(*it)) world.Destroy(*o);
    world.Sweep();
    throw;
  }
  // A load that failed never gets here, so it leaves the World's materials as they were.
  for (auto& [name, m] : r.materials_) world.materials.Add(m);
  for (Object* o : r.inactive_) world.SetActive(*o, false);
  for (Behaviour* b : r.disabledB_) b->SetEnabled(false);
  // The ids come in document order, each parent directly followed by its descendants.
  return {r.created_};
}

json ReadJsonFile(const std::string& path, const char* what) {
  std::ifstream in(path);
  if (!in) throw SceneError(path + ": cannot open the " + what);
  try {
    std::string text;
    // The file is read in blocks until one comes back empty: 40000 bytes arrive as 16384, 16384
    // and 7232. An empty file gives an empty text, which the parser refuses as not valid JSON.
    char buf[16384];
    // A read error (a folder in place of the file) throws from the buffer.
    for (std::streamsize got; (got = in.rdbuf()->sgetn(buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(got));
    return ParseJson(text);
  } catch (const JsonError& e) {
    // This handler must stay ahead of the general one, because JsonError is itself a
    // std::exception and would otherwise be reported as a read failure.
    throw SceneError(path + ": not valid JSON: " + e.what());
  } catch (const std::exception& e) {
    // A read error (a folder in place of the file) comes as an ios failure.
    throw SceneError(path + ": cannot read the " + what + ": " + e.what());
  }
}

LoadedScene LoadSceneFile(World& world, const std::string& path) {
  // The path serves both to open the file and to lead the messages about its contents.
  return LoadScene(world, ReadJsonFile(path, "scene file"), path);
}

std::vector<std::string> LoadBuildTable(const std::string& dir) {
  std::string path = dir + "/build.json";
  json doc = ReadJsonFile(path, "build-index table");
  // The tests run left to right and stop at the first that fails. Indexing comes last because on a
  // json that is not const it would add a missing key, and on a non-object it would throw the
  // library's own error.
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    throw SceneError(path + ": /scenes: expected an array of scene files");
  std::vector<std::string> r;
  for (size_t i = 0; i < doc["scenes"].size(); ++i) {
    if (!doc["scenes"][i].is_string()) throw SceneError(path + ": /scenes/" + std::to_string(i) + ": expected a file name");
    std::string f = doc["scenes"][i].get<std::string>();
    // Two dots are refused anywhere in the name, so "a..b.json" fails as well as "../a.json".
    if (f.empty() || f == "." || f.find("..") != std::string::npos || f.find('/') != std::string::npos)
      throw SceneError(path + ": /scenes/" + std::to_string(i) + ": a scene file name, not a path");
    // Entries are neither skipped nor sorted, so a scene's position in the result is its position
    // in the table. With dir "assets/scenes", "mainmenu.json" becomes
    // "assets/scenes/mainmenu.json".
    r.push_back(dir + "/" + f);
  }
  // Every run starts at a build index: an empty table is the file's fault.
  if (r.empty()) throw SceneError(path + ": /scenes: lists no scene files");
  return r;
}

}  // namespace host
