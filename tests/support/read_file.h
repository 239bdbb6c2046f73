#pragma once
// A file's bytes, whole, as a test reads what a program wrote; empty when
// the file cannot be read.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quarlent::testing {

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quarlent::testing
