#pragma once
// Memory figures of the device and of the game's allocator.
#include <cstdint>

namespace SystemInfo {
// The device's physical memory, in megabytes.
[[nodiscard]] int systemMemorySize();
}  // namespace SystemInfo

namespace Profiler {
// Bytes the allocator has handed out and not yet taken back.
[[nodiscard]] int64_t GetTotalAllocatedMemoryLong();
// Bytes the allocator holds from the system (handed out or kept for reuse).
[[nodiscard]] int64_t GetTotalReservedMemoryLong();
}  // namespace Profiler
