// Writing to a file, standard output or standard error as a terminal program should: everything
// at once, every byte or a failure, and never killed by a reader that went away.
#pragma once

#include <cstddef>
#include <cstdio>

namespace platform {

// Writes every byte to the descriptor: partial writes and interruptions are continued, and a
// descriptor someone made non-blocking is waited for. False, with errno set, on a failure.
bool WriteEverything(int fd, const char* bytes, std::size_t count);

// WriteEverything, with a pipe whose reader has gone giving EPIPE rather than the SIGPIPE that
// would end the process.
bool WriteWithoutPipeSignal(int fd, const char* bytes, std::size_t count);

// Sends the bytes to the stream's file straight away, after whatever the stream still held.
// Partial writes and interruptions are continued; a closed descriptor, a full disk or a pipe
// whose reader has gone (EPIPE, with the SIGPIPE that would end the process swallowed) give
// false, with errno set.
bool WriteToStream(std::FILE* stream, const char* bytes, std::size_t count);

}  // namespace platform
