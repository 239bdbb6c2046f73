#pragma once
// A directory for the files of simulator runs: a fresh temporary one,
// removed with everything in it at the end of its scope, or the caller's
// own, left as it is.
#include <filesystem>
#include <string>

namespace quarlent {

class WorkDirectory {
 public:
  // `given` empty: a fresh directory in TMPDIR when it names a folder that
  // takes one, else in the system's temporary folder. The path is empty
  // when none can be made; `failure` then says why.
  explicit WorkDirectory(const std::filesystem::path& given);
  ~WorkDirectory();
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::string& failure() const { return failure_; }

 private:
  std::filesystem::path path_;
  bool owned_ = false;
  std::string failure_;
};

}  // namespace quarlent
