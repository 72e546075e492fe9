#pragma once
// The game's window and its GL context: OpenGL 3.3 core on the desktop (OpenGL ES 3.0 where
// that is all there is, as on Android), high-DPI aware, resizable, landscape 16:9 by default.
#include <string>
#include <vector>

struct SDL_Window;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool hidden = false;  // tests draw into a window nobody sees
    bool es = false;      // OpenGL ES 3.0 only, as on a phone (tests of the Android shaders)
    bool debug = false;   // a debug context whose KHR_debug messages are kept (see glErrors)
    std::string title = "Aldeia";
};

class SdlWindow final {
public:
    // Opens the window and makes its context current; throws std::runtime_error when there is
    // no video device or no usable GL.
    explicit SdlWindow(const WindowOptions& options = {});
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void MakeCurrent();
    // Destroys the GL context and makes a new one of the same kind current, as a phone does
    // behind the game's back (the desktop's --drop-context-at and the tests). The caller first
    // tells the renderer (GpuContext::Lost). Throws std::runtime_error when none can be made.
    void RecreateContext();
    // Back from the background: whether the context is gone. SDL may have made a new one
    // itself (it is then adopted) or ours may no longer be made current or report itself
    // lost (a new one is made). Either way a usable context is current on return, and true
    // means every GL name from before is dead.
    bool RestoreContext();
    void Swap();
    // 1: wait for the display's refresh; 0: do not.
    void SetSwapInterval(int interval);
    // Pixels of the framebuffer (more than the window's size on a high-DPI screen).
    void DrawableSize(int& w, int& h) const;
    // The window's size in the units of mouse events.
    void WindowSize(int& w, int& h) const;
    [[nodiscard]] SDL_Window* handle() const { return window_; }
    [[nodiscard]] bool es() const { return es_; }
    [[nodiscard]] const std::string& glVersion() const { return version_; }
    // With `debug`: whether the driver gives KHR_debug output, the errors it reported so far
    // (wrong enums, calls the context's API lacks, ...) and the first of their messages.
    [[nodiscard]] bool debugOutput() const { return debugOutput_; }
    [[nodiscard]] int glErrors() const { return glErrors_; }
    [[nodiscard]] const std::vector<std::string>& glErrorMessages() const { return glErrorMessages_; }
    // The video driver SDL chose ("x11", "wayland", "offscreen", ...).
    [[nodiscard]] std::string driver() const;

private:
    // Makes `context_` current and reads its version; sets up the debug output when asked.
    void StartContext();
    // The debug callback off in the current context, before it goes.
    void StopDebugOutput();
    // A new context of the window's kind, current.
    void NewContext();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool es_ = false;
    std::string version_;
    bool debug_ = false;
    int swapInterval_ = -1;  // as last set (-1: never)
    bool debugOutput_ = false;
    int glErrors_ = 0;
    std::vector<std::string> glErrorMessages_;

    static void DebugMessage(unsigned source, unsigned type, unsigned id, unsigned severity, int length,
                             const char* message, const void* self);
};
