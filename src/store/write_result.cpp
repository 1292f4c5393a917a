/*
 * Builds failed write results and turns a system error number into the short lower-case reason
 * that follows a message's own text. Failure maps 0 to EIO, so a failed result never holds 0 and
 * ok() stays false for it; reason() asks WriteFailureReason only for failed results.
 */
#include "store/write_result.h"

#include <cctype>
#include <cerrno>
#include <system_error>

namespace nivarel {

WriteResult WriteResult::Failure(int errorNumber) {
  return WriteResult(errorNumber != 0 ? errorNumber : EIO);
}

std::string WriteResult::reason() const {
  return ok() ? std::string() : WriteFailureReason(errorNumber_);
}

std::string WriteFailureReason(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC:
      return "the disk is full";
    case EDQUOT:
      return "the disk quota is used up";
    case EFBIG:
      return "the file is larger than this system allows";
    case EACCES:
    // Both numbers get the same wording, since the user's remedy is the same.
    case EPERM:
      return "permission denied";
    case EROFS:
      return "the file system is read-only";
    case ENOENT:
      return "the folder does not exist";
    case ENOTDIR:
      return "a part of the path is not a folder";
    case EISDIR:
      return "the name is a folder's";
    case ELOOP:
      return "the name's links loop";
    case ENAMETOOLONG:
      return "the name is too long";
    case EMFILE:
    case ENFILE:
      return "too many files are open";
    case EAGAIN:
      return "another program keeps the file busy";
    case EINVAL:
      return "the file in its place is not one the program can rewrite";
    case EIO:
      return "the disk reported an error";
    default: {
      // Any other number falls back to the standard library's generic message. Its first letter is
      // lowered so that it reads inside a sentence like the texts above, and an empty message is
      // returned as it is.
      std::string text = std::generic_category().message(errorNumber);
      if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
    }
  }
}

}  // namespace nivarel
