/*
 * Keeps the banner, interstitial and video adverts going for the whole process and sends store
 * links through the parental gate. The first Start copies the scene's settings into static fields
 * and then builds the adverts from those copies, so the copying must come before the Initialize
 * calls. Later calls work on the statics alone, from any scene.
 */
#include "game/ads/VoAdsManager.h"

#include "game/shell/ParentalGate.h"

#include <vector>

namespace {

// Indexed by the value of AMPosition, so the order must match that enum.
const std::vector<std::string> kPositionNames{"Top", "Bottom"};
// Same order as AccountName, which indexes it, and same spelling as kAccountLinks, or LoadMoreFun
// finds no link.
const std::vector<std::string> kAccountNames{"Orvalin", "Pestrada", "Quimbel", "Sarnoth",
                                             "Teluvo",  "Wendrix",  "Yarbeck"};

// The store search for each publisher account, compared exactly.
struct AccountLink {
  const char* account;
  const char* url;
};
const AccountLink kAccountLinks[] = {
    {"Orvalin", "market://search?q=pub:Orvalin"}, {"Pestrada", "market://search?q=pub:Pestrada"},
    {"Quimbel", "market://search?q=pub:Quimbel"}, {"Sarnoth", "market://search?q=pub:Sarnoth"},
    {"Teluvo", "market://search?q=pub:Teluvo"},   {"Wendrix", "market://search?q=pub:Wendrix"},
    {"Yarbeck", "market://search?q=pub:Yarbeck"},
};

host::Register<VoAdsManager> reg("VoAdsManager", VoAdsManager::Describe);

}  // namespace

bool VoAdsManager::FirstTimeFlag = false;
std::string VoAdsManager::AMBannerLoc;
std::string VoAdsManager::AMInterstitialLoc;
std::string VoAdsManager::AndroidVideoIDLoc;
#ifndef BRICKLING_STORE_ID
#define BRICKLING_STORE_ID ""
#endif
std::string VoAdsManager::GooglePackageLoc = BRICKLING_STORE_ID;
std::string VoAdsManager::BannerPosLoc;
std::string VoAdsManager::AccountNameLoc;
std::unique_ptr<ads::BannerView> VoAdsManager::banner;
std::unique_ptr<ads::InterstitialAd> VoAdsManager::interstitial;

void VoAdsManager::Describe(host::KindBuilder<VoAdsManager>& k) {
  k.Field("PSBannerID", &VoAdsManager::PSBannerID)
      .Field("PSInterstitialID", &VoAdsManager::PSInterstitialID)
      .Field("PSVideoID", &VoAdsManager::PSVideoID)
      .EnumField("BannerPosition", &VoAdsManager::BannerPosition, kPositionNames)
      .EnumField("GameAccount", &VoAdsManager::GameAccount, kAccountNames)
      .Method("RateUs", &VoAdsManager::RateUsButton)
      .Method("LoadMoreFun", &VoAdsManager::LoadMoreFunButton);
}

void VoAdsManager::Start() {
  // The main menu may be loaded many times; only the first component counts.
  if (FirstTimeFlag) return;
  FirstTimeFlag = true;
  // at() throws on a value outside the list instead of reading past it; position 1 gives "Bottom".
  BannerPosLoc = kPositionNames.at(static_cast<size_t>(BannerPosition));
  AccountNameLoc = kAccountNames.at(static_cast<size_t>(GameAccount));
  AMBannerLoc = PSBannerID;
  AMInterstitialLoc = PSInterstitialID;
  AndroidVideoIDLoc = PSVideoID;
  InitializeBanner();
  InitializeInterstitial();
  InitializeVideoAds();
}

ads::AdRequest VoAdsManager::createAdRequest() {
  ads::AdRequest r;
  // Banner and interstitial loads both get their request here, so neither goes out without the
  // child-directed tag.
  r.tagForChildDirectedTreatment = true;
  return r;
}

void VoAdsManager::InitializeBanner() {
  // Any text other than "Top" puts the banner at the bottom.
  banner = std::make_unique<ads::BannerView>(AMBannerLoc,
                                             BannerPosLoc == "Top" ? ads::AdPosition::Top : ads::AdPosition::Bottom);
  banner->LoadAd(createAdRequest());
  banner->Show();
}

void VoAdsManager::InitializeInterstitial() {
  interstitial = std::make_unique<ads::InterstitialAd>(AMInterstitialLoc);
  interstitial->LoadAd(createAdRequest());
}

void VoAdsManager::InitializeVideoAds() {
  if (ads::video::IsSupported()) ads::video::Initialize(AndroidVideoIDLoc);
}

void VoAdsManager::ShowInterstitial() {
  if (interstitial) interstitial->Show();
}

void VoAdsManager::VisibleBanner() {
  if (banner) banner->Show();
}

void VoAdsManager::HideBanner() {
  if (banner) banner->Hide();
}

void VoAdsManager::ShowVideoAd() {
  // Not ready covers a service that was never initialized too; the fallback in turn does nothing
  // while no interstitial exists.
  if (ads::video::IsReady())
    ads::video::Show();
  else
    ShowInterstitial();
}

// Links that leave the game go through the grown-ups' gate.
// Without a store id there is no page to open (the buttons are hidden too).
void VoAdsManager::RateUs() {
  if (HasStorePage()) ParentalGate::Open("market://details?id=" + GooglePackageLoc);
}

void VoAdsManager::LoadMoreFun() {
  // Before the first Start the account name is empty and matches no row, so nothing opens.
  for (const AccountLink& l : kAccountLinks)
    if (AccountNameLoc == l.account) return ParentalGate::Open(l.url);
}

void VoAdsManager::ResetForTests() {
  FirstTimeFlag = false;
  AMBannerLoc.clear();
  AMInterstitialLoc.clear();
  AndroidVideoIDLoc.clear();
  // Restored to the build's value, not cleared: Start never sets it, and HasStorePage depends on
  // it.
  GooglePackageLoc = BRICKLING_STORE_ID;
  BannerPosLoc.clear();
  AccountNameLoc.clear();
  // With the pointers null again, the show and hide calls do nothing until the next Start builds
  // new adverts.
  banner.reset();
  interstitial.reset();
  ads::testing::Reset();
  ParentalGate::ResetForTests();
}
