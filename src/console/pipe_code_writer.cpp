#include "console/pipe_code_writer.h"

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "runtime/run_time_error.h"
#include "runtime/upper_case.h"

namespace console {

namespace {

// Where the writer's output goes: the console, or a plain text of what the console shows.
struct ConsoleOutput {
  void Write(const char* bytes, std::size_t count) {
    if (!platform::ConsoleWrite(bytes, count))
      runtime::StopWithRunTimeError(runtime::kDiskWriteError);
  }
  void WriteLineEnd() {
    if (!platform::ConsoleWriteLineEnd()) runtime::StopWithRunTimeError(runtime::kDiskWriteError);
  }
  void SetColour(int nn) {
    const bool blink = nn > 15;
    if (!platform::ConsoleSetColour(static_cast<uint8_t>(nn % 16), blink)) {
      runtime::StopWithRunTimeError(runtime::kDiskWriteError);
    }
  }
};

struct TextOutput {
  std::string text;
  void Write(const char* bytes, std::size_t count) { text.append(bytes, count); }
  void WriteLineEnd() { text += '\n'; }
  void SetColour(int) {}
};

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

template <typename Output>
void WriteCodedText(std::string_view text, Output& out) {
  // A bounded text holds at most 255 characters.
  if (text.size() > 255) text = text.substr(0, 255);
  const std::size_t n = text.size();
  int lastColour = 255;
  std::size_t i = 0;  // zero-based position of the character being looked at
  while (i < n) {
    const char c = text[i];
    if (c != '|') {
      out.Write(&text[i], 1);
      ++i;
      continue;
    }
    // A code cut off by the end of the text is written as it stands, without reading past
    // the end.
    if (i + 2 >= n) {
      out.Write(&text[i], n - i);
      return;
    }
    const char first = text[i + 1];
    const char second = text[i + 2];
    if (runtime::UpperCase(static_cast<uint8_t>(first)) == 'L' &&
        runtime::UpperCase(static_cast<uint8_t>(second)) == 'N') {
      out.WriteLineEnd();
    } else if (!IsDigit(first) || !IsDigit(second)) {
      out.Write(&text[i], 3);
    } else {
      const int nn = (first - '0') * 10 + (second - '0');
      if (nn == 16) {
        if (i + 4 >= n) {
          // The count is missing or cut short: one space, as for a count below 1.
          out.Write(" ", 1);
          i = n;
          continue;
        }
        const int m = (static_cast<uint8_t>(text[i + 3]) - 48) * 10 +
                      (static_cast<uint8_t>(text[i + 4]) - 48);
        const int spaces = m < 1 ? 1 : m;
        for (int s = 0; s < spaces; ++s) out.Write(" ", 1);
        i += 2;
      } else if (nn != lastColour) {
        out.SetColour(nn);
        lastColour = nn;
      }
    }
    i += 3;
  }
}

}  // namespace

void PipeCodeWriter(std::string_view text) {
  ConsoleOutput console;
  WriteCodedText(text, console);
}

std::string PipeCodeText(std::string_view text) {
  TextOutput plain;
  WriteCodedText(text, plain);
  return plain.text;
}

}  // namespace console
