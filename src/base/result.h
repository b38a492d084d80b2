// What an operation that may be refused gives back: its value, or the reason
// it was refused, in words fit for the log or the player ("accounts file
// /x/accounts.sqlite3 is locked by another program").
//
//   Result<std::unique_ptr<AccountStore>> store = AccountStore::try_open(file);
//   if (!store) log(store.reason());
//
//   Result<> sent = send(...);            // a refusal without a value
//   if (!sent) return Refusal{"cannot send: " + sent.reason()};
//
// A refusal is an expected outcome (a file that is not ours, a link that is
// not safe to open, a full disk). A component's fault and a failure to start
// still throw.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace pm {

struct Refusal {
  std::string reason;
};

template <class T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Refusal refusal) : reason_(std::move(refusal.reason)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only when ok().
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Why it was refused; "" when it was not.
  const std::string& reason() const { return reason_; }

 private:
  std::optional<T> value_;
  std::string reason_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Refusal refusal) : refused_(true), reason_(std::move(refusal.reason)) {}

  bool ok() const { return !refused_; }
  explicit operator bool() const { return ok(); }
  const std::string& reason() const { return reason_; }

 private:
  bool refused_ = false;
  std::string reason_;
};

}  // namespace pm
