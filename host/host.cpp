#include "host/host.h"

#include "host/core/view.h"
#include "host/core/quote.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "host/core/boundary.h"
#include "host/media/animation.h"
#include "host/media/model_audio.h"
#include "host/scene/loader.h"

#include <nlohmann/json.hpp>

namespace host {

Host& Host::Current() {
  if (!Running().host) throw HostError("no host is running");
  return *Running().host;
}
Host* Host::TryCurrent() { return Running().host; }

Host::Host(HostConfig cfg) : cfg_(std::move(cfg)), tweens_(world_), rng_(static_cast<uint32_t>(cfg_.seed)),
      particleRng_(cfg_.seed ^ kParticleStream) {
  silentAudio_ = std::make_unique<ModelAudio>();
  voices_.reserve(257);  // trimmed past 256: playing a sound allocates nothing
  scratch_.reserve(512);  // the behaviours of a busy scene
  // The kept log grows a line a frame in some scenes: doubling as it grew
  // copied every line in one frame. Pages not yet written cost nothing.
  logLines_.reserve(1 << 16);
  for (auto* v : {&parts_.colliders, &parts_.animators, &parts_.emitters}) v->reserve(256);
  audio_ = silentAudio_.get();
  buildTable_ = cfg_.buildTable;
  if (buildTable_.empty() && !cfg_.scenesDir.empty()) buildTable_ = LoadBuildTable(cfg_.scenesDir);
  // Last, so that a host whose build table does not load leaves the slot alone.
  previous_ = Running();
  Running() = {this, [this](const std::string& t) { Diagnostic(t); }};
}

std::string Host::setting(std::string_view key) const {
  auto it = settings_.find(key);
  return it == settings_.end() ? std::string() : it->second;
}

void Host::SetMuted(bool on) {
  // Remembered as well as applied, because SetAudio reads it to set the volume of a backend that
  // arrives later.
  muted_ = on;
  audio_->SetMasterVolume(on ? 0.0f : 1.0f);
}

// Adds to the running scene without unloading anything or changing sceneIndex_. The new objects
// are awake on return, but their Start waits for the next StartPending pass.
std::vector<ObjectId> Host::Spawn(const std::string& prefab) {
  // A plain name, so a prefab can only come from the prefabs folder.
  bool plain = !prefab.empty() && prefab.size() <= 64;
  // Dots and slashes fail here, so "../x" cannot leave the folder. The cast is needed because
  // isalnum is undefined for negative char values.
  for (char c : prefab) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
  if (!plain) throw HostError("Spawn: \"" + prefab + "\" is not a prefab name (letters, digits, _ and -)");
  std::string dir = cfg_.scenesDir;
  // With no scenes folder set, the first build table entry supplies it: "a/b/one.json" gives
  // "a/b", and the prefab "coin" is then read from "a/b/prefabs/coin.json".
  if (dir.empty() && !buildTable_.empty()) dir = std::filesystem::path(buildTable_.front()).parent_path().string();
  const std::string path = (std::filesystem::path(dir) / "prefabs" / (prefab + ".json")).string();
  try {
    nlohmann::json doc = ReadJsonFile(path, "prefab file");
    LoadedScene s = LoadScene(world_, doc, path);
    AwakeScene(s.created);
    return s.created;
  } catch (const SceneError& e) {
    // Callers then catch one exception type for a bad name and for a file that does not load.
    throw HostError(e.what());
  }
}

Host::~Host() {
  tweens_.Clear();
  scheduler_.Clear();
  world_.Clear();
  Running() = std::move(previous_);
}

void Host::GameLog(const std::string& text) {
  if (keepLog_) logLines_.push_back(text);
  if (onLog) onLog(text);
  if (trace_.on()) trace_.Event(frame_, time_, "log", {{"text", text}});
  if (logSink_) logSink_(text);
}

void Host::Diagnostic(const std::string& raw) {
  // Counts repeats too, so it can be far larger than the number of lines printed.
  ++diagCount_;
  const std::string text = EscapeControls(raw);
  // A handler that fails every frame says so once; the rest are counted.
  auto seen = repeats_.find(text);
  if (seen != repeats_.end()) {
    // The first sighting stores 0, so the count holds only the extra ones: a text sent three times
    // is printed once and listed as "(2 more times)".
    ++seen->second;
    return;
  }
  // Bounds the memory used. Once the table is full, a new text is still reported, but each time it
  // comes, since nothing remembers it.
  if (repeats_.size() < kMaxDistinctDiagnostics) {
    repeats_.emplace(text, 0);
    repeatOrder_.push_back(text);
  }
  if (trace_.on()) trace_.Event(frame_, time_, "diag", {{"text", text}});
  if (diagSink_)
    diagSink_(text);
  else
    std::fprintf(stderr, "brickling: %s\n", text.c_str());
}

std::vector<std::string> Host::RepeatedDiagnostics() const {
  std::vector<std::string> r;
  // Lists texts in the order they first appeared. The lookup cannot fail, because Diagnostic fills
  // repeats_ and repeatOrder_ together.
  for (const std::string& t : repeatOrder_)
    if (uint64_t n = repeats_.at(t); n > 0) r.push_back(t + " (" + std::to_string(n) + " more times)");
  return r;
}

void Host::RequestQuit() {
  // Repeated requests leave one trace event, until CancelQuit clears the flag.
  if (!quit_) trace_.Event(frame_, time_, "quit");
  quit_ = true;
}

// Scenes -----------------------------------------------------------------------

void Host::RequestLoad(int index) {
  // Checked at the request, so the error reaches the caller that gave the bad index instead of
  // ending the frame later.
  if (index < 0 || index >= sceneCount())
    throw HostError("LoadStage(" + std::to_string(index) + "): no scene with that build index");
  // A second request in the same frame replaces the first.
  pendingLoad_ = index;
}

void Host::LoadNow(int index) {
  if (index < 0 || index >= sceneCount())
    throw SceneError("build index " + std::to_string(index) + " is not in the build table (0 to " +
                     std::to_string(sceneCount() - 1) + ")");
  Instantiate(index, scenePath(index));
}

void Host::LoadFileNow(const std::string& path, int index) { Instantiate(index, path); }

void Host::Instantiate(int index, const std::string& path) {
  // The old scene goes only once the new file has been read; a file that does
  // not validate leaves nothing behind (the loader removes what it made).
  nlohmann::json doc = ReadJsonFile(path, "scene file");
  world_.UnloadScene();
  scheduler_.DropDead(world_);
  tweens_.DropDead();
  triggers_.Clear(path);
  StopDeadVoices();
  pointer_.Reset();
  LoadedScene s = LoadScene(world_, doc, path);
  sceneIndex_ = index;
  trace_.Event(frame_, time_, "load", {{"index", index}});
  AwakeScene(s.created);
  SpawnAddOns();
}

void Host::SpawnAddOns() {
  for (const std::string& a : addOns_) {
    std::string dir = cfg_.scenesDir;
    if (dir.empty() && !buildTable_.empty()) dir = std::filesystem::path(buildTable_.front()).parent_path().string();
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(dir) / "prefabs" / (a + ".json"), ec)) continue;
    try {
      Spawn(a);
    } catch (const HostError& e) {
      Diagnostic(e.what());
    }
  }
}

