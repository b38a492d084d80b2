#include "server/hash_queue.h"

namespace pm::server {

HashQueue::HashQueue(int workers) : free_(workers) {}

bool HashQueue::take(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  if (free_ > 0 && waiting_.empty()) {
    --free_;
    return true;
  }
  Waiter me;
  auto place = waiting_.insert(waiting_.end(), &me);
  // give_back() hands a worker over under the lock and takes the waiter out
  // of the list, so `me` is never touched once this returns.
  if (me.woken.wait_for(lock, wait, [&] { return me.granted; })) return true;
  waiting_.erase(place);
  return false;
}

void HashQueue::give_back() {
  std::lock_guard lock(mutex_);
  if (waiting_.empty()) {
    ++free_;
    return;
  }
  Waiter* next = waiting_.front();
  waiting_.pop_front();
  next->granted = true;
  next->woken.notify_one();
}

std::size_t HashQueue::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

}  // namespace pm::server
