// The fatal-error type. Thrown only by diag_print_error (after the message reached console and
// log) and by the command-line checks; caught only by main, which pauses and exits with status 1.
#pragma once
#include <stdexcept>
#include <string>

namespace tav {
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& what) : std::runtime_error(what) {}
};
}  // namespace tav
