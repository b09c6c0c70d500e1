// The emulated PC that every machine shares: its display adapter, keyboard buffer, mouse driver
// and text console, and what the program last said about its screen. The platform.h calls that
// only touch this state (the palette, the Screen, the mouse driver's functions, the video mode
// byte, what a screen says) are written once, in pc.cpp. How input reaches the PC at the
// program's waits, and the key and mouse reads that wait, are the session's
// (platform/session/session.h). A machine writes what waits, what presents and what reads the
// outside world.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/pc/console_writer.h"
#include "platform/pc/display_adapter.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/mouse_driver.h"
#include "platform/platform.h"

namespace platform {

// What closing the window means now, as the program last said (SayScreen).
struct CloseState {
  CloseMeaning meaning;
  bool typingText;
  bool unsavedAnswers;
  bool pending;  // a close came while the meaning was kLater; the next meaning applies it
  long said;     // how often the program has said it since the start
};

// What the program last said about its screen beyond the close: the keys it takes and its
// words, as the last saying with words left them, and the open editor's characters. Plain
// arrays, like the rest of the PC, so that the machine is there before any constructor runs.
inline constexpr std::size_t kLongestScreenText = 4095;
struct ScreenState {
  ScreenKeys keys;
  char text[kLongestScreenText + 1];
  std::size_t textLength;
  char typedChars[256];
  std::size_t typedLength;
  // The last remark (ScreenMeaning::remark), said with the change it came with.
  char remark[256];
  std::size_t remarkLength;
  int16_t cursorX, cursorY;
  long changes;  // how often keys, words or a remark have changed since the start

  std::string_view Text() const { return {text, textLength}; }
  std::string_view TypedChars() const { return {typedChars, typedLength}; }
  std::string_view Remark() const { return {remark, remarkLength}; }
};

// Text the applicant pasted and a wait has taken, not yet typed: it goes into the keyboard
// buffer a key at a time, whenever the buffer is empty, so that none is lost to its 15 places.
// More than any field holds can never go in, however the cursor stands, so a longer paste is
// cut.
inline constexpr std::size_t kLongestPaste = 255;
struct PasteState {
  char keys[kLongestPaste];  // code page 437 bytes, as typed
  std::size_t count;
  std::size_t next;
};

struct EmulatedPc {
  DisplayAdapter display;
  KeyboardBuffer keyboard;
  MouseDriver mouse;
  ConsoleWriter console;
  CloseState close;
  ScreenState screen;
  PasteState paste;
};
extern EmulatedPc Pc;

// As at power-on: the text mode, Screen and palette zero, the keyboard buffer empty, the mouse
// driver hidden at (0, 0) (or not installed), the console writing to the terminal (nullptr:
// nowhere but where the machine keeps it). Until the program says what a close means, a close
// is kept for when it does. A machine starts the session (session.h) with it.
void StartPc(bool mouseInstalled, std::FILE* terminal, bool colour, bool utf8 = true);

// The applicant closes the window (or the tab): the keys the close stands for now go into the
// keyboard buffer, or, while the meaning is kLater, the close is kept for the next meaning.
void RequestClose();

// The key bytes that typed text puts into the keyboard buffer, as the PC's keyboard would:
// code page 437, with marked letters folded where the open line editor's row takes only their
// plain letters (see TypedCodePage437).
std::string TypedKeys(std::string_view utf8);

// The keys a close stands for at a meaning: none while it only counts for a later screen or
// while only the applicant can answer.
int CloseKeys(CloseMeaning meaning, BiosKeystroke (&keys)[2]);

// Pasted text that a wait has taken goes into the open line editor as if typed, each character
// through the row's rules; line breaks and tabs become spaces. With no editor open it does
// nothing.
void PasteNow(std::string_view utf8);
// A pasted key goes into the keyboard buffer only when it is empty, as the program takes them:
// the key test and the key read call this first.
void TypeNextPastedKey();

}  // namespace platform
