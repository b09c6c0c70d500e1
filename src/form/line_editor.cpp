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

std::string_view TypedAnswer(const Field& field, int end) {
  const std::string_view typed(&field.cell[1], static_cast<std::size_t>(end - 1));
  const std::size_t kept = typed.find_last_not_of(' ');
  return typed.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
}

std::string Characters(int count, int of) {
  return std::to_string(count) + " of " + std::to_string(of) + " characters";
}

// A character as it is said alone: a space is no sound of its own.
std::string CharacterWords(char c) {
  return c == ' ' ? std::string("space") : std::string(1, c);
}

// What stands under the cursor now: a character, or the end of the answer.
std::string UnderCursor(const Field& field, int position, int end) {
  return position < end ? CharacterWords(field.cell[position]) : std::string("end");
}

// A close keeps what was typed, as Enter does, and then leaves the page. An answer being typed
// is not saved yet either. The words are the question, the answer as it stands and how many
// of the field's places it fills; remark: what the key just taken did.
void SayField(const Field& field, int position, int end, std::string_view original,
              std::string_view words, std::string_view allowed, std::string_view remark) {
  const std::string_view answer = TypedAnswer(field, end);
  std::string said = WithAnswer(words, answer);
  said.append("\n").append(Characters(end - 1, field.maxLength));
  platform::SayScreen({.close = platform::CloseMeaning::kEnterThenEsc,
                       .typingText = true,
                       .unsavedAnswers = UnsavedAnswers() || answer != original,
                       .keys = kEditorKeys,
                       .text = said,
                       .typedChars = allowed,
                       .remark = remark,
                       .cursorX = static_cast<int16_t>(field.x + 4 * position),
                       .cursorY = static_cast<int16_t>(field.y)});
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
  // For those who cannot see the field: what each key did, said once.
  std::string remark = "editing, " + Characters(end - 1, field.maxLength);

  uint8_t key = 0;
  do {
    SayField(field, position, end, original, words, allowed, remark);
    field.DrawCursor(position, vga::kCursorColour);
    while (!platform::KeyPressed()) {
    }
    field.DrawCursor(position, kFieldBackground);
    key = platform::ReadKey();
    key = runtime::UpperCase(key);
    remark.clear();

    if (key >= 32) {
      const char typed = static_cast<char>(key);
      const bool taken = allowed.find(typed) != std::string_view::npos;
      if (position <= field.maxLength && taken) {
        if (insert) {
          if (end <= field.maxLength) {
            for (int k = field.maxLength; k > position; --k) field.cell[k] = field.cell[k - 1];
            field.cell[position] = typed;
            field.DrawAll();
            ++position;
            ++end;
            remark = CharacterWords(typed);
          }
        } else {
          field.cell[position] = typed;
          field.DrawCell(position);
          ++position;
          remark = CharacterWords(typed);
        }
      }
      if (remark.empty()) {
        remark = taken ? "the field is full, " + Characters(end - 1, field.maxLength)
                       : TakenCharsWords(allowed);
      }
    } else if (key == platform::kBackspaceKey) {
      if (position > 1) {
        --position;
        remark = "deleted " + CharacterWords(field.cell[position]);
        field.CloseGap(position + 1, end);
        --end;
      } else {
        remark = "start, nothing to delete";
      }
    } else if (key == platform::kExtendedKey) {
      // The scan code is kept apart from the key, so that no extended key can end the edit the
      // way Enter or Esc does.
      const uint8_t scanCode = platform::ReadKey();
      switch (scanCode) {
        case platform::kHomeKey:
          position = 1;
          remark = UnderCursor(field, position, end);
          break;
        case platform::kEndKey:
          position = end;
          remark = UnderCursor(field, position, end);
          break;
        case platform::kLeftKey:
          if (position > 1) --position;
          remark = UnderCursor(field, position, end);
          break;
        case platform::kRightKey:
          if (position < end) ++position;
          remark = UnderCursor(field, position, end);
          break;
        case platform::kInsKey:
          insert = !insert;
          remark = insert ? "insert" : "overtype";
          break;
        case platform::kDelKey:
          if (position < end) {
            remark = "deleted " + CharacterWords(field.cell[position]);
            field.CloseGap(position + 1, end);
            --end;
          } else {
            remark = "end, nothing to delete";
          }
          break;
        default:
          break;
      }
    }
    // An overwrite at the end of the text makes it one longer.
    if (position > end) end = position;
  } while (key != platform::kEnterKey && key != platform::kEscKey);

  bool changed = false;
  if (key == platform::kEscKey) {
    field.ShowText(original);
    remark = "not changed";
  } else {
    int length = field.maxLength;
    while (length > 0 && field.cell[length] == ' ') --length;
    const std::string_view result(&field.cell[1], static_cast<std::size_t>(length));
    changed = result != original;  // original still looks into text
    text.Store(result);
    const std::string_view kept = text.View();
    remark = kept.empty() ? std::string("kept, empty") : "kept " + std::string(kept);
  }
  // Said while the form goes on: the words and keys of the editor stand until the page says
  // its own.
  platform::SayScreen({.unsavedAnswers = UnsavedAnswers() || changed, .remark = remark});
  input::MouseShow();
}

}  // namespace form
