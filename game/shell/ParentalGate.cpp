/*
 * Puts a sum between a request and its outcome, which is either a link or a callback, held in
 * static state so that one question is open at a time. Opening sets the expected answer, digits
 * are checked as they arrive, and each way out goes through the same shutdown. A request made
 * while the gate is up is dropped.
 */
#include "game/shell/ParentalGate.h"

#include <cmath>

#include <nlohmann/json.hpp>  // trace records

namespace {
host::Register<ParentalGate> reg("ParentalGate", ParentalGate::Describe);
constexpr const char* kGate = "ParentalGate";

bool GateUp() {
  // Find falls back to an inactive object, so check that it is showing.
  return host::TryFind(kGate) && host::IsActive(kGate);
}

// 11 to 49 from the host's seeded generator, so a playtest can answer.
int TwoDigits() { return 11 + static_cast<int>(std::floor(host::RandomRange(0, 39 - 1e-4f))); }
}  // namespace

std::string ParentalGate::pending_;
std::function<void()> ParentalGate::then_;
std::string ParentalGate::answer_;
std::string ParentalGate::typed_;
double ParentalGate::closedAt_ = -1;

void ParentalGate::Describe(host::KindBuilder<ParentalGate>& k) {
  k.Method("Key", &ParentalGate::Key).Method("Close", &ParentalGate::Close);
}

void ParentalGate::Ask(std::function<void()> then) {
  if (host::Setting("parental-gate") == "off") return then();
  if (GateUp()) return;
  // Open clears then_, so the callback can be stored only afterwards; the empty link goes unused
  // when a callback is set.
  Open("");
  then_ = std::move(then);
}

void ParentalGate::Open(const std::string& url) {
  if (host::Setting("parental-gate") == "off") return host::OpenUrl(url);
  if (GateUp()) return;
  then_ = nullptr;
  if (!host::TryFind(kGate)) host::Spawn("parental_gate");
  // Over whatever the camera looks at now; stage cameras move.
  const host::Vec3 cam = host::GetPosition(host::MainCamera());
  host::SetPosition(kGate, {cam.x, cam.y, 0});
  // Both are 11 to 49, so the sum runs from 22 to 98 and has two digits.
  const int a = TwoDigits(), b = TwoDigits();
  pending_ = url;
  answer_ = std::to_string(a + b);
  typed_.clear();
  host::SetText("GateQuestion", std::to_string(a) + " + " + std::to_string(b) + " = ?");
  host::SetText("GateAnswer", "?");
  host::SetActive(kGate, true);
  host::TraceEvent("gate", {{"op", "open"}});
}

void ParentalGate::ResetForTests() {
  pending_.clear();
  then_ = nullptr;
  answer_.clear();
  typed_.clear();
  closedAt_ = -1;
}

// Stays true for the rest of the closing frame, so code that checks here does not also act on the
// key release that shut the gate.
bool ParentalGate::Blocking() { return GateUp() || closedAt_ == static_cast<double>(host::Time()); }

void ParentalGate::Update() {
  if (GateUp() && host::BackKeyReleased()) Close();
}

void ParentalGate::Key(int digit) {
  if (digit < 0 || digit > 9 || !GateUp()) return;
  host::PlaySound("GateClick");
  typed_ += static_cast<char>('0' + digit);
  host::SetText("GateAnswer", typed_);
  // Compares only as many digits as were typed: for 57, a first 5 passes and waits, a first 6
  // closes at once.
  if (answer_.compare(0, typed_.size(), typed_) != 0) {
    host::TraceEvent("gate", {{"op", "wrong"}});
    return Shut();
  }
  if (typed_.size() < answer_.size()) return;
  // Copied out because Shut clears both; the gate is down before the step runs, so the step may
  // ask again.
  const std::string url = pending_;
  const std::function<void()> then = then_;
  host::TraceEvent("gate", {{"op", "right"}});
  Shut();
  if (then) return then();
  host::OpenUrl(url);
}

void ParentalGate::Close() {
  if (!GateUp()) return;
  host::TraceEvent("gate", {{"op", "close"}});
  Shut();
}

void ParentalGate::Shut() {
  pending_.clear();
  then_ = nullptr;
  typed_.clear();
  closedAt_ = host::Time();
  host::SetActive(kGate, false);
}
