#pragma once
// The window runtime inside a web page. A page cannot close itself and must not
// block the browser, so it differs from a desktop window in three ways: the
// browser calls each frame, quitting goes back to the main menu's start, and
// links open in a new tab. Built without a browser these are a plain loop and
// a quit that ends the run.
#include <functional>
#include <string>

namespace host {

class Host;

#ifdef __EMSCRIPTEN__
inline constexpr bool kInBrowser = true;
#else
inline constexpr bool kInBrowser = false;
#endif

// Calls frame() once per display frame until it returns false. In a page the
// browser's animation frames drive it and this never returns: the loop keeps
// frame, and whatever it holds, for as long as the page runs.
void RunFrames(std::function<bool()> frame);

// After a frame in which the game quit: true when the run goes on instead, at
// the start of the main menu (build index 0).
bool QuitGoesToMenu(Host& h);

// Opens url in a new browser tab, with no way back to this page. A store
// link goes to the store's web page: a browser may have no app for market:.
void OpenInNewTab(const std::string& url);

// A page records its session here, for a grown-up to save (SaveRecording).
inline constexpr const char* kPageRecording = "/tmp/brickling-session.play";

// Hands the file at path (in the page's memory) to the browser as a download
// named name: it stays on the device, nothing is sent anywhere. Nothing
// happens elsewhere.
void DownloadFile(const std::string& path, const std::string& name);

// The store's https page for a market: link; any other link as it is.
std::string StoreWebPage(const std::string& url);

// True while the page is hidden or covered by its turn-your-phone prompt: the
// frame then runs no game time, and input that arrives meanwhile is dropped.
// Always false elsewhere.
bool PageHoldsGame();

// False in a page until the player's first touch: browsers hold sound back
// until then. Always true elsewhere.
bool AudioRunning();

}  // namespace host
