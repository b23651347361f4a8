// The ads manager and the advert stand-ins behind it.
#include <optional>

#include "game/ads/ad_services.h"
#include "tests/game/frame_support.h"

namespace {

using frame_test::Game;
using frame_test::TableOf;

// SetVideoSupported comes before the load because the ads manager's start decides then whether to
// write video.init; one frame is enough for that start to run. The results are read back through
// static fields, so no component has to be looked up.
TEST(FrameAds, FirstStartCopiesTheSceneSettingsAndCreatesEverything) {
  Game run;
  ads::testing::SetVideoSupported(true);
  run.h().LoadNow(0);
  run.Frames(1);
  EXPECT_TRUE(VoAdsManager::FirstTimeFlag);
  EXPECT_EQ(VoAdsManager::AMBannerLoc, "test-banner-unit-0000");
  EXPECT_EQ(VoAdsManager::AMInterstitialLoc, "test-interstitial-unit-0000");
  EXPECT_EQ(VoAdsManager::AndroidVideoIDLoc, "test-video-game-0000");
  EXPECT_EQ(VoAdsManager::GooglePackageLoc, "com.example.brickling");
  EXPECT_EQ(VoAdsManager::BannerPosLoc, "Bottom");
  EXPECT_EQ(VoAdsManager::AccountNameLoc, "Orvalin");

  // The whole list is compared, order included, so an extra request or a load before its create
  // fails just as a missing one does.
  std::vector<std::string> ops;
  for (const auto& r : run.Records("ad")) ops.push_back(r["op"]);
  EXPECT_EQ(ops, (std::vector<std::string>{"banner.create", "banner.load", "banner.show", "interstitial.create",
                                           "interstitial.load", "video.init"}));
  auto create = run.Records("ad", "banner.create").at(0);
  EXPECT_EQ(create["position"], "Bottom");
  EXPECT_EQ(create["size"], "SmartBanner");
  EXPECT_EQ(run.Records("ad", "video.init").at(0)["gameId"], "test-video-game-0000");
  ASSERT_TRUE(VoAdsManager::banner);
  EXPECT_TRUE(VoAdsManager::banner->visible());
}

// The banner is hidden before the second load so that a start which showed it again would be
// caught by visible(). The raw pointers own nothing and are only compared; with the create counts
// still at 1 they show that the static holders kept the same objects.
TEST(FrameAds, SecondStartChangesNothing) {
  Game run;
  ads::testing::SetVideoSupported(true);
  run.h().LoadNow(0);
  run.Seconds(1);
  const ads::BannerView* banner = VoAdsManager::banner.get();
  const ads::InterstitialAd* interstitial = VoAdsManager::interstitial.get();
  VoAdsManager::HideBanner();
  // Taken after HideBanner, so a record written by the hide is already counted and the later
  // comparison sees only what the second start adds.
  const size_t records = run.Records("ad").size();

  run.h().LoadNow(0);  // a second menu, a second component
  run.Frames(2);
  EXPECT_EQ(run.Count("banner.create"), 1u);
  EXPECT_EQ(run.Count("interstitial.create"), 1u);
  EXPECT_EQ(run.Count("video.init"), 1u);
  EXPECT_EQ(run.Records("ad").size(), records);
  EXPECT_EQ(VoAdsManager::banner.get(), banner);
  EXPECT_EQ(VoAdsManager::interstitial.get(), interstitial);
  EXPECT_FALSE(VoAdsManager::banner->visible()) << "the banner keeps its state until the intro shows it";
  EXPECT_EQ(VoAdsManager::GooglePackageLoc, "com.example.brickling");
}

// Nothing turns the video service on here, so the test relies on a new Game beginning without one,
// whatever an earlier test set.
TEST(FrameAds, NoVideoServiceMeansNoInit) {
  Game run;
  run.h().LoadNow(0);
  run.Frames(1);
  EXPECT_EQ(run.Count("video.init"), 0u);
}

// The one-entry table puts a stage at index 0 in place of the menu, and no frame is run, so no ads
// start comes before the four calls.
TEST(FrameAds, OperationsBeforeTheFirstStartDoNothing) {
  Game run(TableOf({"scene4.json"}));
  run.h().LoadNow(0);
  VoAdsManager::VisibleBanner();
  VoAdsManager::HideBanner();
  VoAdsManager::ShowInterstitial();
  VoAdsManager::ShowVideoAd();
  EXPECT_TRUE(run.Records("ad").empty());
}

// The first show finds the interstitial created but not loaded, so false; after
// SetInterstitialLoaded(true) the second gives true and uses it up, so the third is false.
// InitializeInterstitial brings a new one, which counts as loaded without the switch being set
// again.
TEST(FrameAds, InterstitialShowSaysWhetherOneHadLoaded) {
  Game run;
  run.h().LoadNow(0);
  run.Frames(1);
  VoAdsManager::ShowInterstitial();
  ads::testing::SetInterstitialLoaded(true);
  VoAdsManager::ShowInterstitial();
  VoAdsManager::ShowInterstitial();  // already shown: a new one must be loaded
  VoAdsManager::InitializeInterstitial();
  VoAdsManager::ShowInterstitial();
  std::vector<bool> loaded;
  for (const auto& r : run.Records("ad", "interstitial.show")) loaded.push_back(r["loaded"]);
  EXPECT_EQ(loaded, (std::vector<bool>{false, true, false, true}));
}

TEST(FrameAds, EveryLoadIsChildDirected) {
  Game run;
  ads::testing::SetVideoSupported(true);
  run.h().LoadNow(0);
  run.Frames(1);
  for (int i = 0; i < 3; ++i) VoAdsManager::InitializeInterstitial();
  size_t loads = 0;
  for (const auto& r : run.Records("ad")) {
    std::string op = r["op"];
    // The length test must come first: size() is unsigned, so size() - 5 would wrap round for a
    // shorter name.
    if (op.size() > 5 && op.compare(op.size() - 5, 5, ".load") == 0) {
      ++loads;
      // A record without the childDirected key reads as false, so leaving the key out fails too.
      EXPECT_EQ(r.value("childDirected", false), true) << r.dump();
    }
  }
  // One banner load and one interstitial load at the start plus three from the loop: 1 + 1 + 3 =
  // 5. The count also keeps the loop above from passing with nothing to check.
  EXPECT_EQ(loads, 5u);
}

// Both rate buttons read the one store id of the build, whichever scene the
// run started in: the finale started on its own opens the menu's page.
struct RateCase {
  const char* name;
  int scene;
  const char* button;
  bool menuFirst;
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class FrameAdsRate : public ::testing::TestWithParam<RateCase> {
 protected:
  // The links the button opens once it is live, or nullopt when it is hidden.
  static std::optional<std::vector<std::string>> Press(const RateCase& c, const std::string& storeId) {
    Game run;
    // Set after the Game is built, which begins with the build's own id, and before a scene loads.
    // The menu cases also need the ads manager's start to leave this value alone, or the second id
    // would never reach the link.
    VoAdsManager::GooglePackageLoc = storeId;
    run.h().SetSetting("parental-gate", "off");  // the direct link, without the grown-ups' gate
    if (c.menuFirst) {
      run.h().LoadNow(0);
      run.Frames(1);
    }
    run.h().LoadNow(c.scene);
    run.Seconds(10);  // the menu's intro and the finale's buttons are in by then
    EXPECT_TRUE(run.diags.empty()) << run.diags.front();
    if (!host::IsActive(c.button)) {
      VoAdsManager::RateUs();  // no page to open, even when asked directly
      EXPECT_TRUE(run.Urls().empty());
      // nullopt means a hidden button; a live button that opened no page would give an empty
      // vector, so the comparisons tell the two apart.
      return std::nullopt;
    }
    EXPECT_TRUE(run.Interactable(c.button));
    run.Tap(c.button);
    return run.Urls();
  }
};

// Two different ids go through the same steps, so a link with one id built into it would fail the
// second.
TEST_P(FrameAdsRate, OpensTheBuildsStorePage) {
  EXPECT_EQ(Press(GetParam(), "com.example.brickling"),
            std::vector<std::string>{"market://details?id=com.example.brickling"});
  EXPECT_EQ(Press(GetParam(), "org.example.other"), std::vector<std::string>{"market://details?id=org.example.other"});
}

TEST_P(FrameAdsRate, WithoutAStoreIdTheButtonIsNotShown) { EXPECT_EQ(Press(GetParam(), ""), std::nullopt); }

const RateCase kRateCases[] = {
    {"Menu", 0, "rate", false},
    {"FinaleAlone", 13, "rateUs", false},
    {"FinaleAfterTheMenu", 13, "rateUs", true},
};
INSTANTIATE_TEST_SUITE_P(Buttons, FrameAdsRate, ::testing::ValuesIn(kRateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameAds, TheBuildsStoreIdIsTheDefault) {
  Game run;
  EXPECT_EQ(VoAdsManager::GooglePackageLoc, "com.example.brickling");
  EXPECT_TRUE(VoAdsManager::HasStorePage());
}

struct AccountCase {
  const char* account;
  const char* url;  // "" : nothing opens
};
// The quotes make a trailing space or an empty account visible in the test output.
void PrintTo(const AccountCase& c, std::ostream* os) { *os << '"' << c.account << '"'; }

class FrameAdsLoadMoreFun : public ::testing::TestWithParam<AccountCase> {};

TEST_P(FrameAdsLoadMoreFun, OpensThePublishersStoreSearch) {
  Game run(TableOf({"scene4.json"}));
  run.h().SetSetting("parental-gate", "off");  // the direct link, without the grown-ups' gate
  run.h().LoadNow(0);
  VoAdsManager::AccountNameLoc = GetParam().account;
  VoAdsManager::LoadMoreFun();
  std::vector<std::string> expected;
  // Looks at the first character only: an empty url leaves the expected list empty, so a null url
  // is not allowed in the table.
  if (*GetParam().url) expected.push_back(GetParam().url);
  EXPECT_EQ(run.Urls(), expected);
}

// The account must match exactly: a lower-case first letter or one trailing space opens nothing,
// as does a name not in the list.
const AccountCase kAccounts[] = {
    {"Orvalin", "market://search?q=pub:Orvalin"}, {"Pestrada", "market://search?q=pub:Pestrada"},
    {"Quimbel", "market://search?q=pub:Quimbel"}, {"Sarnoth", "market://search?q=pub:Sarnoth"},
    {"Teluvo", "market://search?q=pub:Teluvo"},   {"Wendrix", "market://search?q=pub:Wendrix"},
    {"Yarbeck", "market://search?q=pub:Yarbeck"}, {"orvalin", ""},
    {"Orvalin ", ""},                             {"Nobody", ""},
    {"", ""},
};
INSTANTIATE_TEST_SUITE_P(Accounts, FrameAdsLoadMoreFun, ::testing::ValuesIn(kAccounts));

TEST(FrameAds, TheSceneAccountSettingReachesLoadMoreFun) {
  // The order must be that of the AccountName values 0 to 6, since the loop casts i to the enum
  // and uses the same i here.
  const char* names[] = {"Orvalin", "Pestrada", "Quimbel", "Sarnoth", "Teluvo", "Wendrix", "Yarbeck"};
  for (int i = 0; i < 7; ++i) {
    // Each account needs its own Game, because a second ads start in the same run changes nothing.
    Game run(TableOf({"scene4.json"}));
    run.h().SetSetting("parental-gate", "off");  // the direct link, without the grown-ups' gate
    run.h().LoadNow(0);
    auto& ads = host::AttachComponent<VoAdsManager>("scene4");
    // Has to be set between attaching the component and the next frame, in which its start copies
    // the setting to where LoadMoreFun reads it.
    ads.GameAccount = static_cast<AccountName>(i);
    run.Frames(1);
    VoAdsManager::LoadMoreFun();
    EXPECT_EQ(run.Urls(), std::vector<std::string>{std::string("market://search?q=pub:") + names[i]});
  }
}

}  // namespace
