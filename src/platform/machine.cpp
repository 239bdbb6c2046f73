#include "platform/machine.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

namespace quarlent {

namespace {

std::optional<std::uint64_t> number(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  try {
    return std::stoull(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::uint64_t> firstNumberIn(const std::string& file) {
  std::ifstream in(file);
  std::string word;
  if (!(in >> word)) return std::nullopt;
  return number(word);
}

// What a cgroup v2 memory limit still allows the program.
std::optional<std::uint64_t> controlGroupRoom() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  while (std::getline(groups, line)) {
    if (line.rfind("0::", 0) != 0) continue;
    const std::string folder = "/sys/fs/cgroup" + line.substr(3);
    const auto limit = firstNumberIn(folder + "/memory.max");  // "max": no limit
    const auto used = firstNumberIn(folder + "/memory.current");
    if (!limit || !used) return std::nullopt;
    return *limit > *used ? *limit - *used : 0;
  }
  return std::nullopt;
}

}  // namespace

unsigned usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<std::uint64_t> availableMemoryBytes() {
  std::optional<std::uint64_t> available;
  std::ifstream info("/proc/meminfo");
  std::string name, amount;
  while (info >> name >> amount) {
    if (name == "MemAvailable:") {
      if (auto kilobytes = number(amount)) available = *kilobytes * 1024;
      break;
    }
    info.ignore(256, '\n');
  }
  if (const auto room = controlGroupRoom(); room && (!available || *room < *available)) available = room;
  return available;
}

}  // namespace quarlent
