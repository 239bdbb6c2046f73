#include "simulation/work_directory.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace quarlent {

namespace fs = std::filesystem;

WorkDirectory::WorkDirectory(const fs::path& given) {
  if (!given.empty()) {
    path_ = given;
    return;
  }
  std::error_code ignored;
  std::string pattern = (fs::temp_directory_path(ignored) / "quarlent-sim-XXXXXX").string();
  if (char* made = mkdtemp(pattern.data())) {
    path_ = made;
    owned_ = true;
  }
}

WorkDirectory::~WorkDirectory() {
  if (owned_) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
}

}  // namespace quarlent
