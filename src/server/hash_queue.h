// The password hash workers, handed out in the order the requests came.
//
// A plain semaphore lets a request that has only just arrived take a worker
// the moment one is released, ahead of those already waiting: under a burst
// of log-ins a few waited past their limit and were answered 503 while the
// average wait stayed a fraction of it. Here a released worker goes straight
// to the longest waiter, so a wait is bounded by the queue in front of it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>

namespace pm::server {

class HashQueue {
 public:
  explicit HashQueue(int workers);

  // Takes a worker within `wait`, after everyone who asked earlier; false
  // when none came free in time (the caller is then out of the queue).
  bool take(std::chrono::milliseconds wait);
  void give_back();
  // Requests waiting for a worker now.
  std::size_t waiting() const;

  // A worker held for the lifetime of the object.
  class Turn {
   public:
    explicit Turn(HashQueue& q) : q_(q) {}
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() { q_.give_back(); }

   private:
    HashQueue& q_;
  };

 private:
  struct Waiter {
    std::condition_variable woken;
    bool granted = false;
  };
  mutable std::mutex mutex_;
  int free_;
  std::list<Waiter*> waiting_;  // oldest first
};

}  // namespace pm::server
