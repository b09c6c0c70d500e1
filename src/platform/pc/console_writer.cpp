/*
 * Turns text and attribute changes into bytes and passes them all through Send, so that the
 * terminal and the `sent` record stay in step. The writer's foreground and blink mirror what the
 * terminal was last told: SetConsoleAttribute sends only the difference from them, and
 * FinishConsole judges by them whether a reset is needed. StartConsoleWriter sets that mirror and
 * so has to come first.
 */
#include "platform/pc/console_writer.h"

#include "platform/formats/code_page_437.h"
#include "platform/pc/terminal_write.h"

namespace platform {

namespace {

bool Send(ConsoleWriter& writer, const std::string& bytes, std::string* sent) {
  if (writer.terminal != nullptr && !WriteToStream(writer.terminal, bytes.data(), bytes.size())) {
    return false;
  }
  if (sent != nullptr) sent->append(bytes);
  return true;
}

}  // namespace

int ColourParameter(uint8_t colour) {
  // Swaps bits 0 and 2 of the colour: 4 gives 1 and so 31, and 12 gives 91, the same hue in the
  // bright range.
  static constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  colour &= 15;
  return (colour < 8 ? 30 : 90) + kAnsiOrder[colour % 8];
}

void StartConsoleWriter(ConsoleWriter& writer, std::FILE* terminal, bool colour, bool utf8) {
  writer = {terminal, colour, utf8, kInitialForeground, false};
}

bool WriteConsoleText(ConsoleWriter& writer, const char* bytes, std::size_t count,
                      std::string* sent) {
  std::string out;
  AppendConsoleText(out, bytes, count, writer.utf8);
  return Send(writer, out, sent);
}

bool WriteConsoleLineEnd(ConsoleWriter& writer, std::string* sent) {
  return Send(writer, "\n", sent);
}

bool SetConsoleAttribute(ConsoleWriter& writer, uint8_t foreground, bool blink, std::string* sent) {
  foreground &= 15;
  if (!writer.colour) {
    writer.foreground = foreground;
    writer.blink = blink;
    return true;
  }
  std::string parameters;
  if (foreground != writer.foreground) parameters = std::to_string(ColourParameter(foreground));
  if (blink != writer.blink) {
    if (!parameters.empty()) parameters += ';';
    parameters += blink ? "5" : "25";
  }
  if (parameters.empty()) return true;
  // From 7 without blink to 12 with blink the parameters are "91;5". The fields change only after
  // the send, so repeating a failed call sends the same difference again.
  if (!Send(writer, "\x1b[" + parameters + "m", sent)) return false;
  writer.foreground = foreground;
  writer.blink = blink;
  return true;
}

bool FinishConsole(ConsoleWriter& writer, std::string* sent) {
  const bool changed = writer.foreground != kInitialForeground || writer.blink;
  if (writer.colour && changed && !Send(writer, "\x1b[0m", sent)) return false;
  writer.foreground = kInitialForeground;
  writer.blink = false;
  return true;
}

}  // namespace platform
