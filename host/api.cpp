/*
 * Carries out the operations that stage scripts call by acting on the current host: its world of
 * objects, scheduler, tweens, pointer, platform and trace. A typical call resolves its Target to
 * an Object at that moment, checks that the object has the part it needs, then writes to the part
 * or hands the work to the host. A missing object or part leaves as a HostError, thrown before
 * anything is changed. No state is kept here between calls, so a host must be current; Describe
 * and GetBehaviour ask for one with TryCurrent and cope when there is none.
 */
#include "host/api.h"

#include <random>

#include <nlohmann/json.hpp>

#include "host/core/quote.h"
#include "host/host.h"

namespace host {

namespace {
Host& H() { return Host::Current(); }
World& W() { return Host::Current().world(); }
}  // namespace

// Target --------------------------------------------------------------------------

Target::Target(const ObjectRef& r) : name_(r.name), id_(r.id), byId_(true) {}
// Only the id is taken, so Describe has to ask the world for the name.
Target::Target(Object& o) : id_(o.id()), byId_(true) {}

// An id is final: if its object is gone the result is null, even when another object now has the
// name that the scene reference was written with.
Object* Target::TryResolve() const {
  if (byId_) return W().Get(id_);
  return W().Find(name_);
}

Object& Target::Resolve() const {
  if (Object* o = TryResolve()) return *o;
  throw HostError("missing object " + Describe());
}

// The name as written is preferred, since it still helps after the object has gone. A target made
// from an Object has no name of its own, so its id is looked up; if that fails too, the fixed text
// stands in.
std::string Target::Describe() const {
  if (!name_.empty() || !byId_) return Quote(name_);
  if (Host* h = Host::TryCurrent())
    if (Object* o = h->world().Get(id_)) return Quote(o->name);
  return "(a destroyed object)";
}

Object& Behaviour::object() const {
  if (owner_) return *owner_;  // set on attach; the object owns this, so it is live
  // Without an owner pointer the handle is looked up instead, and a handle that finds nothing
  // becomes an error rather than a null reference.
  Object* o = Host::Current().world().Get(object_);
  if (!o) throw HostError("behaviour " + kind_->name + " has lost its object");
  return *o;
}

// Behaviour-side operations ---------------------------------------------------------

void Behaviour::Schedule(std::string_view method, float delay) {
  Host& h = H();
  // Checking now makes a misspelt name fail at the call that wrote it, not when the delay runs
  // out. Methods that take an int live in intMethods, so they cannot be scheduled.
  auto it = kind_->methods.find(method);
  if (it == kind_->methods.end())
    throw HostError("Schedule: unknown method \"" + std::string(method) + "\" on " + kind_->name);
  // The due time is absolute on the host's clock, and a negative delay counts as none: at time
  // 12.5, a delay of 0.5 gives 13.0 and a delay of -1 gives 12.5.
  h.scheduler().Add(id_, it->first, h.time() + static_cast<double>(std::max(0.0f, delay)));
}

// The target is resolved once, here, and the tween is given its id, so a later change of name does
// not redirect it. The last argument ties the tween to this behaviour, which need not sit on the
// object being moved.
void Behaviour::Move(const Target& obj, Axes to, TweenOpts o) {
  H().tweens().Start(TweenKind::Move, obj.Resolve().id(), to, o, id_);
}
void Behaviour::Scale(const Target& obj, Axes to, TweenOpts o) {
  H().tweens().Start(TweenKind::Scale, obj.Resolve().id(), to, o, id_);
}
void Behaviour::Rotate(const Target& obj, Axes to, TweenOpts o) {
  H().tweens().Start(TweenKind::Rotate, obj.Resolve().id(), to, o, id_);
}
void Behaviour::Punch(const Target& obj, Axes by, TweenOpts o) {
  H().tweens().Start(TweenKind::Punch, obj.Resolve().id(), by, o, id_);
}

// Lookup, scenes, process -------------------------------------------------------------

Object& Find(std::string_view name) { return Target(name).Resolve(); }
// Gives null where Find throws, for objects that a scene may or may not have.
Object* TryFind(std::string_view name) { return W().Find(name); }

void LoadStage(int index) { H().RequestLoad(index); }
int BuildIndex() { return H().sceneIndex(); }
std::string Setting(std::string_view key) { return H().setting(key); }
void SetMuted(bool on) { H().SetMuted(on); }
bool IsMuted() { return H().muted(); }
void Spawn(const std::string& prefab) { H().Spawn(prefab); }
int SceneCount() { return H().sceneCount(); }
void QuitApp() { H().RequestQuit(); }
void Log(const std::string& text) { H().GameLog(text); }

void OpenUrl(const std::string& url) {
  Host& h = H();
  // Traced before the platform is asked, so the record exists even if opening the address fails.
  h.trace().Event(h.frame(), h.time(), "url", {{"url", url}});
  h.platform().OpenUrl(url);
}

void TraceEvent(const std::string& event, const nlohmann::json& fields) {
  Host& h = H();
  h.trace().Event(h.frame(), h.time(), event, fields);
}

bool CanSaveRecording() { return H().platform().CanSaveRecording(); }
void SaveRecording() { H().platform().SaveRecording(); }

void SetLandscapeLeft() { H().platform().SetLandscapeLeft(); }
void SetFullScreen(bool on) { H().platform().SetFullScreen(on); }
void ShowCursor() { H().platform().ShowCursor(); }

// Parts -----------------------------------------------------------------------------

namespace {
Sprite& SpriteOf(Object& o) {
  if (!o.sprite) throw HostError(Quote(o.name) + " has no sprite");
  return *o.sprite;
}
}  // namespace

void SetSpriteColor(const Target& obj, float r, float g, float b, float a) {
  Object& o = obj.Resolve();
  // Alpha is kept as given: rubbing tasks count progress past 1.
  if (o.sprite) o.sprite->color = {r, g, b, a};
  else if (o.text) o.text->color = {r, g, b, a};
  else throw HostError(Quote(o.name) + " has no sprite");
}

Color GetSpriteColor(const Target& obj) {
  Object& o = obj.Resolve();
  if (!o.sprite && o.text) return o.text->color;  // the sprite first: it sits on the object's first line
  // Reached with a sprite or with neither part; in the second case SpriteOf throws.
  return SpriteOf(o).color;
}

void SetSprite(const Target& obj, const std::string& picture) {
  Object& o = obj.Resolve();
  Sprite& s = SpriteOf(o);
  // A picture must be listed in the sprite's own collection; otherwise the throw leaves the old
  // picture in place.
  if (std::find(s.collection.begin(), s.collection.end(), picture) == s.collection.end())
    throw HostError(Quote(o.name) + " has no picture " + Quote(picture) + " in its collection");
  s.picture = picture;
}

void SetSortingOrder(const Target& obj, int order) {
  Object& o = obj.Resolve();
  // The first part found takes the order and the others are left alone. GetSortingOrder tests in
  // the same sequence, so it reads back the value set here; keep the two in step.
  if (o.sprite) o.sprite->sortingOrder = order;
  else if (o.text) o.text->sortingOrder = order;
  else if (o.particles) o.particles->sortingOrder = order;
  else throw HostError(Quote(o.name) + " has no sprite");
}

int GetSortingOrder(const Target& obj) {
  Object& o = obj.Resolve();
  if (o.sprite) return o.sprite->sortingOrder;
  if (o.text) return o.text->sortingOrder;
  if (o.particles) return o.particles->sortingOrder;
  throw HostError(Quote(o.name) + " has no sprite");
}

void EnableButton(const Target& obj, bool on) {
  Object& o = obj.Resolve();
  if (!o.button) throw HostError(Quote(o.name) + " has no button");
  o.button->interactable = on;
}

void EnableCollider(const Target& obj, bool on) {
  Object& o = obj.Resolve();
  if (!o.collider) throw HostError(Quote(o.name) + " has no box collider");
  o.collider->enabled = on;
}

void EnableAnimator(const Target& obj, bool on) {
  Object& o = obj.Resolve();
  if (!o.animator) throw HostError(Quote(o.name) + " has no animator");
  o.animator->enabled = on;
}

void PlaySound(const Target& obj) { H().PlaySound(obj.Resolve()); }
void StopSound(const Target& obj) { H().StopSound(obj.Resolve()); }
bool IsSoundPlaying(const Target& obj) { return H().IsSoundPlaying(obj.Resolve()); }
void PlayParticles(const Target& obj) { H().PlayParticles(obj.Resolve()); }
void StopParticles(const Target& obj) { H().StopParticles(obj.Resolve()); }

bool IsParticlesPlaying(const Target& obj) {
  Object& o = obj.Resolve();
  if (!o.particles) throw HostError(Quote(o.name) + " has no particle system");
  // Particles already given off outlive the playing flag, so a caller waiting for false waits
  // until the last one has gone.
  return o.particles->playing || !o.particles->particles.empty();
}

void SetText(const Target& obj, const std::string& text) {
  Object& o = obj.Resolve();
  if (!o.text) throw HostError(Quote(o.name) + " has no text");
  o.text->text = text;
}

void SetProgress(const Target& obj, float value) {
  Object& o = obj.Resolve();
  if (!o.progress) throw HostError(Quote(o.name) + " has no progress bar");
  // Out-of-range values are pinned, so 1.3 is stored as 1 and -0.2 as 0. Sprite alpha, by
  // contrast, may run past 1.
  o.progress->value = std::clamp(value, 0.0f, 1.0f);
}

float GetProgress(const Target& obj) {
  Object& o = obj.Resolve();
  if (!o.progress) throw HostError(Quote(o.name) + " has no progress bar");
  return o.progress->value;
}

void PlayAnimation(const Target& obj, const std::string& state) { H().PlayAnimation(obj.Resolve(), state); }
void ResetAnimator(const Target& obj) { H().ResetAnimator(obj.Resolve()); }

// Objects ---------------------------------------------------------------------------

void SetActive(const Target& obj, bool on) { W().SetActive(obj.Resolve(), on); }
// Can still be false after SetActive(obj, true) when a parent is off; IsActiveSelf reads the
// object's own flag.
bool IsActive(const Target& obj) { return obj.Resolve().activeInHierarchy(); }
void SetTag(const Target& obj, const std::string& tag) { obj.Resolve().tag = tag; }
std::string NameOf(const Target& obj) { return obj.Resolve().name; }
std::string TagOf(const Target& obj) { return obj.Resolve().tag; }
// Both ends are resolved before the world is called, so a missing one leaves the old parent in
// place.
void SetParent(const Target& child, const Target& parent) { W().SetParent(child.Resolve(), &parent.Resolve()); }
void DestroyObject(const Target& obj) { W().Destroy(obj.Resolve()); }
void KeepAcrossLoads(const Target& obj) { W().SetPersistent(obj.Resolve(), true); }

// World values depend on the parents, so they go through the World; the local forms go straight to
// the object.
Vec3 GetPosition(const Target& obj) { return W().WorldPosition(obj.Resolve()); }
void SetPosition(const Target& obj, Vec3 p) { W().SetWorldPosition(obj.Resolve(), p); }
Vec3 GetLocalPosition(const Target& obj) { return obj.Resolve().localPosition(); }
void SetLocalPosition(const Target& obj, Vec3 p) { obj.Resolve().SetLocalPosition(p); }
Vec3 GetLocalScale(const Target& obj) { return obj.Resolve().localScale(); }
void SetLocalScale(const Target& obj, Vec3 s) { obj.Resolve().SetLocalScale(s); }
Vec3 GetRotation(const Target& obj) { return W().WorldEuler(obj.Resolve()); }
void SetRotation(const Target& obj, Vec3 e) { W().SetWorldEuler(obj.Resolve(), e); }
void TurnBy(const Target& obj, Vec3 e) {
  Object& o = obj.Resolve();
  // The angles are added one by one and not wrapped here: 350 degrees turned by 20 hands on 370.
  o.SetLocalEuler(o.localEuler() + e);
}

// Behaviours --------------------------------------------------------------------------

const KindInfo& KindOf(std::type_index type) {
  // AttachComponent<T> comes through here, so T must have been registered with Register<T>. The
  // name in the error is the compiler's own spelling of the type, which may not match the source.
  const KindInfo* k = Kinds::Get().Find(type);
  if (!k) throw HostError(std::string("behaviour type not registered: ") + type.name());
  return *k;
}

Behaviour& AttachKind(const Target& obj, const KindInfo& kind) { return W().Attach(obj.Resolve(), kind); }

Behaviour& AttachComponent(const Target& obj, std::string_view kind) {
  // The kind is looked up before the object, so with both missing the error names the kind.
  const KindInfo* k = Kinds::Get().Find(kind);
  if (!k) throw HostError("unknown behaviour kind \"" + std::string(kind) + "\"");
  return AttachKind(obj, *k);
}

void DestroyComponent(const Target& obj, std::string_view kind) {
  // An object without this kind is left as it is, but a missing object still throws.
  if (Behaviour* b = obj.Resolve().FindBehaviour(kind)) W().Destroy(*b);
}

Behaviour* GetComponent(const Target& obj, std::string_view kind) { return obj.Resolve().FindBehaviour(kind); }

void PauseTweens(const Target& obj) { H().tweens().Pause(obj.Resolve().id()); }
void ResumeTweens(const Target& obj) { H().tweens().Resume(obj.Resolve().id()); }
void StopTweens(const Target& obj) { H().tweens().Stop(obj.Resolve().id()); }

// Camera, input, time -------------------------------------------------------------------

Object& MainCamera() {
  if (Object* c = H().MainCamera()) return *c;
  throw HostError("the scene has no camera");
}
Vec3 ScreenToWorld(Vec3 s) { return H().ScreenToWorld(s); }
Vec3 WorldToScreen(Vec3 w) { return H().WorldToScreen(w); }
Vec3 PointerPosition() {
  // The z of 0 matters to ScreenToWorld, which reads z as depth from the camera: set the depth
  // wanted before passing this point on.
  Vec2 p = H().pointer().position();
  return {p.x, p.y, 0};
}
float CameraAspect() {
  Vec2 half = H().ViewHalfExtents();
  // Half extents have the same ratio as full ones, so 8 by 4.5 gives about 1.78. A view with no
  // height gives 1 instead of dividing by zero.
  return half.y > 0 ? half.x / half.y : 1;
}
void SetCameraAspect(float aspect) { MainCamera().camera->aspect = aspect; }
bool BackKeyReleased() { return H().pointer().BackReleased(); }
// Narrowed from the host's double, so steps coarsen as a run goes on: past 16384 seconds a float
// moves by about 0.002. Schedule adds to the double for that reason.
float Time() { return static_cast<float>(H().time()); }
float DeltaTime() { return H().deltaTime(); }
float RandomRange(float lo, float hi) {
  // The standard distribution requires its lower bound first, so RandomRange(3, 1) draws between 1
  // and 3.
  if (hi < lo) std::swap(lo, hi);
  std::uniform_real_distribution<float> d(lo, hi);
  // Draws share the host's generator, so a repeatable run needs the same calls in the same order;
  // one extra draw shifts those after it.
  return d(H().rng());
}

// Objects and behaviours, continued -------------------------------------------------

std::vector<ObjectId> ChildrenOf(const Target& obj) { return obj.Resolve().children(); }
bool IsActiveSelf(const Target& obj) { return obj.Resolve().activeSelf(); }
bool HasSprite(const Target& obj) { return static_cast<bool>(obj.Resolve().sprite); }

void OffsetSortingOrder(const Target& obj, int by) {
  Object& o = obj.Resolve();
  // A relative change keeps the layering within a group: orders 3 and 5 moved by 10 become 13 and
  // 15. Text and particles are refused here, though SetSortingOrder takes them.
  SpriteOf(o).sortingOrder += by;
}

Behaviour* GetBehaviour(BehaviourId id) {
  Host* h = Host::TryCurrent();
  return h ? h->world().Get(id) : nullptr;
}

void CallPublished(const Target& obj, std::string_view method) {
  Object& o = obj.Resolve();
  // The caller need not know which kind does the work; the method is called without an argument.
  Behaviour* b = o.FindPublisher(method);
  if (!b) throw HostError("no behaviour on \"" + o.name + "\" publishes " + std::string(method));
  b->Call(method);
}

ObjectId ChildAt(const Target& obj, int i) {
  Object& o = obj.Resolve();
  // With three children, 2 is the last valid index and 3 throws. The sign is tested before the
  // cast to unsigned.
  if (i < 0 || static_cast<size_t>(i) >= o.children().size())
    throw HostError("\"" + o.name + "\" has no child " + std::to_string(i));
  return o.children()[static_cast<size_t>(i)];
}
void SetLocalRotation(const Target& obj, Vec3 e) { obj.Resolve().SetLocalEuler(e); }

// Materials and meshes -------------------------------------------------------------------

namespace {
Material& MaterialOf(Object& o) {
  // SpriteOf reports a missing sprite first, so the next error means a sprite that lacks a
  // material.
  Sprite& s = SpriteOf(o);
  if (!s.material) throw HostError("\"" + o.name + "\" has no material");
  return *s.material;
}
Mesh& MeshOf(Object& o) {
  if (!o.mesh) throw HostError("\"" + o.name + "\" has no mesh");
  return *o.mesh;
}
}  // namespace

Vec2 GetTextureOffset(const Target& obj) { return MaterialOf(obj.Resolve()).offset; }
void SetTextureOffset(const Target& obj, Vec2 offset) { MaterialOf(obj.Resolve()).offset = offset; }

bool HasMesh(const Target& obj) { return obj.Resolve().mesh.has_value(); }
Mesh GetMesh(const Target& obj) { return MeshOf(obj.Resolve()); }
// Gives the object a mesh even if it had none, whereas SetColliderMesh needs the collider to be
// there. The two are set separately, so a changed shape that should also be touched goes to both.
void SetMesh(const Target& obj, const Mesh& mesh) { obj.Resolve().mesh = mesh; }
void SetColliderMesh(const Target& obj, const Mesh& mesh) {
  Object& o = obj.Resolve();
  if (!o.meshCollider) throw HostError("\"" + o.name + "\" has no mesh collider");
  o.meshCollider->mesh = mesh;
}

// Scenes and tracing ------------------------------------------------------------------
void PreloadStage(int index) { H().RequestPreload(index); }

bool Tracing() { return H().trace().on(); }

}  // namespace host
