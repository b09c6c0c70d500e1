#include <cstdio>
#include <cstring>
#include <string>

#include "platform/pc/terminal_write.h"
#include "platform/platform.h"

namespace platform {

// Nothing is left to report to when standard error itself fails, so the result is not used.
void ReportError(const char* line) {
  std::string text = line != nullptr ? line : "";
  text += '\n';
  WriteToStream(stderr, text.data(), text.size());
}

}  // namespace platform
