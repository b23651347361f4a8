#pragma once
// Our own stand-ins for the two advertising services the game talks to: a
// banner + interstitial SDK and a video-advert service. They show nothing (the
// desktop build has no adverts); every call is written to the host's trace as an
// "ad" record, so tests and playtests can see exactly what the game asked for.
#include <string>

namespace ads {

// What a load carries. The game sets only the child-directed tag.
struct AdRequest {
  bool tagForChildDirectedTreatment = false;
};

enum class AdPosition { Top, Bottom };

// A full-width ("smart") banner at the top or bottom of the screen.
class BannerView {
 public:
  BannerView(std::string unitId, AdPosition position);  // banner.create
  void LoadAd(const AdRequest& request);                 // banner.load
  void Show();                                           // banner.show
  void Hide();                                           // banner.hide

  bool visible() const { return visible_; }
  const std::string& unitId() const { return unitId_; }
  AdPosition position() const { return position_; }

 private:
  std::string unitId_;
  AdPosition position_;
  bool visible_ = false;
};

// A full-screen advert; each one can be shown once, after it has loaded.
class InterstitialAd {
 public:
  explicit InterstitialAd(std::string unitId);  // interstitial.create
  void LoadAd(const AdRequest& request);         // interstitial.load
  bool IsLoaded() const;
  // interstitial.show, with "loaded"; one that has not loaded shows nothing.
  void Show();

  const std::string& unitId() const { return unitId_; }

 private:
  std::string unitId_;
  bool loadRequested_ = false;
  bool shown_ = false;
};

// The video-advert service (one per process), default placement only.
namespace video {
bool IsSupported();
void Initialize(const std::string& gameId);  // video.init
bool IsInitialized();
bool IsReady();  // never before Initialize
void Show();     // video.show
}  // namespace video

// Hooks for tests; the defaults are what a desktop run has: no video service,
// and loads that never complete.
namespace testing {
void SetVideoSupported(bool on);
void SetVideoReady(bool on);
// Whether interstitials that were asked to load have loaded (this one and later ones).
void SetInterstitialLoaded(bool on);
// Forgets the video service's state and restores the defaults above.
void Reset();
}  // namespace testing

}  // namespace ads
