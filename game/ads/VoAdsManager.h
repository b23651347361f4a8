#pragma once
// The one place that talks to the advertising services and opens store links.
// A component in the main menu copies its settings into class-level fields at
// its first start in the process; from then on any scene uses the class-level
// operations without a reference to the component.
#include <memory>
#include <string>

#include "game/ads/ad_services.h"
#include "host/api.h"

enum class AMPosition : int { Top = 0, Bottom = 1 };

// The publisher account whose store page lists the sister titles.
enum class AccountName : int { Orvalin = 0, Pestrada = 1, Quimbel = 2, Sarnoth = 3, Teluvo = 4, Wendrix = 5, Yarbeck = 6 };

class VoAdsManager : public host::Behaviour {
 public:
  // Set in the scene.
  std::string PSBannerID;
  std::string PSInterstitialID;
  std::string PSVideoID;
  AMPosition BannerPosition = AMPosition::Top;
  AccountName GameAccount = AccountName::Orvalin;

  // Class-level state, kept for the life of the process.
  static bool FirstTimeFlag;
  static std::string AMBannerLoc;
  static std::string AMInterstitialLoc;
  static std::string AndroidVideoIDLoc;
  // The game's store id: the build's BRICKLING_STORE_ID, the same for every
  // scene whether or not the menu has started. Empty: no store page to open.
  static std::string GooglePackageLoc;
  static std::string BannerPosLoc;
  static std::string AccountNameLoc;
  static std::unique_ptr<ads::BannerView> banner;
  static std::unique_ptr<ads::InterstitialAd> interstitial;

  void Start() override;

  static void InitializeInterstitial();
  void InitializeVideoAds();
  static void ShowInterstitial();
  static void VisibleBanner();
  static void HideBanner();
  static void ShowVideoAd();
  static void RateUs();
  // False when the build names no store id: the rate buttons are not shown.
  static bool HasStorePage() { return !GooglePackageLoc.empty(); }
  static void LoadMoreFun();

  // Tests begin a fresh process: every class-level field and the services' state.
  static void ResetForTests();

  static void Describe(host::KindBuilder<VoAdsManager>& k);

 private:
  static void InitializeBanner();
  static ads::AdRequest createAdRequest();

  // What a scene button bound to the ads manager reaches by name.
  void RateUsButton() { RateUs(); }
  void LoadMoreFunButton() { LoadMoreFun(); }
};
