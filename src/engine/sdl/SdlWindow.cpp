/*
 * Opens an SDL window with an OpenGL context in it, and replaces that context when it is lost or
 * dropped on purpose. The constructor settles the kind of context, and es_ keeps the choice for
 * those made later. New and adopted contexts go through StartContext, which redoes what belongs to
 * a context rather than to the window: version text, swap interval, debug callback. The callback
 * holds a pointer to this object, so RecreateContext and the destructor turn it off before they
 * delete the context.
 */
#include "engine/sdl/SdlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <stdexcept>

namespace {
// Asks for one kind of context; null when the driver has none of it.
SDL_GLContext TryContext(SDL_Window* w, bool es) {
    // SDL reads these attributes when the context is created, so they must be set before the call
    // below: 3.0 for ES, 3.3 for desktop core.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    return SDL_GL_CreateContext(w);
}

// Attributes outlive a window in SDL: each one here is set, so an earlier window's are gone.
void SetContextAttributes(bool debug) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, debug ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    // Buffer sizes are minimums and shape the window's pixel format, which is why the constructor
    // calls this before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}
}  // namespace

SdlWindow::SdlWindow(const WindowOptions& o) {
    // The destructor does not run when a constructor throws, so each failure below undoes by hand
    // what was already opened.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("no video: ") + SDL_GetError());
    SetContextAttributes(o.debug);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
        // Copied before the clean-up, whose own SDL calls may replace the error text.
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("no window: " + why);
    }
#ifdef __ANDROID__
    const bool tryDesktop = false;
#else
    const bool tryDesktop = !o.es;
#endif
    if (tryDesktop) context_ = TryContext(window_, false);
    if (!context_) {
        context_ = TryContext(window_, true);
        // Also true when desktop GL was tried first and refused, so es() tells what was obtained,
        // not what was asked.
        es_ = context_ != nullptr;
    }
    if (!context_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("no OpenGL 3.3 or OpenGL ES 3.0 context: " + why);
    }
    debug_ = o.debug;
    StartContext();
}

void SdlWindow::StartContext() {
    SDL_GL_MakeCurrent(window_, context_);
    // Needs a current context, hence after SDL_GL_MakeCurrent; a null result becomes an empty
    // version.
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    version_ = v ? v : "";
    // The interval does not carry over to a new context, so the last one chosen is applied again.
    if (swapInterval_ >= 0) SDL_GL_SetSwapInterval(swapInterval_);
    debugOutput_ = false;
    // epoxy_gl_version gives 10 * major + minor: 4.3 reads as 43, while a 3.3 context reads as 33
    // and depends on the extension.
    if (debug_) {
        // Core in OpenGL 4.3 and ES 3.2; the extension (functions with KHR on ES) below them.
        if (epoxy_gl_version() >= (es_ ? 32 : 43) || (!es_ && epoxy_has_gl_extension("GL_KHR_debug"))) {
            glEnable(GL_DEBUG_OUTPUT);
            // Synchronous output runs the callback inside the failing GL call, on its thread, so
            // the error count needs no lock.
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
            glDebugMessageCallback(&SdlWindow::DebugMessage, this);
            debugOutput_ = true;
        } else if (es_ && epoxy_has_gl_extension("GL_KHR_debug")) {
            glEnable(GL_DEBUG_OUTPUT_KHR);
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
            glDebugMessageCallbackKHR(&SdlWindow::DebugMessage, this);
            debugOutput_ = true;
        }
    }
}

void SdlWindow::StopDebugOutput() {
    if (!debugOutput_) return;
    // Must choose the same entry point StartContext used: the KHR one on ES below 3.2.
    if (es_ && epoxy_gl_version() < 32)
        glDebugMessageCallbackKHR(nullptr, nullptr);
    else
        glDebugMessageCallback(nullptr, nullptr);
}

void SdlWindow::RecreateContext() {
    if (context_) {
        // The callback can only be cleared in the current context, so ours is bound first, then
        // unbound before it is deleted.
        SDL_GL_MakeCurrent(window_, context_);
        StopDebugOutput();
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    NewContext();
}

void SdlWindow::NewContext() {
    SetContextAttributes(debug_);  // the same kind of context as before
    // No fallback to the other kind here. On failure context_ is null when the exception leaves,
    // which the destructor allows for.
    context_ = TryContext(window_, es_);
    if (!context_) throw std::runtime_error(std::string("the GL context could not be made again: ") + SDL_GetError());
    StartContext();
}

bool SdlWindow::RestoreContext() {
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    if (current && current != context_) {
        // SDL made a new context on return (ours was lost); it is ours from now on.
        context_ = current;
        StartContext();
        return true;
    }
    if (context_ && SDL_GL_MakeCurrent(window_, context_) == 0) {
        // Drain what is pending: a lost context reports itself among its errors.
        bool lost = false;
        // Bounded, so a context that keeps reporting errors cannot hold the game here.
        for (int i = 0; i < 16; ++i) {
            const GLenum e = glGetError();
            if (e == GL_NO_ERROR) break;
            lost = lost || e == GL_CONTEXT_LOST;
        }
        // Still ours and working: GL names stay valid and nothing is set up again.
        if (!lost) return false;
    }
    // Ours cannot be used again: only its handle is let go.
    SDL_GL_MakeCurrent(window_, nullptr);
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    NewContext();
    return true;
}

void SdlWindow::DebugMessage(unsigned source, unsigned type, unsigned id, unsigned severity, int length,
                             const char* message, const void* self) {
    if (type != GL_DEBUG_TYPE_ERROR) return;  // performance notes and the like are not faults
    auto* w = static_cast<SdlWindow*>(const_cast<void*>(self));
    // Counting goes on after the texts stop: 25 errors give a count of 25 and 20 messages.
    ++w->glErrors_;
    if (w->glErrorMessages_.size() < 20)
        w->glErrorMessages_.emplace_back(message, length >= 0 ? static_cast<size_t>(length) : std::strlen(message));
}

SdlWindow::~SdlWindow() {
    // The context goes before its window, and the callback before both.
    if (context_ && debugOutput_) {
        SDL_GL_MakeCurrent(window_, context_);
        StopDebugOutput();
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }
void SdlWindow::Swap() { SDL_GL_SwapWindow(window_); }
void SdlWindow::SetSwapInterval(int interval) {
    swapInterval_ = interval;
    SDL_GL_SetSwapInterval(interval);
}
void SdlWindow::DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }
void SdlWindow::WindowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

std::string SdlWindow::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}
