// How the program stops when the machine fails it: a run-time error report on standard error
// and the error number as the exit status, as the original's runtime library did.
#pragma once

namespace runtime {

inline constexpr int kHeapOverflow = 203;
inline constexpr int kDiskWriteError = 101;

// Thrown by StopWithRunTimeError and caught only where the program is run.
struct RunTimeError {
  int code;
};

[[noreturn]] void StopWithRunTimeError(int code);

// The one report of a run-time error, "Runtime error N: name", on standard error.
void ReportRunTimeError(int code);

}  // namespace runtime
