/*
 * Derives an installed copy's data folder from the path of the running executable, and reports it
 * only when the scene table is there.
 */
#include "host/runtime/install_dir.h"

#include <filesystem>
#include <system_error>

namespace host {

std::string InstalledDataDirFor(const std::string& program) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path bin = fs::path(program).parent_path();
  if (bin.empty()) return "";
  // /usr/bin/brickling gives /usr/share/brickling, the `bin/..` folded away as text.
  const fs::path dir = (bin / ".." / "share" / "brickling").lexically_normal();
  return fs::is_regular_file(dir / "scenes" / "build.json", ec) ? dir.string() : "";
}

std::string InstalledDataDir() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? "" : InstalledDataDirFor(self.string());
}

}  // namespace host
