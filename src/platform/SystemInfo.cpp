#include "platform/SystemInfo.h"

#include <malloc.h>
#include <unistd.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator figures (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_heap_size();
#endif

int SystemInfo::systemMemorySize() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<int>(static_cast<int64_t>(pages) * pageSize / (1024 * 1024));
}

namespace {
struct Arena {
    int64_t inUse = 0;       // small blocks handed out plus large mapped ones
    int64_t fromSystem = 0;  // the heap and the mapped blocks
};
Arena Query() {
    Arena a;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer build allocates through its own allocator; malloc's figures stay at zero.
    a.inUse = static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
    a.fromSystem = static_cast<int64_t>(__sanitizer_get_heap_size());
#else
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    struct mallinfo2 m = mallinfo2();
#else
    struct mallinfo m = mallinfo();
#endif
    a.inUse = static_cast<int64_t>(m.uordblks) + static_cast<int64_t>(m.hblkhd);
    a.fromSystem = static_cast<int64_t>(m.arena) + static_cast<int64_t>(m.hblkhd);
#endif
    return a;
}
}  // namespace

int64_t Profiler::GetTotalAllocatedMemoryLong() { return Query().inUse; }
int64_t Profiler::GetTotalReservedMemoryLong() { return Query().fromSystem; }
