// How the program stops when the machine fails it: a run-time error report on standard error
// and the error number as the exit status, as the original's runtime library did.
#pragma once

namespace app {

inline constexpr int kHeapOverflow = 203;
inline constexpr int kDiskWriteError = 101;

// Thrown by StopWithRunTimeError and caught only by RunProgram.
struct RunTimeError {
  int code;
};

[[noreturn]] void StopWithRunTimeError(int code);

}  // namespace app
