// The file a session is recorded into, on a machine with a real file system.
#pragma once

#include <cstddef>
#include <string>

#include "platform/session/session_recorder.h"

namespace platform {

struct RecordFile {
  int fd = -1;
  std::string name;
  bool created = false;   // made by the opening, not there before
  bool rewrites = false;  // a regular file, which can be written over
  std::size_t end = 0;    // the file's length as last written
  bool failed = false;    // a write failed; nothing more goes into the file
  int error = 0;          // the errno of that failure
  // Told once, when a write fails: the session goes on without its recording.
  void (*stopped)(const RecordFile& file) = nullptr;
};

// Opens the file for a recording: a new one, or with replace an existing one, which keeps its
// content until the recording writes over it. A pipe (a FIFO some program reads from) or a
// character device such as a terminal is recorded into without replace, as nothing of it is
// written over, and opening one never waits for a reader. False, with the reason in `error`,
// when the file exists and replace is not given (said only of a file that could be written),
// or it is a directory or a disk, no program reads from the FIFO, it is this program's own
// standard output or error, another program records into it already (a file or a FIFO stays
// locked while this one does), or it cannot be opened.
bool OpenRecordFile(RecordFile& file, const std::string& name, bool replace, std::string& error);
// Writes at an offset and cuts off whatever lay beyond; a pipe or a terminal, which cannot go
// back, gets each line once it is whole. After a failed write a regular file is cut back to
// the lines before the one being written, and file.stopped is told.
RecordSink RecordFileSink(RecordFile& file);
// Puts the recording on the device and closes the file; removes it when nothing was recorded
// into a file that the opening made. False when the file could not take what was written (the
// write failed before, or the flush or the close fails now), with errno's reason in file.error.
bool CloseRecordFile(RecordFile& file, bool recorded);

}  // namespace platform
