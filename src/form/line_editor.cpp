#include "form/line_editor.h"

#include <string>

#include "form/form_model.h"
#include "form/page_words.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "runtime/upper_case.h"
#include "vga/font.h"
#include "vga/frame_buffer.h"
#include "vga/palette.h"

namespace form {

namespace {

constexpr uint8_t kFieldColour = vga::kTextWhite;
// The cursor is drawn below the cell of the next character, and wiped in the field's colour.
constexpr uint8_t kFieldBackground = vga::kBandBlue;

struct Field {
  int x;
  int y;
  int maxLength;
  // cell[k] is cell k, 1..maxLength; cell[0] is unused.
  char cell[256];

  // Cell k lies at x + 4k + 1 .. x + 4k + 3, which is where a one-character text drawn at
  // x + 4(k - 1) lands.
  void DrawAt(int k, std::string_view text) const {
    vga::DrawFieldText(kFieldColour, text, static_cast<int16_t>(x + 4 * (k - 1)),
                       static_cast<int16_t>(y));
  }
  void DrawCell(int k) const { DrawAt(k, std::string_view(&cell[k], 1)); }
  void DrawAll() const {
    DrawAt(1, std::string_view(&cell[1], static_cast<std::size_t>(maxLength)));
  }
  // The text followed by dots up to maxLength cells, as the field looks before any key.
  void ShowText(std::string_view text) const {
    DrawAt(1, text);
    DrawAt(static_cast<int>(text.size()) + 1,
           std::string(static_cast<std::size_t>(maxLength) - text.size(), '.'));
  }
  void DrawCursor(int position, uint8_t colour) const {
    const auto left = static_cast<int16_t>(x + 4 * position);
    const auto line = static_cast<int16_t>(y + 6);
    vga::DrawLine(left, line, static_cast<int16_t>(left + 4), line, colour, vga::Screen());
  }
  // Cells from..end-1 move one cell to the left, each redrawn where it lands; the cell freed
  // at end-1 becomes a space, shown as a dot.
  void CloseGap(int from, int end) {
    for (int k = from; k <= end - 1; ++k) {
      cell[k - 1] = cell[k];
      DrawCell(k - 1);
    }
    cell[end - 1] = ' ';
    DrawAt(end - 1, ".");
  }
};

}  // namespace

namespace {

constexpr platform::ScreenKeys kEditorKeys =
    platform::kTakesEsc | platform::kTakesHome | platform::kTakesLeft | platform::kTakesRight |
    platform::kTakesEnd | platform::kTakesIns | platform::kTakesDel | platform::kTakesBackspace |
    platform::kTakesEnter;

// A close keeps what was typed, as Enter does, and then leaves the page. An answer being typed
// is not saved yet either.
void SayField(const Field& field, int end, std::string_view original, std::string_view words,
              std::string_view allowed) {
  const std::string_view typed(&field.cell[1], static_cast<std::size_t>(end - 1));
  const std::size_t kept = typed.find_last_not_of(' ');
  const std::string_view answer = typed.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
  std::string said = WithAnswer(words, answer);
  said.append("\n");
  said.append(std::to_string(end - 1)).append(" OF ").append(std::to_string(field.maxLength));
  platform::SayScreen({.close = platform::CloseMeaning::kEnterThenEsc,
                       .typingText = true,
                       .unsavedAnswers = UnsavedAnswers() || answer != original,
                       .keys = kEditorKeys,
                       .text = said,
                       .typedChars = allowed});
}

}  // namespace

void EditLine(BoundedText<255>& text, std::string_view allowed, uint8_t maxLength, uint8_t y,
              uint8_t x, std::string_view words) {
  input::MouseHide();

  // The callers pass maxLength 2..70 and a text no longer than it. Should a longer text ever
  // arrive, editing its first maxLength characters keeps every cursor and end position inside
  // the field, so no cell beyond it is written and the dots after the text never number below
  // zero. A maxLength of 0 or 1 needs nothing special: positions are plain ints, and with no
  // room for a character every key simply finds nothing to do.
  const std::string_view original = text.View().substr(0, maxLength);

  Field field{};
  field.x = x;
  field.y = y;
  field.maxLength = maxLength;
  field.ShowText(original);
  for (int k = 1; k <= field.maxLength; ++k) {
    const auto index = static_cast<std::size_t>(k - 1);
    field.cell[k] = index < original.size() ? original[index] : ' ';
  }
  int position = static_cast<int>(original.size()) + 1;  // where the next character goes
  int end = position;                                    // one past the last character
  bool insert = true;

  uint8_t key = 0;
  do {
    SayField(field, end, original, words, allowed);
    field.DrawCursor(position, vga::kCursorColour);
    while (!platform::KeyPressed()) {
    }
    field.DrawCursor(position, kFieldBackground);
    key = platform::ReadKey();
    key = runtime::UpperCase(key);

    if (key >= 32) {
      const char typed = static_cast<char>(key);
      if (position <= field.maxLength && allowed.find(typed) != std::string_view::npos) {
        if (insert) {
          if (end <= field.maxLength) {
            for (int k = field.maxLength; k > position; --k) field.cell[k] = field.cell[k - 1];
            field.cell[position] = typed;
            field.DrawAll();
            ++position;
            ++end;
          }
        } else {
          field.cell[position] = typed;
          field.DrawCell(position);
          ++position;
        }
      }
    } else if (key == platform::kBackspaceKey) {
      if (position > 1) {
        --position;
        field.CloseGap(position + 1, end);
        --end;
      }
    } else if (key == platform::kExtendedKey) {
      // The scan code is kept apart from the key, so that no extended key can end the edit the
      // way Enter or Esc does.
      const uint8_t scanCode = platform::ReadKey();
      switch (scanCode) {
        case platform::kHomeKey:
          position = 1;
          break;
        case platform::kEndKey:
          position = end;
          break;
        case platform::kLeftKey:
          if (position > 1) --position;
          break;
        case platform::kRightKey:
          if (position < end) ++position;
          break;
        case platform::kInsKey:
          insert = !insert;
          break;
        case platform::kDelKey:
          if (position < end) {
            field.CloseGap(position + 1, end);
            --end;
          }
          break;
        default:
          break;
      }
    }
    // An overwrite at the end of the text makes it one longer.
    if (position > end) end = position;
  } while (key != platform::kEnterKey && key != platform::kEscKey);

  if (key == platform::kEscKey) {
    field.ShowText(original);
  } else {
    int length = field.maxLength;
    while (length > 0 && field.cell[length] == ' ') --length;
    text.Store(std::string_view(&field.cell[1], static_cast<std::size_t>(length)));
  }
  input::MouseShow();
}

}  // namespace form
