#pragma once
// The host: one world, its clock, and the systems that run each frame in a
// fixed order. Game code reaches it through host/api.h.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/running.h"
#include "host/core/view.h"
#include "host/core/world.h"
#include "host/input/pointer.h"
#include "host/physics/triggers.h"
#include "host/platform/platform.h"
#include "host/time/scheduler.h"
#include "host/trace/trace.h"
#include "host/tween/service.h"

namespace host {

struct HostConfig {
  std::string scenesDir;              // folder of the scene files and build.json
  std::vector<std::string> buildTable;  // scene files in build-index order; empty: read build.json
  uint64_t seed = 1;
};

class Host {
 public:
  // The host that api.h talks to: the running slot's (core/running.h), filled
  // while a Host is alive; the newest one wins.
  static Host& Current();
  static Host* TryCurrent();

  explicit Host(HostConfig cfg);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  void SetPlatform(Platform* p) { platform_ = p; }
  void SetAudio(AudioBackend* a) {
    audio_ = a;
    audio_->SetMasterVolume(muted_ ? 0.0f : 1.0f);
  }
  Platform& platform() { return *platform_; }
  AudioBackend& audio() { return *audio_; }

  // Loads a build index at once (the start of a run). Throws SceneError.
  void LoadNow(int index);
  // Loads a scene file at once, outside the build table (tests, tools).
  void LoadFileNow(const std::string& path, int index = -1);
  // Requests a load at the end of this frame.
  void RequestLoad(int index);
  int sceneIndex() const { return sceneIndex_; }
  int sceneCount() const { return static_cast<int>(buildTable_.size()); }
  const std::string& scenePath(int index) const { return buildTable_.at(static_cast<size_t>(index)); }

  // Runs one frame of dt seconds in the fixed order of the host's rules.
  void Frame(float dt);
  // Called as each frame begins, for tests that measure what a frame does.
  std::function<void()> onFrameBegin;
  // Told each game log line as it is logged (a playtest's log checks).
  std::function<void(const std::string&)> onLog;
  uint64_t frame() const { return frame_; }
  double time() const { return time_; }
  float deltaTime() const { return dt_; }

  void RequestQuit();

  // Game settings from the command line ("parental-gate" = "off", "lang" = "de").
  void SetSetting(const std::string& key, const std::string& value) { settings_[key] = value; }
  // A setting, or "" when it was not given.
  std::string setting(std::string_view key) const;
  // Every setting given, by key (a recording writes them down).
  const std::map<std::string, std::string, std::less<>>& settings() const { return settings_; }
  // Silences all sound at once; every sound still plays, at volume 0.
  void SetMuted(bool on);
  bool muted() const { return muted_; }

  // Adds the objects of a prefab file (prefabs/NAME.json beside the scene
  // files) to the running scene, awake at once; they go with the scene.
  // Throws HostError for a bad name or a file that does not load.
  std::vector<ObjectId> Spawn(const std::string& prefab);
  bool quitRequested() const { return quit_; }
  // A web page cannot close itself: its runtime takes the quit back.
  void CancelQuit() { quit_ = false; }

  World& world() { return world_; }
  TweenService& tweens() { return tweens_; }
  Scheduler& scheduler() { return scheduler_; }
  Triggers& triggers() { return triggers_; }
  Pointer& pointer() { return pointer_; }
  Trace& trace() { return trace_; }
  int traceError() const { return trace_.error(); }

  // The game's RandomRange draws from rng(); particles from their own stream
  // of the same seed, so a burst never shifts what the game draws next.
  std::mt19937& rng() { return rng_; }

  // Game log lines (Log) and host diagnostics go to separate sinks.
  void SetLogSink(std::function<void(const std::string&)> s) { logSink_ = std::move(s); }
  void SetDiagSink(std::function<void(const std::string&)> s) { diagSink_ = std::move(s); }
  void GameLog(const std::string& text);
  void Diagnostic(const std::string& text);
  uint64_t diagCount() const { return diagCount_; }
  // Each diagnostic that came more than once, with how many more times; a
  // runtime prints these at the end of a run.
  std::vector<std::string> RepeatedDiagnostics() const;
  // Every Log line of the run, for tests. The runtimes turn this off: handlers
  // that log every frame would grow it without end.
  const std::vector<std::string>& logLines() const { return logLines_; }
  void SetKeepLog(bool on) { keepLog_ = on; }

  // Sound and particles per object (media units implement these).
  void PlaySound(Object& o);
  void StopSound(Object& o);
  bool IsSoundPlaying(const Object& o) const;
  void PlayParticles(Object& o);
  void StopParticles(Object& o);
  void PlayAnimation(Object& o, const std::string& state);
  void ResetAnimator(Object& o);

