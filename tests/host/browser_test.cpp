// What the page does with a store link: a browser may have no app for market:.
#include "host/platform/sdl/browser.h"

#include <gtest/gtest.h>

namespace {

TEST(Browser, StoreLinksBecomeTheStoresWebPage) {
  struct Case {
    const char* link;
    const char* opened;
  } cases[] = {
      {"market://details?id=com.example.brickling", "https://play.google.com/store/apps/details?id=com.example.brickling"},
      {"market://search?q=pub:Orvalin", "https://play.google.com/store/apps/developer?id=Orvalin"},
      // Nothing to name: left as it is rather than a store page for nobody.
      {"market://details?id=", "market://details?id="},
      {"https://example.org/privacy", "https://example.org/privacy"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(host::StoreWebPage(c.link), c.opened) << c.link;
}

}  // namespace
