#pragma once
// What this machine offers the program: the cores it may run on and the
// memory it may still take.
#include <cstdint>
#include <optional>

namespace quarlent {

// The cores of the program's CPU affinity (taskset, a container's cpuset);
// at least one.
unsigned usableCores();

// The memory the program can take without pushing anything out: the
// kernel's estimate of available memory, or what the program's control
// group still allows when that is less. None when neither can be read.
std::optional<std::uint64_t> availableMemoryBytes();

}  // namespace quarlent
