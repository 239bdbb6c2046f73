#pragma once
// A directory for the files of simulator runs: a fresh temporary one,
// removed with everything in it at the end of its scope, or the caller's
// own, left as it is.
#include <filesystem>

namespace quarlent {

class WorkDirectory {
 public:
  // `given` empty: a fresh directory under the temporary directory. The
  // path is empty when it cannot be made.
  explicit WorkDirectory(const std::filesystem::path& given);
  ~WorkDirectory();
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool owned_ = false;
};

}  // namespace quarlent
