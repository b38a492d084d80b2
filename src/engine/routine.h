// Routines: work that waits across frames, written as C++ coroutines.
//
//   Routine check() {
//     auto request = web.get(url);
//     co_await wait_until([&] { return request.done(); });
//     ...
//   }
//   engine.start_routine(*this, check());
//
// A routine runs at once up to its first wait; the engine resumes it on the
// main thread, once per frame at most, when its wait is over. A routine stops
// without finishing when the object of its owning component is removed.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace pm {

class Routine {
 public:
  struct promise_type {
    std::function<bool()> ready;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { destroy(); }

  bool done() const { return !h_ || h_.done(); }
  // True when the current wait is over.
  bool ready() const { return !done() && (!h_.promise().ready || h_.promise().ready()); }
  // Resumes up to the next wait; rethrows what the routine threw.
  void resume() {
    h_.promise().ready = nullptr;
    h_.resume();
    if (auto e = std::exchange(h_.promise().error, nullptr)) std::rethrow_exception(e);
  }
  // Rethrows an error raised before the first wait.
  void rethrow_if_failed() {
    if (h_)
      if (auto e = std::exchange(h_.promise().error, nullptr)) std::rethrow_exception(e);
  }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  void destroy() {
    if (h_) h_.destroy();
    h_ = {};
  }
  std::coroutine_handle<promise_type> h_;
};

// co_await wait_until(pred): resume on the first frame where pred() holds.
//
// Capture references and plain pointers only (keep what they point at alive
// in the routine's own locals): GCC 12 destroys a predicate a second time when
// a routine is destroyed while it waits, which frees a captured shared_ptr
// twice but does nothing to a captured pointer.
struct wait_until {
  // A constructor of its own: clang 14 has no aggregate initialisation from
  // parentheses, which wait_until(pred) needs.
  explicit wait_until(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
  bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) { h.promise().ready = std::move(pred); }
  void await_resume() const noexcept {}
};

// co_await next_frame(): resume in the next frame.
inline wait_until next_frame() {
  return wait_until{[] { return true; }};
}

}  // namespace pm