// Works in three passes over the whole list, poses, then awakes, then sounds and particles, so
// each pass sees the finished result of the one before for every object.
void Host::AwakeScene(const std::vector<ObjectId>& created) {
  for (ObjectId id : created)
    if (Object* o = world_.Get(id); o && o->animator) {
      // Taken before any awake code can move things, and for inactive objects too, since they may
      // be switched on later.
      CaptureDefaultPose(world_, *o);
      o->animator->current = o->animator->defaultState;
      // Without a default state there is nothing to play, and StepAnimator skips a finished
      // animator.
      o->animator->finished = o->animator->current.empty();
    }
  for (ObjectId id : created) {
    Object* o = world_.Get(id);
    if (!o || !o->activeInHierarchy()) continue;
    // Ids and not pointers: waking one behaviour may add or remove others on the same object.
    std::vector<BehaviourId> ids;
    for (auto& b : o->behaviours()) ids.push_back(b->id());
    for (BehaviourId bid : ids)
      if (Behaviour* b = world_.Get(bid)) world_.Awake(*b);
  }
  // Starts after all awakes, so an object switched off by a later object's awake stays silent.
  for (ObjectId id : created) {
    Object* o = world_.Get(id);
    // One destroyed on awake (a second music holder) must not sound even for a frame.
    if (!o || !o->activeInHierarchy() || o->destroying()) continue;
    if (o->audio && o->audio->playOnAwake) PlaySound(*o);
    if (o->particles && o->particles->playOnAwake) PlayParticles(*o);
  }
}

// Frame --------------------------------------------------------------------------

