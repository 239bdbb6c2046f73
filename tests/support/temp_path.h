#pragma once
// Places in the file system that belong to the running test alone: ctest
// runs the tests of one program side by side, as processes.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

namespace quarlent::testing {

// A path under the test temp directory, named for the stem, the test and
// the process; nothing is made there.
inline std::filesystem::path uniqueTestPath(std::string_view stem) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name(stem);
  if (test != nullptr) name += std::string("-") + test->test_suite_name() + "." + test->name();
  name += "-" + std::to_string(::getpid());
  return std::filesystem::path(::testing::TempDir()) / name;
}

// A new directory under the system's temporary directory, removed with
// everything in it when the object goes (after its owner's permissions
// are given back, which a test may have taken away). Others may read and
// enter it, so that a test can run a program as another user in it.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(std::string_view stem = "quarlent-scratch") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    path_ = pattern;
    using std::filesystem::perms;
    std::filesystem::permissions(path_, perms::owner_all | perms::group_read | perms::group_exec |
                                            perms::others_read | perms::others_exec);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quarlent::testing
