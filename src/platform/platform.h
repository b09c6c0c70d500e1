// The one interface through which the program reaches the machine. It is shaped after the PC
// the program was written for: a VGA adapter with display memory and a 6-bit palette, the BIOS
// keyboard with its one-byte reads, the interrupt 33h mouse driver, DOS files and the text
// console. Each machine implements it: the window (sdl/), the page in a browser (web/) and the
// headless machine of the tests and the replay tool (headless/), so everything above this
// folder runs unchanged on every one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;

// ---- Display adapter --------------------------------------------------------------------

// Enters the 320x200 256-colour mode: the Screen is cleared to 0 and the palette takes the
// mode's initial colours (entry 0 black).
void SetGraphicsMode();
// Returns to the 80x25 colour text console; writes nothing to it.
void SetTextMode();
// Components are 6-bit (0..63). A read returns exactly what was last written to the entry.
void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Returns at the start of the next vertical retrace, one 70 Hz frame after the previous one.
void WaitRetrace();
// Display memory: 320x200 palette indices, row-major. Whatever is written here is visible;
// there is no present step.
uint8_t* Screen();

// ---- Memory -------------------------------------------------------------------------------

// The heap, for the program's one dynamic block. Returns nullptr when it cannot be supplied.
void* AllocateMemory(std::size_t bytes);
void FreeMemory(void* block);

// ---- Keyboard (BIOS) ----------------------------------------------------------------------

// The one table of key bytes: everything that types or names a key (the machines' key tables,
// the replay tool's key names, the program's screens) takes them from here.
inline constexpr uint8_t kExtendedKey = 0;  // first byte of an extended key; its scan code follows
inline constexpr uint8_t kBackspaceKey = 8;
inline constexpr uint8_t kTabKey = 9;
inline constexpr uint8_t kEnterKey = 13;
inline constexpr uint8_t kEscKey = 27;
inline constexpr uint8_t kSpaceKey = 32;
// Scan codes, the byte after the 0 of an extended key.
inline constexpr uint8_t kHomeKey = 71;
inline constexpr uint8_t kUpKey = 72;
inline constexpr uint8_t kPgUpKey = 73;
inline constexpr uint8_t kLeftKey = 75;
inline constexpr uint8_t kRightKey = 77;
inline constexpr uint8_t kEndKey = 79;
inline constexpr uint8_t kDownKey = 80;
inline constexpr uint8_t kPgDnKey = 81;
inline constexpr uint8_t kInsKey = 82;
inline constexpr uint8_t kDelKey = 83;

// The keys by the names printed on them, as scripts and help texts name them.
struct NamedKey {
  const char* name;
  bool extended;  // code is a scan code after a 0
  uint8_t code;
};
inline constexpr NamedKey kNamedKeys[] = {
    {"Enter", false, kEnterKey}, {"Esc", false, kEscKey},     {"Backspace", false, kBackspaceKey},
    {"Tab", false, kTabKey},     {"Space", false, kSpaceKey}, {"Up", true, kUpKey},
    {"Down", true, kDownKey},    {"Left", true, kLeftKey},    {"Right", true, kRightKey},
    {"Home", true, kHomeKey},    {"End", true, kEndKey},      {"PgUp", true, kPgUpKey},
    {"PgDn", true, kPgDnKey},    {"Ins", true, kInsKey},      {"Del", true, kDelKey},
};

// Non-blocking: is a key byte waiting?
bool KeyPressed();
// Blocking read of one byte. An extended key arrives as 0, then its scan code on the next read.
uint8_t ReadKey();

// ---- Mouse driver (interrupt 33h) ---------------------------------------------------------

// Function 0. Returns 0xFFFF when a driver is installed, 0 otherwise; the pointer is hidden
// afterwards (visibility counter -1). Without a driver every other mouse call has no effect.
uint16_t MouseDriverReset();
// Function 1: raises the visibility counter, never above 0. The pointer shows while it is 0.
void MouseDriverShow();
// Function 2: lowers the visibility counter.
void MouseDriverHide();
// Function 3: button bits (bit 0 left, 1 right, 2 middle) and the position in driver
// coordinates (x = 2 * screen column in the 320x200 mode). Like registers of a real interrupt
// call, the arguments are left as they are when no driver is installed.
void MouseDriverGetState(uint16_t& buttons, uint16_t& x, uint16_t& y);
// Function 4, in driver coordinates; clamped to the ranges.
void MouseDriverSetPosition(int16_t x, int16_t y);
// Functions 7 and 8.
void MouseDriverSetXRange(int16_t min, int16_t max);
void MouseDriverSetYRange(int16_t min, int16_t max);
// Function 9: 16 words of screen mask, then 16 words of cursor mask, bit 15 leftmost.
void MouseDriverSetGraphicsCursor(int16_t hotX, int16_t hotY, const uint16_t masks[32]);
// The BIOS data area's current video mode byte (0x13 in the graphics mode, 3 in text mode).
uint8_t BiosVideoMode();

// ---- Closing, and what a screen says ----------------------------------------------------------

// A window or a browser tab can be closed at any moment, which the PC never could. The program
// says, whenever it comes to a screen that waits for the applicant, what a close means there:
// the keys it stands for, which the machine then types into the keyboard buffer.
enum class CloseMeaning : uint8_t {
  kLater,         // a fade, the dissolve, the farewell: a close counts for the next meaning
  kEsc,           // the menu, a form page, the instructions: a close is Esc
  kEnterThenEsc,  // the line editor: keep what was typed, as Enter does, then Esc
  kNothing,       // a question only the applicant can answer: the line stays standing
};

