/*
 * Rebuilds the label each frame from the current system and profiler figures.
 */
#include "menus/MemoryInfo.h"

#include "platform/SystemInfo.h"

REGISTER_COMPONENT(MemoryInfo);

void MemoryInfo::Reflect(Reflector& r) { r.Field("memoryText", memoryText); }

std::string MemoryInfo::Format(long long totalMb, long long allocatedBytes, long long reservedBytes) {
    // Bytes per binary megabyte; the divisions drop the remainder, so 1572864 bytes read as 1 MB.
    // The total arrives in megabytes already and is not divided.
    constexpr long long kMb = 1048576;
    return "Total RAM: " + std::to_string(totalMb) + " MB\nAllocated RAM: " + std::to_string(allocatedBytes / kMb) +
           " MB\nReserved RAM: " + std::to_string(reservedBytes / kMb) + " MB";
}

void MemoryInfo::Update() {
    memoryText->text = Format(SystemInfo::systemMemorySize(), Profiler::GetTotalAllocatedMemoryLong(),
                              Profiler::GetTotalReservedMemoryLong());
}
