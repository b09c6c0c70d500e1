#include "runtime/run_time_error.h"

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
  throw RunTimeError{code};
}

void ReportRunTimeError(int code) {
  const std::string report =
      "Runtime error " + std::to_string(code) + ": " + RunTimeErrorName(code);
  platform::ReportError(report.c_str());
}

}  // namespace runtime