// The keys a screen takes, as a set of bits. A machine without a keyboard offers exactly these
// as buttons, named as the screen names them.
using ScreenKeys = uint32_t;
inline constexpr ScreenKeys kTakesEsc = 1u << 0;
inline constexpr ScreenKeys kTakesY = 1u << 1;
inline constexpr ScreenKeys kTakesN = 1u << 2;
inline constexpr ScreenKeys kTakesR = 1u << 3;
inline constexpr ScreenKeys kTakesUp = 1u << 4;
inline constexpr ScreenKeys kTakesDown = 1u << 5;
inline constexpr ScreenKeys kTakesPgUp = 1u << 6;
inline constexpr ScreenKeys kTakesPgDn = 1u << 7;
inline constexpr ScreenKeys kTakesHome = 1u << 8;
inline constexpr ScreenKeys kTakesLeft = 1u << 9;
inline constexpr ScreenKeys kTakesRight = 1u << 10;
inline constexpr ScreenKeys kTakesEnd = 1u << 11;
inline constexpr ScreenKeys kTakesIns = 1u << 12;
inline constexpr ScreenKeys kTakesDel = 1u << 13;
inline constexpr ScreenKeys kTakesBackspace = 1u << 14;
inline constexpr ScreenKeys kTakesEnter = 1u << 15;

// Each key of the set with its name and what it types, in the order a row of buttons shows them.
struct ScreenKey {
  ScreenKeys bit;
  const char* name;
  bool extended;  // code is a scan code after a 0
  uint8_t code;
};
// The answers first, in the order their prompts name them ([Y]ES, [N]O; [R]ETRY, [N]O SAVE),
// then Esc, which cancels.
inline constexpr ScreenKey kScreenKeys[] = {
    {kTakesY, "Y", false, 'Y'},
    {kTakesR, "R", false, 'R'},
    {kTakesN, "N", false, 'N'},
    {kTakesEsc, "Esc", false, kEscKey},
    {kTakesUp, "Up", true, kUpKey},
    {kTakesDown, "Down", true, kDownKey},
    {kTakesPgUp, "PgUp", true, kPgUpKey},
    {kTakesPgDn, "PgDn", true, kPgDnKey},
    {kTakesHome, "Home", true, kHomeKey},
    {kTakesLeft, "Left", true, kLeftKey},
    {kTakesRight, "Right", true, kRightKey},
    {kTakesEnd, "End", true, kEndKey},
    {kTakesIns, "Ins", true, kInsKey},
    {kTakesDel, "Del", true, kDelKey},
    {kTakesBackspace, "Backspace", false, kBackspaceKey},
    {kTakesEnter, "Enter", false, kEnterKey},
};

// What the program says about the screen it is on: what a close means there, and, for those
// who cannot see it or have no keyboard, the keys it takes and what it shows, in words.
struct ScreenMeaning {
  CloseMeaning close = CloseMeaning::kLater;
  // A line editor is open (a machine without a keyboard shows one).
  bool typingText = false;
  // The form holds answers that no save has written yet, an answer being typed among them
  // (a page asks before it is left).
  bool unsavedAnswers = false;
  ScreenKeys keys = 0;
  // The screen's own texts, one line of meaning a line ('\n' between them), code page 437.
  // Empty between screens (a fade, a pause): what was said last, keys included, still stands.
  std::string_view text{};
  // The characters the open line editor's row takes; empty while no editor is open. Typed
  // text is converted with it (a marked letter the row does not take goes in as its plain
  // letter where the row takes that).
  std::string_view typedChars{};
  // What the key just taken did, in a few words, to be said alone and once: a typed letter,
  // the character the cursor came to, a refusal and why. The screen's text then need not be
  // said again for it. Code page 437, no line breaks.
  std::string_view remark{};
  // Where the open line editor's next character goes: the Screen pixel at the top left of its
  // cell, where a machine shows a word that an input method is still composing.
  int16_t cursorX = 0, cursorY = 0;
};
void SayScreen(const ScreenMeaning& screen);

// ---- Operating system ---------------------------------------------------------------------

struct Date {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};
Date Today();
// Waits about this long; keys typed meanwhile stay waiting.
void WaitMilliseconds(uint16_t milliseconds);

// Files in the current directory. Creating a file never touches an existing file of that
// name: the content goes to a temporary file beside it, and only a successful FileClose puts
// it in the name's place. A write that failed makes the close discard the file and fail too.
using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;
FileHandle FileCreate(const char* name);
bool FileWrite(FileHandle file, const void* bytes, std::size_t count);
bool FileClose(FileHandle file);
// The system's reason for the last failed file call, such as "Permission denied".
const char* FileErrorText();

// ---- Text console -------------------------------------------------------------------------

// Bytes are code page 437 characters written at the cursor with the current attribute. Each
// call reports whether the write reached the console.
bool ConsoleWrite(const char* bytes, std::size_t count);
bool ConsoleWriteLineEnd();
// Foreground colour 0..15 and the blink bit of the attribute; the background stays.
bool ConsoleSetColour(uint8_t foreground, bool blink);

// A line on standard error, for run-time error reports and the reason a save failed.
void ReportError(const char* line);

}  // namespace platform
