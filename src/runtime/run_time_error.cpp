/*
 * Words the report of a run-time error and stops the run, by throwing or by aborting; code 203
 * reads "Runtime error 203: heap overflow".
 */
#include "runtime/run_time_error.h"

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace runtime {

namespace {

const char* RunTimeErrorName(int code) {
  switch (code) {
    case kHeapOverflow:
      return "heap overflow";
    case kDiskWriteError:
      return "disk write error";
    default:
      return "run-time error";
  }
}

}  // namespace

void StopWithRunTimeError(int code) {
#if defined(__cpp_exceptions)
  // No report here: the catch in RunStoppingAtRunTimeError makes it, and a second would repeat it.
  throw RunTimeError{code};
#else
  ReportRunTimeError(code);
  std::abort();
#endif
}

void ReportRunTimeError(int code) {
  const std::string report =
      "Runtime error " + std::to_string(code) + ": " + RunTimeErrorName(code);
  platform::ReportError(report.c_str());
}

}  // namespace runtime
