/*
 * Owns an SDL window and the OpenGL context drawn into it, desktop 3.3 core where allowed and
 * available, otherwise ES 3.0. The constructor either finishes with the context current or throws
 * after undoing its own steps, since a constructor that throws never gets its destructor run. The
 * sizes in pixels and in window units are reported separately because they differ on high-DPI
 * screens.
 */
#include "engine/sdl/SdlWindow.h"

#include <stdexcept>

#include <SDL.h>
#include <epoxy/gl.h>

namespace {
// Asks for one kind of context; null when the driver has none of it.
SDL_GLContext TryContext(SDL_Window* w, bool es) {
    // These attributes are read when a context is created, so a second try simply overwrites the
    // first one's.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    return SDL_GL_CreateContext(w);
}
}  // namespace

SdlWindow::SdlWindow(const WindowOptions& o) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("no video: ") + SDL_GetError());
    // Buffer depths must be set before SDL_CreateWindow, which picks the window's pixel format
    // from them.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
        // Copied before the cleanup, whose SDL calls may replace the error text.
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
    // Reached without a context when desktop GL failed or was not tried.
    if (!context_) {
        context_ = TryContext(window_, true);
        es_ = context_ != nullptr;
    }
    if (!context_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("no OpenGL 3.3 or OpenGL ES 3.0 context: " + why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    // glGetString needs a current context, hence after MakeCurrent.
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    version_ = v ? v : "";
}

SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }
void SdlWindow::Swap() { SDL_GL_SwapWindow(window_); }
void SdlWindow::SetSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }
void SdlWindow::DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }
void SdlWindow::WindowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

std::string SdlWindow::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}
