#pragma once
// Everything that keeps GL names (textures, buffers, vertex arrays, programs, framebuffers)
// joins this registry by deriving from GpuHolder. When the context is lost (a phone destroys
// it while the game is in the background, or the desktop's --drop-context-at), every holder
// is told to forget its names without glDelete*: they are dead, and in the next context the
// same numbers would be someone else's objects. Each holder remakes what it needs from the
// CPU-side data it still has (mesh data, procedural textures, fonts) on its next use.
#include <cstddef>

class GpuHolder {
public:
    GpuHolder(const GpuHolder&) = delete;
    GpuHolder& operator=(const GpuHolder&) = delete;

    // Drops every GL name held, deleting none; the next use must not touch one of them.
    virtual void ForgetGpuNames() = 0;

protected:
    GpuHolder();
    virtual ~GpuHolder();
};

namespace GpuContext {
// The context the holders' names live in is gone, or is about to go without a chance to
// delete anything: every holder forgets its names. Calls no GL.
void Lost();
// Contexts lost so far in this process.
[[nodiscard]] unsigned losses();
// Holders joined now.
[[nodiscard]] size_t holders();
}  // namespace GpuContext
