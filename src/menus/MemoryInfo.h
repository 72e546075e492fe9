#pragma once
// Shows the device's memory and what the game's allocator holds, every frame.
#include <string>

#include "platform/Behaviour.h"
#include "platform/UI.h"

class MemoryInfo final : public Behaviour {
public:
    Ref<Text> memoryText;

    void Reflect(Reflector& r) override;
    void Update() override;

    // The label's text for the given figures (megabytes, bytes, bytes).
    [[nodiscard]] static std::string Format(long long totalMb, long long allocatedBytes, long long reservedBytes);
};