void Host::StartPending() {
  // Collected first: a Start may attach behaviours, which start next frame.
  std::vector<BehaviourId>& ids = scratch_;
  // UpdateBehaviours uses the same buffer, so neither pass may run inside the other.
  ids.clear();
  world_.EachWaiting([&](Object& o) {
    if (!o.activeInHierarchy()) return;
    for (auto& b : o.behaviours())
      if (!b->started() && b->enabled()) ids.push_back(b->id());
  });
  for (BehaviourId bid : ids) {
    Behaviour* b = world_.Get(bid);
    // Repeats the checks made while collecting, because an earlier Start in this loop may have
    // changed any of them.
    if (!b || b->started() || !b->enabled() || b->destroying() || !b->object().activeInHierarchy()) continue;
    world_.Awake(*b);  // an object switched on late wakes its behaviours first
    // Marked before the call, so a Start that fails is not run again next frame.
    world_.MarkStarted(*b);
    Guard([&] { return "Start of " + b->kind().name + " on \"" + b->object().name + "\""; }, [&] { b->Start(); });
  }
}

// Runs after StartPending, so a behaviour gets its first Update in the frame it started. One
// attached during this pass is not in the list and waits.
void Host::UpdateBehaviours() {
  std::vector<BehaviourId>& ids = scratch_;
  ids.clear();
  world_.EachUpdating([&](const Object& o, const Behaviour& b) {
    if (b.started() && o.activeInHierarchy()) ids.push_back(b.id());
  });
  for (BehaviourId bid : ids) {
    Behaviour* b = world_.Get(bid);
    if (!b || !b->enabled() || b->destroying() || !b->object().activeInHierarchy()) continue;
    Guard([&] { return "Update of " + b->kind().name + " on \"" + b->object().name + "\""; }, [&] { b->Update(); });
  }
}

void Host::FindParts() {
  if (parts_.partChanges == world_.PartVersion() && parts_.mark == world_.LastOrder()) return;
  parts_.partChanges = world_.PartVersion();
  parts_.mark = world_.LastOrder();
  world_.FindParts(parts_.colliders, parts_.animators, parts_.emitters);
}

void Host::UpdateAnimators(float dt) {
  auto step = [&](Object& o) {
    // The lists date from the start of the frame, so the part and the active state are tested
    // again here.
    if (o.animator && o.activeInHierarchy()) StepAnimator(world_, o, dt);
  };
  world_.EachListedSince(parts_.animators, parts_.mark, step);
}

void Host::UpdateParticles(float dt) {
  auto step = [&](Object& o) {
    // An idle system has nothing to move or emit.
    if (o.particles && (o.particles->playing || !o.particles->particles.empty()))
      StepParticles(*o.particles, world_.WorldPosition(o), dt, particleRng_);
  };
  world_.EachListedSince(parts_.emitters, parts_.mark, step);
}

void Host::StopDeadVoices() {
  // A voice's object can only have gone if some object has.
  if (voicesChecked_ == world_.Removals()) return;
  voicesChecked_ = world_.Removals();
  // remove_if calls the test exactly once per element, so stopping the voice inside it happens
  // once for each.
  auto it = std::remove_if(voices_.begin(), voices_.end(), [&](const std::pair<int, ObjectId>& v) {
    if (world_.Get(v.second)) return false;
    audio_->Stop(v.first);
    return true;
  });
  voices_.erase(it, voices_.end());
}

void Host::Frame(float dt) {
  if (onFrameBegin) onFrameBegin();
  dt_ = dt;
  FindParts();
  // 1. Start for behaviours not yet started.
  StartPending();
  // 2. Fixed physics steps.
  physicsAcc_ += dt;
  int steps = 0;
  while (physicsAcc_ + 1e-9 >= kFixedStep && steps < 8) {
    physicsAcc_ -= kFixedStep;
    triggers_.Step(world_, parts_.colliders, parts_.mark);
    ++steps;
  }
  if (steps == 8) physicsAcc_ = 0;  // a long stall: drop the backlog rather than spiral
  // 3. Pointer and keys.
  keysNow_.clear();
  keysNow_.swap(keysPending_);
  pointer_.Process(world_, [this] { return View(); });
  // 4. Every-frame handlers.
  UpdateBehaviours();
  // 5. Due scheduled calls.
  scheduler_.RunDue(world_, time_ + 1e-9);
  // 6. Tweens and their completions.
  tweens_.Update(dt);
  // 7. Animators and their events.
  UpdateAnimators(dt);
  // 8. Particles.
  UpdateParticles(dt);
  // 9. End-of-frame destruction.
  world_.Sweep();
  StopDeadVoices();
  // 10. A load asked for in this frame.
  if (pendingLoad_) {
    int index = *pendingLoad_;
    pendingLoad_.reset();
    // A scene file that does not load is fatal: SceneError leaves the frame.
    Instantiate(index, scenePath(index));
  }
  ++frame_;
  time_ += dt;
}

