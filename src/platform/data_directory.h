#pragma once
// Where the program's data files are: <directory of the executable>/../share/quarlent,
// so that the same binary works in the build tree and installed.
#include <filesystem>

namespace quarlent {

std::filesystem::path defaultDataDirectory();

}  // namespace quarlent
