#pragma once
// The operations behaviours call. Each acts on the running host; an object named
// here is looked up at the moment of use, and a missing one throws HostError,
// which ends the calling step with one diagnostic.
#include <string>
#include <string_view>
#include <vector>

#include "host/core/behaviour.h"
#include "host/core/boundary.h"  // Guard: a step that carries on past a call that failed
#include "host/core/object.h"
#include "host/core/target.h"
#include "host/core/tween_request.h"

#include <nlohmann/json_fwd.hpp>

namespace host {

// Lookup
Object& Find(std::string_view name);
Object* TryFind(std::string_view name);

// Scenes and process
void LoadStage(int index);
int BuildIndex();   // the build index of the running scene
int SceneCount();   // scenes in the build table
// Says the game will load this build index soon (a loading screen's stage), so
// the window decodes its pictures meanwhile; nothing else changes. HostError
// for an index outside the build table.
void PreloadStage(int index);
void QuitApp();
void Log(const std::string& text);
void OpenUrl(const std::string& url);
// Whether the grown-ups may save the session (while one is recorded or a
// recording replays), and saving it: in a page a download, kept on the device.
bool CanSaveRecording();
void SaveRecording();
void SetLandscapeLeft();
void SetFullScreen(bool on);
void ShowCursor();
// A trace record (`--trace`): event name plus fields, with frame and time added.
void TraceEvent(const std::string& event, const nlohmann::json& fields);
// Whether trace records go anywhere (`--trace`, or a test keeping them): a
// caller whose record is costly to build skips it when not.
bool Tracing();
// A setting from the command line ("parental-gate", "lang"); "" when not given.
std::string Setting(std::string_view key);
// All sound at once: muted sounds still play, silently.
void SetMuted(bool on);
bool IsMuted();
// Adds a prefab (assets/scenes/prefabs/NAME.json) to the running scene.
void Spawn(const std::string& prefab);

// Sprites
bool HasSprite(const Target& obj);
void SetSpriteColor(const Target& obj, float r, float g, float b, float a);
Color GetSpriteColor(const Target& obj);
void SetSprite(const Target& obj, const std::string& picture);
void SetSortingOrder(const Target& obj, int order);
int GetSortingOrder(const Target& obj);
// Adds `by` to a sprite's sorting order; HostError without a sprite.
void OffsetSortingOrder(const Target& obj, int by);
// The main texture offset of the sprite's shared material, in texture widths
// and heights; every sprite that shares the material sees a change. HostError
// when the sprite has no material.
Vec2 GetTextureOffset(const Target& obj);
void SetTextureOffset(const Target& obj, Vec2 offset);

// Other parts
void EnableButton(const Target& obj, bool on);
void EnableCollider(const Target& obj, bool on);
void EnableAnimator(const Target& obj, bool on);
void PlaySound(const Target& obj);
void StopSound(const Target& obj);
bool IsSoundPlaying(const Target& obj);
void PlayParticles(const Target& obj);
void StopParticles(const Target& obj);
bool IsParticlesPlaying(const Target& obj);
void SetText(const Target& obj, const std::string& text);
void SetProgress(const Target& obj, float value);
float GetProgress(const Target& obj);
void PlayAnimation(const Target& obj, const std::string& state);
void ResetAnimator(const Target& obj);
// The object's mesh (a copy to change and give back), and its mesh collider's.
bool HasMesh(const Target& obj);
Mesh GetMesh(const Target& obj);
void SetMesh(const Target& obj, const Mesh& mesh);
void SetColliderMesh(const Target& obj, const Mesh& mesh);

// Objects
void SetActive(const Target& obj, bool on);
bool IsActive(const Target& obj);  // active in the hierarchy
// The object's own active flag (its parents' may still hide it).
bool IsActiveSelf(const Target& obj);
void SetTag(const Target& obj, const std::string& tag);
std::string NameOf(const Target& obj);
std::string TagOf(const Target& obj);
void SetParent(const Target& child, const Target& parent);
// The object's children, in order, as handles.
std::vector<ObjectId> ChildrenOf(const Target& obj);
// The object's i-th child (0 first, in scene order), or HostError if it has fewer.
ObjectId ChildAt(const Target& obj, int i);
void DestroyObject(const Target& obj);
// The object (lifted to the root if need be) survives later scene loads.
void KeepAcrossLoads(const Target& obj);

// Transforms (world unless the name says local; angles in degrees)
Vec3 GetPosition(const Target& obj);
void SetPosition(const Target& obj, Vec3 p);
Vec3 GetLocalPosition(const Target& obj);
void SetLocalPosition(const Target& obj, Vec3 p);
Vec3 GetLocalScale(const Target& obj);
void SetLocalScale(const Target& obj, Vec3 s);
Vec3 GetRotation(const Target& obj);
void SetRotation(const Target& obj, Vec3 euler);
void SetLocalRotation(const Target& obj, Vec3 euler);
void TurnBy(const Target& obj, Vec3 euler);  // about the object's own axes

// Behaviours
Behaviour& AttachComponent(const Target& obj, std::string_view kind);
void DestroyComponent(const Target& obj, std::string_view kind);
Behaviour* GetComponent(const Target& obj, std::string_view kind);
template <class T>
T& AttachComponent(const Target& obj);
template <class T>
T* GetComponent(const Target& obj) {
  return obj.Resolve().Find<T>();
}
// The component of that kind, or HostError.
template <class T>
T& RequireComponent(const Target& obj, std::string_view kind) {
  Object& o = obj.Resolve();
  if (T* t = o.Find<T>()) return *t;
  throw HostError("\"" + o.name + "\" has no " + std::string(kind));
}
// The behaviour behind a handle, or null once it has gone (or without a host).
// One marked for destruction is still there until the end of the frame, as
// its object is: a caller that must skip it checks destroying().
Behaviour* GetBehaviour(BehaviourId id);
// Calls `method` on the first live behaviour of obj that publishes it;
// HostError if none does.
void CallPublished(const Target& obj, std::string_view method);

// Tweens on all of an object's tweens
void PauseTweens(const Target& obj);
void ResumeTweens(const Target& obj);
void StopTweens(const Target& obj);

// Camera, pointer, keys, time, chance
Object& MainCamera();
Vec3 ScreenToWorld(Vec3 screen);  // pixels, origin bottom-left; z = depth from the camera
Vec3 WorldToScreen(Vec3 world);
Vec3 PointerPosition();  // pixels
float CameraAspect();
void SetCameraAspect(float aspect);
bool BackKeyReleased();
float Time();
float DeltaTime();
float RandomRange(float lo, float hi);  // uniform, from the host's seeded generator

// Implementation detail of AttachComponent<T>.
Behaviour& AttachKind(const Target& obj, const KindInfo& kind);
const KindInfo& KindOf(std::type_index type);
template <class T>
T& AttachComponent(const Target& obj) {
  return static_cast<T&>(AttachKind(obj, KindOf(std::type_index(typeid(T)))));
}

// For a layer over the stages that helps the player (host/api_help.cpp)
// The objects a touch can reach now: active, with an enabled collider or an
// interactable button, in scene order.
std::vector<ObjectId> PointableObjects();
// Moves whenever an object is made or removed, a part comes or goes on one,
// a behaviour is attached or a parent changes: while it stands still, a list
// of objects found by name, part or behaviour kind is whole.
uint64_t ObjectsVersion();
// The same list into `out`, walking only the objects with a collider or a
// button, which `cache` (kept by the caller, in one world) finds again only
// when ObjectsVersion moves. After a finding (cache.version moved), the caller
// may drop from withParts the objects it will never want.
struct PointableCache {
  uint64_t version = ~uint64_t{0};
  std::vector<ObjectId> withParts;
};
void PointableObjects(PointableCache& cache, std::vector<ObjectId>& out);
// For each name, the one object that has it, or none when none or several do,
// found in one walk: while ObjectsVersion stands still, TryFind(name) finds
// that object.
std::vector<ObjectId> FindOnly(const std::vector<std::string_view>& names);
// Whether a world point lies in the camera's view.
bool InView(Vec3 world);
// The width and height a touch can reach the object in, world units: its
// collider's outline, else its button's hit area; zero without either.
Vec2 HitSize(const Target& obj);
// Whether the object has a button that a tap would fire now.
bool ButtonLive(const Target& obj);
// The clip an audio source plays next time; HostError without one.
void SetSoundClip(const Target& obj, const std::string& clip);
// Keys pressed since the last frame, by name ("tab", "left", "enter", ...).
const std::vector<std::string>& KeysPressed();
// Counts and places (pixels) of every press and release so far.
struct PointerActivity {
  uint64_t presses = 0, releases = 0;
  Vec3 pressAt{}, releaseAt{};
  ObjectId pressOn{};  // what the latest press landed on, if anything
  bool held = false;
};
PointerActivity GetPointerActivity();
// Sets a grown-ups' setting and keeps it between runs (when the run keeps any).
void KeepSetting(const std::string& key, const std::string& value);
// Sets a sound's volume (0 to 1); a playing sound starts again at it.
void SetSoundVolume(const Target& obj, float volume);
// A press, move or release as if from the player, delivered next frame.
void InjectPress(Vec3 screen);
void InjectMove(Vec3 screen);
void InjectRelease();

}  // namespace host
