/*
 * Checks how PC text attributes and code page 437 bytes become terminal escape sequences and
 * UTF-8, and how a plain stream write reports failure. The writer remembers the attribute it last
 * set, so what a call sends depends on the calls before it. Most tests read the result from the
 * string that collects what was sent; others go through a temporary file, a full device or a pipe,
 * where the kernel decides the outcome.
 */
#include "platform/pc/console_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/pc/terminal_write.h"

namespace {

using platform::ConsoleWriter;

// The stream is null here, so these tests judge the writer only by the text collected in sent.
ConsoleWriter Writer(bool colour = true) {
  ConsoleWriter writer;
  platform::StartConsoleWriter(writer, nullptr, colour);
  return writer;
}

// Returns the bytes of this one call alone, as sent starts empty each time, while the writer
// carries its attribute on to the next call.
std::string Set(ConsoleWriter& writer, uint8_t foreground, bool blink) {
  std::string sent;
  EXPECT_TRUE(platform::SetConsoleAttribute(writer, foreground, blink, &sent));
  return sent;
}

TEST(ConsoleWriter, EachColourBecomesItsSgrParameter) {
  // The PC counts blue as 1 and red as 4, SGR the other way round, so 1 becomes 34 and 4 becomes
  // 31; from 8 up the bright range starting at 90 is used. Colour 7 is left out because a new
  // writer already has it and would send nothing.
  const struct {
    uint8_t colour;
    const char* sequence;
  } cases[] = {{0, "\x1b[30m"},  {1, "\x1b[34m"},  {2, "\x1b[32m"},  {3, "\x1b[36m"},
               {4, "\x1b[31m"},  {5, "\x1b[35m"},  {6, "\x1b[33m"},  {8, "\x1b[90m"},
               {9, "\x1b[94m"},  {10, "\x1b[92m"}, {11, "\x1b[96m"}, {12, "\x1b[91m"},
               {13, "\x1b[95m"}, {14, "\x1b[93m"}, {15, "\x1b[97m"}};
  for (const auto& c : cases) {
    ConsoleWriter writer = Writer();
    EXPECT_EQ(Set(writer, c.colour, false), c.sequence) << int(c.colour);
  }
  // Light grey shows its own sequence only after another colour has been set.
  ConsoleWriter writer = Writer();
  EXPECT_EQ(Set(writer, 4, false), "\x1b[31m");
  EXPECT_EQ(Set(writer, 7, false), "\x1b[37m");
}

TEST(ConsoleWriter, OneSequenceWithJustWhatChanged) {
  ConsoleWriter writer = Writer();
  EXPECT_EQ(Set(writer, 7, false), "");  // the initial attribute already
  EXPECT_EQ(Set(writer, 9, true), "\x1b[94;5m");
  EXPECT_EQ(Set(writer, 9, true), "");
  // 25 ends the blinking alone; the colour stays 9 and is not sent again.
  EXPECT_EQ(Set(writer, 9, false), "\x1b[25m");
  EXPECT_EQ(Set(writer, 9, true), "\x1b[5m");
  EXPECT_EQ(Set(writer, 2, true), "\x1b[32m");
  EXPECT_EQ(Set(writer, 6, false), "\x1b[33;25m");
}

TEST(ConsoleWriter, FinishResetsOnlyAChangedAttribute) {
  ConsoleWriter writer = Writer();
  std::string sent;
  EXPECT_TRUE(platform::FinishConsole(writer, &sent));
  EXPECT_EQ(sent, "");
  // What counts is where the attribute ends, not whether anything was sent: 12 and then 7 is back
  // at the start, so nothing needs a reset.
  Set(writer, 12, false);
  Set(writer, 7, false);
  EXPECT_TRUE(platform::FinishConsole(writer, &sent));
  EXPECT_EQ(sent, "");
  Set(writer, 7, true);
  EXPECT_TRUE(platform::FinishConsole(writer, &sent));
  EXPECT_EQ(sent, "\x1b[0m");
  // The terminal is back to the start, so light grey is no change.
  EXPECT_EQ(Set(writer, 7, false), "");
}

TEST(ConsoleWriter, WithoutColourOnlyTheTextIsWritten) {
  ConsoleWriter writer = Writer(false);
  std::string sent;
  // Setting an attribute still succeeds without colour, it just sends nothing. The text is
  // converted all the same: byte 0x82 arrives as e acute.
  EXPECT_TRUE(platform::SetConsoleAttribute(writer, 14, true, &sent));
  EXPECT_TRUE(platform::WriteConsoleText(writer, "Caf\x82", 4, &sent));
  EXPECT_TRUE(platform::WriteConsoleLineEnd(writer, &sent));
  EXPECT_TRUE(platform::FinishConsole(writer, &sent));
  EXPECT_EQ(sent, "Caf\u00E9\n");
}

TEST(ConsoleWriter, WritesReachTheTerminalAtOnce) {
  std::FILE* terminal = std::tmpfile();
  ASSERT_NE(terminal, nullptr);
  ConsoleWriter writer;
  platform::StartConsoleWriter(writer, terminal, true);
  std::string sent;
  ASSERT_TRUE(platform::SetConsoleAttribute(writer, 11, false, &sent));
  ASSERT_TRUE(platform::WriteConsoleText(writer, "\xC9\xCD\xBB", 3, &sent));
  ASSERT_TRUE(platform::WriteConsoleLineEnd(writer, &sent));
  // Read through another descriptor: nothing may still sit in a buffer.
  char path[64];
  // Opening the /proc entry reaches the nameless temporary file and gives the reader an offset of
  // its own, at 0, while the writer's stands at the end.
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fileno(terminal));
  std::FILE* reader = std::fopen(path, "rb");
  ASSERT_NE(reader, nullptr);
  char content[64] = {};
  const size_t length = std::fread(content, 1, sizeof content, reader);
  EXPECT_EQ(std::string(content, length), "\x1b[96m\u2554\u2550\u2557\n");
  EXPECT_EQ(sent, std::string(content, length));
  std::fclose(reader);
  std::fclose(terminal);
}

