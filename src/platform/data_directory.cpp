#include "platform/data_directory.h"

#include <system_error>

namespace quarlent {

std::filesystem::path defaultDataDirectory() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::path("share") / "quarlent";
  return exe.parent_path().parent_path() / "share" / "quarlent";
}

}  // namespace quarlent
