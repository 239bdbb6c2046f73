#include "simulation/work_directory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace quarlent {

namespace fs = std::filesystem;

namespace {

// Where the work folders go: TMPDIR when it names a folder that takes one,
// else the system's temporary folder.
std::vector<fs::path> temporaryFolders() {
  std::vector<fs::path> folders;
  if (const char* given = std::getenv("TMPDIR"); given != nullptr && *given != '\0') folders.emplace_back(given);
  const fs::path system = P_tmpdir;
  if (folders.empty() || folders.front() != system) folders.push_back(system);
  return folders;
}

}  // namespace

WorkDirectory::WorkDirectory(const fs::path& given) {
  if (!given.empty()) {
    path_ = given;
    return;
  }
  for (const fs::path& folder : temporaryFolders()) {
    std::string pattern = (folder / "quarlent-sim-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) {
      path_ = made;
      owned_ = true;
      return;
    }
    if (!failure_.empty()) failure_ += "; ";
    failure_ += "cannot make a work folder in " + folder.string() + ": " + std::strerror(errno);
  }
}

WorkDirectory::~WorkDirectory() {
  if (owned_) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
}

}  // namespace quarlent