  // Main camera: first active object with a camera part.
  Object* MainCamera();
  ScreenView View();
  Vec3 ScreenToWorld(Vec3 screen);  // screen pixels, origin bottom-left
  Vec3 WorldToScreen(Vec3 world);
  Vec2 ViewHalfExtents();           // half width and half height in units
  bool InView(Vec3 world);

  static constexpr float kFixedStep = 0.02f;
  // Mixed into the run's seed for the particles' own sequence.
  static constexpr uint64_t kParticleStream = 0x7061727469636c65;  // "particle"

  // A build index the game will load soon (a loading screen's stage): a
  // renderer takes it and decodes that scene's pictures meanwhile. Nothing
  // the game sees depends on it. HostError outside the build table.
  void RequestPreload(int index);
  // The index asked for since the last take, or -1.
  int TakePreload() { return std::exchange(preload_, -1); }

  // Prefabs added to every scene as it loads (a layer over the game's
  // scenes); one whose file is missing is skipped.
  void SetAddOns(std::vector<std::string> a) { addOns_ = std::move(a); }
  // The grown-ups' settings kept between runs, and where a change goes.
  using KeptMap = std::map<std::string, std::string, std::less<>>;
  void SetKeptSettings(KeptMap kept, std::function<void(const KeptMap&)> write) {
    kept_ = std::move(kept);
    writeKept_ = std::move(write);
  }
  // Sets a setting and keeps it (written at once, when the run keeps any).
  void KeepSetting(const std::string& key, const std::string& value) {
    settings_[key] = kept_[key] = value;
    if (writeKept_) writeKept_(kept_);
  }
  // A key by name ("tab", "left", "enter", ...), seen by the game in the next
  // frame's input step.
  void PressKey(const std::string& name) { keysPending_.push_back(name); }
  const std::vector<std::string>& keysPending() const { return keysPending_; }
  const std::vector<std::string>& keysNow() const { return keysNow_; }

 private:
  void Instantiate(int index, const std::string& path);
  void AwakeScene(const std::vector<ObjectId>& created);
  void StartPending();
  void UpdateBehaviours();
  void StopDeadVoices();
  void UpdateAnimators(float dt);
  void UpdateParticles(float dt);
  void FindParts();

  HostConfig cfg_;
  std::vector<std::string> buildTable_;
  World world_;
  TweenService tweens_;
  Scheduler scheduler_;
  Triggers triggers_;
  Pointer pointer_;
  Trace trace_;
  Platform defaultPlatform_;
  // Set by the runtime, whose platform and sound outlive the host it makes.
  Platform* platform_ = &defaultPlatform_;
  std::unique_ptr<AudioBackend> silentAudio_;
  AudioBackend* audio_ = nullptr;
  std::mt19937 rng_;
  std::mt19937_64 particleRng_;

  std::function<void(const std::string&)> logSink_, diagSink_;
  std::vector<std::string> logLines_;
  uint64_t diagCount_ = 0;
  static constexpr size_t kMaxDistinctDiagnostics = 4096;
  std::unordered_map<std::string, uint64_t> repeats_;
  std::vector<std::string> repeatOrder_;
  bool keepLog_ = true;

  int sceneIndex_ = -1;
  std::optional<int> pendingLoad_;
  int preload_ = -1;  // the build index asked to be preloaded
  std::vector<std::string> addOns_, keysPending_, keysNow_;  // prefabs spawned into every scene; keys by frame
  KeptMap kept_;
  std::function<void(const KeptMap&)> writeKept_;
  void SpawnAddOns();
  bool quit_ = false;
  bool muted_ = false;
  std::map<std::string, std::string, std::less<>> settings_;
  uint64_t frame_ = 0;
  double time_ = 0;
  float dt_ = 0;
  double physicsAcc_ = 0;
  std::vector<std::pair<int, ObjectId>> voices_;
  uint64_t voicesChecked_ = 0;  // World::Removals() when voices_ was last checked
  std::vector<BehaviourId> scratch_;
  // The objects with colliders, animators and particles, found in one walk as
  // a frame begins when a part has come or gone or objects were made since
  // (destroyed ones just stop resolving). Objects made later in the frame
  // (scene order after `mark`) are looked at as the steps reach them.
  struct PartLists {
    std::vector<ObjectId> colliders, animators, emitters;
    uint64_t mark = 0;
    uint64_t partChanges = ~uint64_t{0};  // World::PartVersion when they were found
  } parts_;
  RunningSlot previous_;  // what the running slot held before this host: given back when it goes
};

}  // namespace host
