/*
 * Builds a session's script line by line from what the program's waits bring. The newest line
 * stays open in the recorder as data, not text, so a later wait can still extend it; lineStart
 * says where its text belongs in the sink. A unit that does not fit the open line ends it, which
 * writes its final text and moves lineStart on, and opens another. Sinks that rewrite also get the
 * open line again after each change, at the same offset. Recording must be started first, and
 * finishing it is what writes the last line to a sink that only appends.
 */
#include "platform/session/session_recorder.h"

#include "platform/formats/code_page_437.h"
#include "platform/session/key_names.h"

namespace platform {

namespace {

using Kind = RecordedLine::Kind;

// Indexed by the unit's button number; the order must match the numbers ReadLine in
// script_input.cpp gives these words.
constexpr const char* kButtonNames[3] = {"left", "right", "middle"};

std::string KeyNames(const RecordedLine& line, int from) {
  std::string names;
  for (int i = from; i < line.keyCount; ++i) {
    if (!names.empty()) names += ' ';
    names += KeyScriptName(line.keys[i]);
  }
  return names;
}

// Keys before `from` are left out, as RenderLine has already put them on a type line.
std::string KeysLine(const RecordedLine& line, int from) {
  return (line.keyCount - from == 1 ? "key " : "keys ") + KeyNames(line, from);
}

// The first characters of the line as a type line, with trailing spaces as key lines when asked.
std::string TypeLines(const RecordedLine& line, int count, bool spacesApart) {
  // With a, b and two spaces, end becomes 2 and the result is "type ab" and two "key Space" lines.
  // Each space keeps a line of its own because each was brought by its own wait; one keys line
  // would give both to a single wait.
  int end = count;
  if (spacesApart) {
    while (end > 0 && line.keys[end - 1].value == ' ') --end;
  }
  std::string text;
  if (end > 0) {
    text = "type ";
    std::string character;
    for (int i = 0; i < end; ++i) {
      TypedText(line.keys[i], character);
      text += character;
    }
  }
  for (int i = end; i < count; ++i) text += text.empty() ? "key Space" : "\nkey Space";
  return text;
}

void AddKey(RecordedLine& line, BiosKeystroke key) {
  // A key that finds the line full is dropped, so keyCount never passes the array.
  if (line.keyCount < kLineKeys) line.keys[line.keyCount++] = key;
}

void Put(SessionRecorder& recorder, std::string_view text) {
  // One failed write turns the recorder off, and the calls that record then return at once.
  if (!recorder.sink.put(recorder.sink.context, recorder.lineStart, text)) recorder.on = false;
}

// The open line changed.
void Show(SessionRecorder& recorder) {
  // Not final: trailing spaces stay on the type line, as more characters may follow them.
  if (recorder.on && recorder.sink.rewrites) Put(recorder, RenderLine(recorder.line, false));
}

void EndLine(SessionRecorder& recorder) {
  if (!recorder.on || recorder.line.kind == Kind::kNone) return;
  // The final text can differ from what Show last wrote, so it is put at the same offset and
  // replaces it. Only then may lineStart move past it.
  const std::string text = RenderLine(recorder.line, true) + "\n";
  Put(recorder, text);
  recorder.lineStart += text.size();
  recorder.line = {};
}

// Ends the open line and opens one of this kind, whose fields the caller fills before Show.
RecordedLine& BeginLine(SessionRecorder& recorder, Kind kind) {
  EndLine(recorder);
  recorder.line = {};
  recorder.line.kind = kind;
  return recorder.line;
}

}  // namespace

// The result can be several script lines, and its last one has no line feed; EndLine adds that.
std::string RenderLine(const RecordedLine& line, bool final) {
  switch (line.kind) {
    case Kind::kNone:
      return {};
    case Kind::kType:
      // Equal counts mean that no key joined. If Enter joined after a, b and c, ownKeys is 3 and
      // keyCount 4: a and b stay on the type line, and c goes with Enter on a keys line, since one
      // wait must bring both.
      if (line.keyCount == line.ownKeys) return TypeLines(line, line.ownKeys, final);
      {
        // Keys typed while the program was busy joined the last character: they went into the
        // buffer with it.
        std::string text = TypeLines(line, line.ownKeys - 1, true);
        return (text.empty() ? "" : text + "\n") + KeysLine(line, line.ownKeys - 1);
      }
    case Kind::kKeys:
      return KeysLine(line, 0);
    case Kind::kMove:
      return "mouse " + std::to_string(line.x) + " " + std::to_string(line.y);
    case Kind::kAway:
      return "mouse away";
    case Kind::kPaste:
      return "paste " + std::string(line.text, static_cast<std::size_t>(line.textLength));
    case Kind::kButton:
      return std::string(line.click  ? "click "
                         : line.down ? "press "
                                     : "release ") +
             kButtonNames[line.button];
    case Kind::kClose:
      if (line.keyCount == line.ownKeys) return "close";
      // Script readers skip the # line, so this wait is read back as the keys alone, the close's
      // own first.
      return "# the close button, then keys typed while the program was busy\nkeys " +
             KeyNames(line, 0);
    case Kind::kIdle:
      return line.idles == 1 ? "idle" : "idle " + std::to_string(line.idles);
  }
  return {};
}

void ResetRecorder(SessionRecorder& recorder) {
  recorder = {};
}

void StartRecording(SessionRecorder& recorder, RecordSink sink, std::string_view header) {
  recorder = {};
  recorder.sink = sink;
  recorder.on = true;
  // The reset above left lineStart at 0, so the header goes to the start of the script; lineStart
  // moves behind it afterwards.
  Put(recorder, header);
  recorder.lineStart = header.size();
}

void RecordUnit(SessionRecorder& recorder, const InputUnit& unit, const BiosKeystroke* closeKeys,
                int closeKeyCount) {
  if (!recorder.on) return;
  // The same object that BeginLine clears and returns, so what `open` held must be tested before
  // BeginLine is called.
  RecordedLine& open = recorder.line;
  switch (unit.kind) {
    case InputUnit::Kind::kKeys: {
      std::string character;
      const bool typed = unit.keyCount == 1 && TypedText(unit.keys[0], character);
      // A line that keys have joined takes no more characters: the joined keys belong to the wait
      // of its last character, and a new one comes with a later wait.
      if (typed && open.kind == Kind::kType && open.keyCount == open.ownKeys &&
          open.ownKeys < kTypeLineCharacters) {
        AddKey(open, unit.keys[0]);
        ++open.ownKeys;
        break;
      }
      RecordedLine& line = BeginLine(recorder, typed ? Kind::kType : Kind::kKeys);
      for (int i = 0; i < unit.keyCount; ++i) AddKey(line, unit.keys[i]);
      line.ownKeys = line.keyCount;
      break;
    }
    case InputUnit::Kind::kMove: {
      RecordedLine& line = BeginLine(recorder, Kind::kMove);
      line.x = unit.x;
      line.y = unit.y;
      break;
    }
    case InputUnit::Kind::kButton:
      // `down` stays true in a click, so `click` is tested too: press, release, release of the
      // left button gives "click left" and then "release left".
      if (!unit.down && open.kind == Kind::kButton && open.down && !open.click &&
          open.button == unit.button) {
        open.click = true;
        break;
      } else {
        RecordedLine& line = BeginLine(recorder, Kind::kButton);
        line.button = unit.button;
        line.down = unit.down;
      }
      break;
    case InputUnit::Kind::kClose: {
      RecordedLine& line = BeginLine(recorder, Kind::kClose);
      for (int i = 0; i < closeKeyCount; ++i) AddKey(line, closeKeys[i]);
      line.ownKeys = line.keyCount;
      break;
    }
    case InputUnit::Kind::kAway:
      BeginLine(recorder, Kind::kAway);
      break;
    case InputUnit::Kind::kPaste:
      return;  // RecordPaste has the text
    case InputUnit::Kind::kNothing:
      if (open.kind == Kind::kIdle) {
        ++open.idles;
      } else {
        BeginLine(recorder, Kind::kIdle).idles = 1;
      }
      break;
  }
  Show(recorder);
}

void RecordPaste(SessionRecorder& recorder, std::string_view utf8) {
  if (!recorder.on) return;
  // A script line holds no line break: the paste turns line breaks and tabs into spaces anyway,
  // a CR LF into one; and the bytes that are no UTF-8 it drops, as the script would not read
  // them.
  std::string text;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    if (utf8[i] == '\r' || utf8[i] == '\n' || utf8[i] == '\t') {
      // DecodeUtf8 below moves i itself; here a CR LF counts as 2 bytes, so "a\r\nb" becomes "a
      // b".
      i += utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n' ? 2 : 1;
      text += ' ';
    } else if (DecodeUtf8(utf8, i) >= 0) {
      text.append(utf8.substr(start, i - start));
    }
  }
  // The wait still needs its line, or later lines would reach a replay one wait early.
  if (text.empty()) {
    // A paste of nothing changes nothing, as a wait that brings nothing.
    RecordUnit(recorder, InputUnit{}, nullptr, 0);
    return;
  }
  RecordedLine& line = BeginLine(recorder, Kind::kPaste);
  for (const char c : text) {
    // The loop above never adds more bytes than it reads, so a paste of up to kQueuedPasteBytes
    // fits whole; anything beyond is cut.
    if (line.textLength < kQueuedPasteBytes) line.text[line.textLength++] = c;
  }
  Show(recorder);
}

void RecordJoinedKey(SessionRecorder& recorder, BiosKeystroke key) {
  if (!recorder.on) return;
  RecordedLine& open = recorder.line;
  if (open.kind != Kind::kType && open.kind != Kind::kKeys && open.kind != Kind::kClose) return;
  // ownKeys stays as it is, and that difference from keyCount tells RenderLine that keys joined.
  AddKey(open, key);
  Show(recorder);
}

void FinishRecording(SessionRecorder& recorder) {
  // Must come before `on` is cleared, as EndLine writes nothing once the recorder is off.
  EndLine(recorder);
  recorder.on = false;
}

}  // namespace platform
