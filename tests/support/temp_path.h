#pragma once
// A path under the test temp directory that belongs to the running test
// alone: ctest runs the tests of one program side by side, as processes.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quarlent::testing {

inline std::filesystem::path uniqueTestPath(std::string_view stem) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name(stem);
  if (test != nullptr) name += std::string("-") + test->test_suite_name() + "." + test->name();
  name += "-" + std::to_string(::getpid());
  return std::filesystem::path(::testing::TempDir()) / name;
}

}  // namespace quarlent::testing
