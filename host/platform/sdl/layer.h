#pragma once
// The SDL layer's entry points, gathered into the table that platform.h names.
#include <string>

#include "host/platform/platform.h"

namespace host {

int RunWindowRuntime(const RunOptions& o);  // host/runtime/window.cpp
std::string SdlScreenshot(Host& h, const std::string& file, const RunOptions& o);

}  // namespace host

extern "C" const host::SdlLayer* BricklingSdlLayer();