// Sound, particles, animation ------------------------------------------------------

void Host::PlaySound(Object& o) {
  if (!o.audio) throw HostError(Quote(o.name) + " has no audio source");
  AudioSource& a = *o.audio;
  // An object has one voice at a time: playing again cuts off the earlier sound and starts over.
  if (a.voice >= 0) audio_->Stop(a.voice);
  a.voice = audio_->Play(a.clip, a.loop, a.volume, time_);
  a.startedAt = time_;
  // The pair outlives the AudioSource, which is how StopDeadVoices can still stop the voice after
  // the object has gone.
  voices_.push_back({a.voice, o.id()});
  // Looping and unfinished voices stay, so the list may remain above 256.
  if (voices_.size() > 256) {
    // Forget finished voices now and then.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const auto& v) { return !audio_->IsPlaying(v.first, time_); }),
                  voices_.end());
  }
}

void Host::StopSound(Object& o) {
  if (!o.audio) throw HostError(Quote(o.name) + " has no audio source");
  if (o.audio->voice >= 0) audio_->Stop(o.audio->voice);
  // -1 means no voice, which makes a second stop do nothing.
  o.audio->voice = -1;
}

bool Host::IsSoundPlaying(const Object& o) const {
  if (!o.audio) throw HostError(Quote(o.name) + " has no audio source");
  // The voice number stays set after a sound runs out, so the backend must be asked as well.
  return o.audio->voice >= 0 && audio_->IsPlaying(o.audio->voice, time_);
}

void Host::PlayParticles(Object& o) {
  if (!o.particles) throw HostError(Quote(o.name) + " has no particle system");
  StartParticles(*o.particles);
}

void Host::StopParticles(Object& o) {
  if (!o.particles) throw HostError(Quote(o.name) + " has no particle system");
  // Only emission ends; particles already out keep moving until their life is spent.
  o.particles->playing = false;
}

void Host::PlayAnimation(Object& o, const std::string& state) {
  // PlayState uses the animator unchecked, so it must be tested here. An unknown state throws
  // HostError; a known one shows its first pose at once.
  if (!o.animator) throw HostError(Quote(o.name) + " has no animator");
  PlayState(world_, o, state);
}

void Host::ResetAnimator(Object& o) {
  if (!o.animator) throw HostError(Quote(o.name) + " has no animator");
  // Puts back the captured transforms and alpha of the object and its children, then returns to
  // the default state at time 0. The object's own active flag is left as it is.
  RestoreDefaultPose(world_, o);
}

// Camera ----------------------------------------------------------------------------

Object* Host::MainCamera() {
  // Asked several times a frame: the walk stops at the first main camera.
  Object* any = nullptr;
  // A camera flagged main ends the walk; otherwise the first active camera seen is used. The
  // result is null when there is none.
  Object* main = world_.FindIf([&](Object& o) {
    if (!o.camera || !o.activeInHierarchy()) return false;
    if (o.camera->main) return true;
    if (!any) any = &o;
    return false;
  });
  return main ? main : any;
}

Vec2 Host::ViewHalfExtents() {
  Object* cam = MainCamera();
  // With no camera the view is a default one, which the conversions below centre on the world
  // origin.
  if (!cam) return host::ViewHalfExtents(5, 16.0f / 9.0f, platform_->ScreenSize());
  return host::ViewHalfExtents(cam->camera->size, cam->camera->aspect, platform_->ScreenSize());
}

ScreenView Host::View() {
  Object* cam = MainCamera();
  const Vec2 screen = platform_->ScreenSize();
  if (!cam) return {{}, host::ViewHalfExtents(5, 16.0f / 9.0f, screen), screen};
  return {world_.WorldPosition(*cam), host::ViewHalfExtents(cam->camera->size, cam->camera->aspect, screen), screen};
}

Vec3 Host::ScreenToWorld(Vec3 s) { return View().ToWorld(s); }
Vec3 Host::WorldToScreen(Vec3 w) { return View().ToScreen(w); }
bool Host::InView(Vec3 w) { return View().Shows(w); }

// Added for firstframe
void Host::RequestPreload(int index) {
  if (index < 0 || index >= sceneCount())
    throw HostError("PreloadStage(" + std::to_string(index) + "): no scene with that build index");
  // Only noted until TakePreload collects it; a later request replaces one not yet taken.
  preload_ = index;
}

}  // namespace host
