// A session written down as it goes, as a script for the replay tool: after the date the
// program needs, one line for each of the program's waits, saying what that wait brought (why
// that replays the session exactly: input_queue.h).
//
// The last line stays open while the next waits may still belong to it: typed characters go on
// one type line, a press and the release at the next wait make a click, waits that brought
// nothing count up on one idle line, and keys typed while the program was busy join the keys
// line of the wait before. A sink that can rewrite its end gets the open line at once and each
// change of it, so that a session that is killed leaves its script up to that moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/keyboard_buffer.h"
#include "platform/session/input_queue.h"

namespace platform {

struct RecordSink {
  // Puts the text at this offset of the script, in place of everything from there on; false
  // when it could not, which ends the recording.
  bool (*put)(void* context, std::size_t offset, std::string_view text);
  void* context;
  // False for a sink that only appends (a pipe): it gets each line once it can no longer change.
  bool rewrites;
};

// A type line goes on to a new one after this many characters; keys that join a line are no
// more than the keyboard buffer holds.
inline constexpr int kTypeLineCharacters = 100;
inline constexpr int kLineKeys = kTypeLineCharacters + 2 * kKeyboardBufferKeys;

// Plain data, as all of the PC.
struct RecordedLine {
  enum class Kind : uint8_t { kNone, kType, kKeys, kMove, kAway, kButton, kClose, kIdle, kPaste };
  Kind kind = Kind::kNone;
  // kType: the characters typed, then any keys that joined the last; kKeys: the keys; kClose:
  // the keys the close typed, then any that joined them.
  BiosKeystroke keys[kLineKeys] = {};
  int keyCount = 0;
  int ownKeys = 0;  // how many of the keys are the line's own, before any that joined
  int x = 0, y = 0;
  int button = 0;
  bool down = false;
  bool click = false;  // the press, then its release at the next wait
  long idles = 0;
  // kPaste: the text as the script line says it.
  char text[kQueuedPasteBytes] = {};
  int textLength = 0;
};

struct SessionRecorder {
  bool on;
  RecordSink sink;
  std::size_t lineStart;  // where the open line starts in the script
  RecordedLine line;
};

void ResetRecorder(SessionRecorder& recorder);
// Starts the script with the header, whole lines each ended by a line feed.
void StartRecording(SessionRecorder& recorder, RecordSink sink, std::string_view header);
// What a wait brought; closeKeys are the keys a close typed then (none while a close only
// counts for the next screen).
void RecordUnit(SessionRecorder& recorder, const InputUnit& unit, const BiosKeystroke* closeKeys,
                int closeKeyCount);
// A paste a wait took, as pasted.
void RecordPaste(SessionRecorder& recorder, std::string_view utf8);
// A key typed while the program was busy that joins the keys of the last wait.
void RecordJoinedKey(SessionRecorder& recorder, BiosKeystroke key);
// Ends the open line; nothing more is recorded.
void FinishRecording(SessionRecorder& recorder);

// The open line as the script shows it; final: as it stands once nothing can change it (a
// type line's trailing spaces become key lines, which no editor strips).
std::string RenderLine(const RecordedLine& line, bool final);

}  // namespace platform
