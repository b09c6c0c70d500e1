// The file a session is recorded into, on a machine with a real file system.
#pragma once

#include <cstddef>
#include <string>

#include "platform/session/session_recorder.h"

namespace platform {

struct RecordFile {
  int fd = -1;
  std::string name;
  bool created = false;                        // made by the opening, not there before
  bool rewrites = false;                       // a regular file, which can be written over
  std::size_t end = 0;                         // the file's length as last written
  bool failed = false;                         // a write failed, and was said
  void (*report)(const char* line) = nullptr;  // where a failed write is said
};

// Opens the file for a recording: a new one, or with replace an existing one, which keeps its
// content until the recording writes over it. False, with the reason in `error`, when it exists
// and replace is not given, or cannot be opened.
bool OpenRecordFile(RecordFile& file, const std::string& name, bool replace, std::string& error);
// Writes at an offset and cuts off whatever lay beyond; a pipe or a terminal, which cannot go
// back, gets each line once it is whole. A failed write is said once, through file.report.
RecordSink RecordFileSink(RecordFile& file);
// Closes it; removes it when nothing was recorded into a file that the opening made.
void CloseRecordFile(RecordFile& file, bool recorded);

}  // namespace platform
