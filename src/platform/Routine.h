#pragma once
// Timed sequences: C++20 coroutines owned by the behaviour that starts them.
//
//   Routine VidaJogador::DesativaAnimacao() {
//       co_await EndOfFrame();
//       co_await Seconds(0.5f);
//       animator->SetBool("Dano", false);
//   }
//   StartRoutine(DesativaAnimacao());
#include <coroutine>
#include <cstddef>
#include <exception>

class Behaviour;

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds };

// Coroutine frames come from a small free-list pool, so starting a sequence every frame
// does not reach the heap once the pool has warmed up.
namespace routine_pool {
void* Allocate(std::size_t n);
void Release(void* p, std::size_t n) noexcept;
}  // namespace routine_pool

class Routine final {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;     // scaled time at which a Seconds wait is over
        long long frame = 0;  // frame in which the wait was asked
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
        static void* operator new(std::size_t n) { return routine_pool::Allocate(n); }
        static void operator delete(void* p, std::size_t n) noexcept { routine_pool::Release(p, n); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    Handle h_ = nullptr;
};

namespace routine_detail {
// Marks the promise with the wait; the world's scheduler resumes it.
void Prepare(Routine::promise_type& p, WaitKind kind, double seconds);
}  // namespace routine_detail

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { routine_detail::Prepare(h.promise(), kind, seconds); }
    void await_resume() const noexcept {}
};

// Resumes in the next frame, after Update.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Resumes at the end of this frame, after rendering.
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
// Resumes after s seconds of scaled time (checked after Update, once per frame).
inline WaitAwaiter Seconds(float s) { return {WaitKind::Seconds, static_cast<double>(s)}; }
