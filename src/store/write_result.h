#pragma once

#include <string>

namespace nivarel {

// How a write to a file ended. A failed write keeps the system's error number of the step that
// failed, so that the user can be told why (the disk is full, permission denied, ...).
class WriteResult {
 public:
  static WriteResult Success() { return WriteResult(0); }
  // An error number of 0 (a step that failed without one) stands for an input/output error.
  static WriteResult Failure(int errorNumber);

  bool ok() const { return errorNumber_ == 0; }
  explicit operator bool() const { return ok(); }
  int errorNumber() const { return errorNumber_; }
  // Why the write failed, in plain words; empty when it did not.
  std::string reason() const;

  friend bool operator==(const WriteResult&, const WriteResult&) = default;

 private:
  explicit WriteResult(int errorNumber) : errorNumber_(errorNumber) {}
  int errorNumber_;
};

// Why a file could not be written, for the error number `errorNumber`: "the disk is full",
// "permission denied", ... Lower case, without a full stop, to follow a message's own text.
std::string WriteFailureReason(int errorNumber);

}  // namespace nivarel