TEST(ConsoleWriter, AFullDeviceIsAFailedWriteThatChangesNothing) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  ConsoleWriter writer;
  platform::StartConsoleWriter(writer, full, true);
  std::string sent;
  EXPECT_FALSE(platform::WriteConsoleText(writer, "hello", 5, &sent));
  EXPECT_FALSE(platform::WriteConsoleLineEnd(writer, &sent));
  EXPECT_FALSE(platform::SetConsoleAttribute(writer, 4, true, &sent));
  // The refused attribute must not be remembered, or the next call with it would take it for set
  // and send nothing.
  EXPECT_EQ(writer.foreground, platform::kInitialForeground);
  EXPECT_FALSE(writer.blink);
  EXPECT_EQ(sent, "");
  std::fclose(full);
}

TEST(TerminalWrite, AGoneReaderIsAFailureNotTheEndOfTheProcess) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // With the only read end closed, a write to the pipe raises SIGPIPE and fails with EPIPE.
  close(ends[0]);
  std::FILE* stream = fdopen(ends[1], "w");
  ASSERT_NE(stream, nullptr);
  // SIGPIPE keeps its default action, which would end this test program.
  struct sigaction previous;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &byDefault, &previous);

  errno = 0;
  EXPECT_FALSE(platform::WriteToStream(stream, "x", 1));
  EXPECT_EQ(errno, EPIPE);
  // A signal that was only blocked would still be pending here and end the process once unblocked.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));

  sigaction(SIGPIPE, &previous, nullptr);
  std::fclose(stream);
}

TEST(TerminalWrite, AClosedDescriptorIsAFailure) {
  const int fd = open("/dev/null", O_WRONLY);
  std::FILE* stream = fdopen(fd, "w");
  ASSERT_NE(stream, nullptr);
  // Closed beneath the stream, which still looks open, so only the write itself can find out.
  close(fd);
  errno = 0;
  EXPECT_FALSE(platform::WriteToStream(stream, "x", 1));
  EXPECT_EQ(errno, EBADF);
  std::fclose(stream);
}

TEST(TerminalWrite, LongWritesArriveWhole) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::FILE* stream = fdopen(ends[1], "w");
  // More than a pipe holds, so the writer has to continue after partial writes.
  const std::string big(200000, 'q');
  std::string received;
  // The writer needs a process of its own: in a single one it would block on the full pipe before
  // the reading began.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ends[0]);
    // _exit leaves out the exit handlers and stream flushing copied from the parent; the status
    // carries the result of the write.
    _exit(platform::WriteToStream(stream, big.data(), big.size()) ? 0 : 1);
  }
  // The parent's copy of the write end must go first, or the read below would never come to the
  // end of the file.
  std::fclose(stream);
  char chunk[4096];
  ssize_t got;
  while ((got = read(ends[0], chunk, sizeof chunk)) > 0) received.append(chunk, got);
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(received.size(), big.size());
}

}  // namespace
