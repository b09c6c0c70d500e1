// How the program stops when the machine fails it: a run-time error report on standard error
// and the error number as the exit status, as the original's runtime library did.
#pragma once

namespace runtime {

inline constexpr int kHeapOverflow = 203;
inline constexpr int kDiskWriteError = 101;

// Thrown by StopWithRunTimeError and caught only by RunStoppingAtRunTimeError.
struct RunTimeError {
  int code;
};

// Reports the error and ends the run: the run's RunStoppingAtRunTimeError returns the code.
// Built without exceptions (the page, which is built for size) nothing can unwind the run, so
// the report is made and the program stops where it is, as the original's did.
[[noreturn]] void StopWithRunTimeError(int code);

// The one report of a run-time error, "Runtime error N: name", on standard error.
void ReportRunTimeError(int code);

// Runs `sequence` and returns 0, or the code of the run-time error that stopped it, after its
// report.
template <typename Sequence>
int RunStoppingAtRunTimeError(Sequence sequence) {
#if defined(__cpp_exceptions)
  try {
    sequence();
  } catch (const RunTimeError& error) {
    ReportRunTimeError(error.code);
    return error.code;
  }
#else
  sequence();
#endif
  return 0;
}

}  // namespace runtime
