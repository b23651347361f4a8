/*
 * Keeps just enough state to answer the game's questions about adverts, and passes a record of
 * each request through Record to the host's trace. Banners and interstitials hold their own flags,
 * while video support, video readiness and interstitial fill sit in the shared g_state, which the
 * testing functions set. Nothing calls back: a change to g_state is seen at the next query.
 */
#include "game/ads/ad_services.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "host/api.h"

namespace ads {

namespace {

struct ServiceState {
  bool videoSupported = false;
  bool videoReady = false;
  bool videoInitialized = false;
  bool interstitialFill = false;
};
ServiceState g_state;

// `make` builds the record's fields; it is called only when the trace is
// on, since building them costs more than the rest of an advert's frame.
using Fields = nlohmann::json;
// `make` runs before Record returns and is not kept, so the callers' lambdas may capture locals
// and arguments by reference.
template <class MakeFields>
void Record(const char* op, MakeFields&& make) {
  if (!host::Tracing()) return;
  Fields fields = make();
  fields["op"] = op;
  host::TraceEvent("ad", fields);
}

const char* PositionName(AdPosition p) { return p == AdPosition::Top ? "Top" : "Bottom"; }

}  // namespace

BannerView::BannerView(std::string unitId, AdPosition position) : unitId_(std::move(unitId)), position_(position) {
  Record("banner.create", [&]() -> Fields {
    return {{"unitId", unitId_}, {"size", "SmartBanner"}, {"position", PositionName(position_)}};
  });
}

void BannerView::LoadAd(const AdRequest& request) {
  Record("banner.load", [&]() -> Fields {
    return {{"unitId", unitId_}, {"childDirected", request.tagForChildDirectedTreatment}};
  });
}

void BannerView::Show() {
  visible_ = true;
  Record("banner.show", [&]() -> Fields { return {{"unitId", unitId_}}; });
}

void BannerView::Hide() {
  visible_ = false;
  Record("banner.hide", [&]() -> Fields { return {{"unitId", unitId_}}; });
}

InterstitialAd::InterstitialAd(std::string unitId) : unitId_(std::move(unitId)) {
  Record("interstitial.create", [&]() -> Fields { return {{"unitId", unitId_}}; });
}

void InterstitialAd::LoadAd(const AdRequest& request) {
  loadRequested_ = true;
  Record("interstitial.load", [&]() -> Fields {
    return {{"unitId", unitId_}, {"childDirected", request.tagForChildDirectedTreatment}};
  });
}

// Worked out at each call, so turning the fill on after LoadAd makes the earlier request count as
// loaded.
bool InterstitialAd::IsLoaded() const { return loadRequested_ && !shown_ && g_state.interstitialFill; }

void InterstitialAd::Show() {
  // Read before shown_ changes: the first Show of a loaded advert records true, a second one
  // false.
  bool loaded = IsLoaded();
  Record("interstitial.show", [&]() -> Fields { return {{"unitId", unitId_}, {"loaded", loaded}}; });
  if (loaded) shown_ = true;
}

namespace video {

bool IsSupported() { return g_state.videoSupported; }

void Initialize(const std::string& gameId) {
  g_state.videoInitialized = true;
  Record("video.init", [&]() -> Fields { return {{"gameId", gameId}}; });
}

bool IsInitialized() { return g_state.videoInitialized; }

// Readiness set before Initialize is kept and starts to count once Initialize has run.
bool IsReady() { return g_state.videoInitialized && g_state.videoReady; }

void Show() { Record("video.show", [&]() -> Fields { return {{"placement", "default"}}; }); }

}  // namespace video

namespace testing {
void SetVideoSupported(bool on) { g_state.videoSupported = on; }
void SetVideoReady(bool on) { g_state.videoReady = on; }
void SetInterstitialLoaded(bool on) { g_state.interstitialFill = on; }
// Restores g_state only; existing BannerView and InterstitialAd objects keep their own flags.
void Reset() { g_state = ServiceState{}; }
}  // namespace testing

}  // namespace ads
