/*
 * Turns input units into the text lines of a script while they arrive. RecordUnit either folds a
 * unit into the open line or ends that line and begins another, and RecordJoinedKey adds keys to
 * the open one. The sink gets each text with the offset where the open line starts, so a sink that
 * rewrites sees the line grow, and another gets it once, finished. StartRecording has to come
 * first and FinishRecording last; a refused write turns the recorder off.
 */
#include "platform/common/session_recorder.h"

#include "platform/common/key_names.h"

namespace platform {

namespace {

using Kind = RecordedLine::Kind;

constexpr const char* kButtonNames[3] = {"left", "right", "middle"};

std::string KeyNames(const std::vector<BiosKeystroke>& keys, std::size_t from) {
  std::string names;
  for (std::size_t i = from; i < keys.size(); ++i) {
    if (!names.empty()) names += ' ';
    names += KeyScriptName(keys[i]);
  }
  return names;
}

std::string KeysLine(const std::vector<BiosKeystroke>& keys, std::size_t from) {
  return (keys.size() - from == 1 ? "key " : "keys ") + KeyNames(keys, from);
}

// The characters as a type line, with trailing spaces as key lines when asked.
std::string TypeLines(const std::vector<BiosKeystroke>& keys, std::size_t count, bool spacesApart) {
  std::size_t end = count;
  // Keys a, space, space give "type a" and two "key Space" lines; spaces alone bring end to 0 and
  // leave no type line.
  if (spacesApart) {
    while (end > 0 && keys[end - 1].value == ' ') --end;
  }
  std::string text;
  if (end > 0) {
    text = "type ";
    std::string character;
    for (std::size_t i = 0; i < end; ++i) {
      TypedText(keys[i], character);
      text += character;
    }
  }
  for (std::size_t i = end; i < count; ++i)
    text += (text.empty() ? "" : "\n") + std::string("key Space");
  return text;
}

void Put(SessionRecorder& recorder, std::string_view text) {
  if (!recorder.sink.put(recorder.sink.context, recorder.lineStart, text)) recorder.on = false;
}

// The open line changed.
void Show(SessionRecorder& recorder) {
  if (recorder.on && recorder.sink.rewrites) Put(recorder, RenderLine(recorder.line, false));
}

void EndLine(SessionRecorder& recorder) {
  if (!recorder.on || recorder.line.kind == Kind::kNone) return;
  const std::string text = RenderLine(recorder.line, true) + "\n";
  Put(recorder, text);
  // The finished text can be longer than what Show last wrote, so the next line starts after this
  // size.
  recorder.lineStart += text.size();
  recorder.line = {};
}

void BeginLine(SessionRecorder& recorder, RecordedLine line) {
  // The old line must be written and lineStart moved before recorder.line is replaced and shown.
  EndLine(recorder);
  recorder.line = std::move(line);
  Show(recorder);
}

}  // namespace

std::string RenderLine(const RecordedLine& line, bool final) {
  switch (line.kind) {
    case Kind::kNone:
      return {};
    case Kind::kType:
      // Keys past ownKeys came from RecordJoinedKey. Keys a, b, c with ownKeys 2 give "type a" and
      // then a keys line for b and c; with ownKeys 1 there is no type line. An open line keeps its
      // trailing spaces, as another character may still follow them.
      if (line.keys.size() == line.ownKeys) return TypeLines(line.keys, line.ownKeys, final);
      {
        // Keys typed while the program was busy joined the last character: they went into the
        // buffer with it.
        std::string text = TypeLines(line.keys, line.ownKeys - 1, true);
        return (text.empty() ? "" : text + "\n") + KeysLine(line.keys, line.ownKeys - 1);
      }
    case Kind::kKeys:
      return KeysLine(line.keys, 0);
    case Kind::kMove:
      return "mouse " + std::to_string(line.x) + " " + std::to_string(line.y);
    case Kind::kButton:
      return std::string(line.click  ? "click "
                         : line.down ? "press "
                                     : "release ") +
             kButtonNames[line.button];
    case Kind::kClose:
      // Once a key has joined, the line is written as keys, closeKeys first; that is why
      // RecordUnit stores them although a plain close line does not name them.
      if (line.keys.size() == line.ownKeys) return "close";
      return "# the close button, then keys typed while the program was busy\nkeys " +
             KeyNames(line.keys, 0);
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
  Put(recorder, header);
  // The first line follows the header directly, so the header must bring its own line end.
  recorder.lineStart = header.size();
}

void RecordUnit(SessionRecorder& recorder, const InputUnit& unit,
                const std::vector<BiosKeystroke>& closeKeys) {
  if (!recorder.on) return;
  RecordedLine& open = recorder.line;
  switch (unit.kind) {
    case InputUnit::Kind::kKeys: {
      std::string character;
      const bool typed = unit.keyCount == 1 && TypedText(unit.keys[0], character);
      // After a joined key the line takes no more characters, since ownKeys could no longer tell
      // the two sorts apart.
      if (typed && open.kind == Kind::kType && open.keys.size() == open.ownKeys) {
        open.keys.push_back(unit.keys[0]);
        ++open.ownKeys;
        Show(recorder);
        return;
      }
      RecordedLine line{.kind = typed ? Kind::kType : Kind::kKeys};
      line.keys.assign(unit.keys, unit.keys + unit.keyCount);
      line.ownKeys = line.keys.size();
      BeginLine(recorder, std::move(line));
      return;
    }
    case InputUnit::Kind::kMove:
      BeginLine(recorder, {.kind = Kind::kMove, .x = unit.x, .y = unit.y});
      return;
    case InputUnit::Kind::kButton:
      // A press and a release of the same button with no other unit between them become one click;
      // with a move between them they stay three lines.
      if (!unit.down && open.kind == Kind::kButton && open.down && !open.click &&
          open.button == unit.button) {
        open.click = true;
        Show(recorder);
        return;
      }
      BeginLine(recorder, {.kind = Kind::kButton, .button = unit.button, .down = unit.down});
      return;
    case InputUnit::Kind::kClose:
      BeginLine(recorder, {.kind = Kind::kClose, .keys = closeKeys, .ownKeys = closeKeys.size()});
      return;
    case InputUnit::Kind::kNothing:
      if (open.kind == Kind::kIdle) {
        ++open.idles;
        Show(recorder);
        return;
      }
      BeginLine(recorder, {.kind = Kind::kIdle, .idles = 1});
      return;
  }
}

void RecordJoinedKey(SessionRecorder& recorder, BiosKeystroke key) {
  if (!recorder.on) return;
  RecordedLine& open = recorder.line;
  if (open.kind != Kind::kType && open.kind != Kind::kKeys && open.kind != Kind::kClose) return;
  // ownKeys stays as it is, which is how RenderLine knows the key as a joined one.
  open.keys.push_back(key);
  Show(recorder);
}

void FinishRecording(SessionRecorder& recorder) {
  // EndLine does nothing once the recorder is off, so it has to run first.
  EndLine(recorder);
  recorder.on = false;
}

}  // namespace platform
