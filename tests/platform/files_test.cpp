/*
 * Checks that saving through FileCreate, FileWrite and FileClose is all or nothing: the name gets
 * the new content at a successful close, and until then, or after a failure, whatever had that
 * name stays as it was. Each test works with relative names in a scratch directory and compares
 * the full list of names there, so that a forgotten temporary shows up. Failures are armed through
 * the headless machine, whose file state outlives a single test and is therefore reset around each
 * one.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "platform/platform.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"

namespace {

class Files : public ::testing::Test {
 protected:
  // The scratch directory is built before this body runs and removed after the destructor's, so it
  // exists during both resets.
  Files() { headless::ResetFileState(); }
  ~Files() override { headless::ResetFileState(); }

  // Creates, writes in two pieces and closes; the first failing step's result.
  bool Save(const char* name, const std::string& content) {
    const platform::FileHandle file = platform::FileCreate(name);
    if (file == platform::kNoFile) return false;
    // Two pieces let a fault strike in either one. A single byte is split into 0 and 1, so an
    // empty write has to succeed too.
    const std::size_t half = content.size() / 2;
    bool ok = platform::FileWrite(file, content.data(), half);
    // The call stands before "&& ok" so that it is made even after a failed first half; the close
    // below likewise, which gives the handle back in every case.
    ok = platform::FileWrite(file, content.data() + half, content.size() - half) && ok;
    return platform::FileClose(file) && ok;
  }

  std::vector<std::string> Names() const { return DirectoryNames(directory_.path()); }

  ScratchDirectory directory_;
};

TEST_F(Files, TheFileAppearsUnderItsNameOnlyWhenClosed) {
  // The mask belongs to the whole process, so it is put back at the end for the other tests.
  const mode_t previousMask = umask(022);
  const platform::FileHandle file = platform::FileCreate("CODER.app");
  ASSERT_NE(file, platform::kNoFile);
  ASSERT_TRUE(platform::FileWrite(file, "LINE 1\r\n", 8));
  // Meanwhile nothing has a name where the file system makes unnamed files, and only a hidden
  // temporary beside where the file goes elsewhere.
  const std::vector<std::string> during = Names();
  ASSERT_LE(during.size(), 1u);
  if (!during.empty()) {
    // Searching backwards from position 0 can match only at the start: this is a test for the
    // prefix.
    EXPECT_EQ(during[0].rfind(".CODER.app.", 0), 0u) << during[0];
  }

  ASSERT_TRUE(platform::FileClose(file));
  EXPECT_EQ(Names(), std::vector<std::string>{"CODER.app"});
  EXPECT_EQ(ReadWholeFile("CODER.app"), "LINE 1\r\n");
  struct stat info;
  ASSERT_EQ(stat("CODER.app", &info), 0);
  // A plain create asks for 0666, and the mask 022 leaves 0644; under 077 below it leaves 0600.
  EXPECT_EQ(info.st_mode & 07777, 0644u);

  umask(077);
  ASSERT_TRUE(Save("WRITER.app", "x"));
  ASSERT_EQ(stat("WRITER.app", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  umask(previousMask);
}

TEST_F(Files, AnOldFileStaysWholeUntilTheNewOneReplacesIt) {
  WriteWholeFile("CODER.app", "old application");
  struct stat before;
  ASSERT_EQ(stat("CODER.app", &before), 0);

  const platform::FileHandle file = platform::FileCreate("CODER.app");
  ASSERT_NE(file, platform::kNoFile);
  ASSERT_TRUE(platform::FileWrite(file, "new", 3));
  // Read while the new file is open and already written to: a reader in between sees the old
  // content whole.
  EXPECT_EQ(ReadWholeFile("CODER.app"), "old application");
  ASSERT_TRUE(platform::FileClose(file));

  EXPECT_EQ(ReadWholeFile("CODER.app"), "new");
  struct stat after;
  ASSERT_EQ(stat("CODER.app", &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // renamed into place, never rewritten in place
  EXPECT_EQ(Names(), std::vector<std::string>{"CODER.app"});
}

TEST_F(Files, AFailedSaveLeavesTheOldFileAndNoTemporary) {
  // Save writes the 60 bytes as 30 and 30. A limit of 3 is hit in the first piece; a limit of 40
  // lets the first through and is hit 10 bytes into the second.
  const struct {
    const char* what;
    void (*arm)();
    const char* reason;
  } faults[] = {
      {"disk full in the first write", [] { headless::FailFileWritesAfter(3); },
       "No space left on device"},
      {"disk full in the second write", [] { headless::FailFileWritesAfter(40); },
       "No space left on device"},
      {"device error at the close", [] { headless::FailNextFileClose(); }, "Input/output error"},
      {"no permission to create", [] { headless::FailNextFileCreate(EACCES); },
       "Permission denied"},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.what);
    // The reset has to come before arming: it clears what the previous fault left, and after
    // arming it would clear the new one.
    headless::ResetFileState();
    WriteWholeFile("CODER.app", "old application");
    fault.arm();
    EXPECT_FALSE(Save("CODER.app", std::string(60, 'n')));
    // Save goes on to the close after a failed write, yet the text must still give the first
    // cause.
    EXPECT_STREQ(platform::FileErrorText(), fault.reason);
    EXPECT_EQ(ReadWholeFile("CODER.app"), "old application");
    EXPECT_EQ(Names(), std::vector<std::string>{"CODER.app"});
  }
}

TEST_F(Files, AFailedWriteMakesEveryLaterWriteAndTheCloseFail) {
  headless::FailFileWritesAfter(5);
  const platform::FileHandle file = platform::FileCreate("ARTIST.app");
  ASSERT_NE(file, platform::kNoFile);
  EXPECT_FALSE(platform::FileWrite(file, "0123456789", 10));
  // A negative count lifts the limit, so the failures below come from the file's own state and not
  // from the disk.
  headless::FailFileWritesAfter(-1);
  // The disk has room again, but the file already has a gap: it must not be saved.
  EXPECT_FALSE(platform::FileWrite(file, "abc", 3));
  EXPECT_FALSE(platform::FileClose(file));
  EXPECT_TRUE(Names().empty());
}

TEST_F(Files, ASymbolicLinkIsReplacedNotWrittenThrough) {
  WriteWholeFile("elsewhere.txt", "precious");
  ASSERT_EQ(symlink("elsewhere.txt", "CODER.app"), 0);
  ASSERT_TRUE(Save("CODER.app", "application"));

  struct stat info;
  // lstat looks at the name itself; stat would follow a link that was still there and report a
  // regular file as well.
  ASSERT_EQ(lstat("CODER.app", &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(ReadWholeFile("CODER.app"), "application");
  EXPECT_EQ(ReadWholeFile("elsewhere.txt"), "precious");
}

// A save over an earlier file keeps that file's mode, as an editor's save does; a file in
// place of a symbolic link gets what a plain create gives.
TEST_F(Files, AReplacedFileKeepsItsMode) {
  const mode_t previousMask = umask(022);
  // None of these is the 0644 that a new file gets under this mask, so a mode that was not carried
  // over shows.
  for (const mode_t mode : {0600u, 0640u, 0604u}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(Save("CODER.app", "OLD\r\n"));
    ASSERT_EQ(chmod("CODER.app", mode), 0);
    ASSERT_TRUE(Save("CODER.app", "NEW\r\n"));
    struct stat info {};
    ASSERT_EQ(stat("CODER.app", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    EXPECT_EQ(ReadWholeFile("CODER.app"), "NEW\r\n");
  }
  ASSERT_EQ(chmod("CODER.app", 0600), 0);
  // The link's target has 0600, so the 0644 expected below shows that the mode is not taken
  // through the link.
  ASSERT_EQ(symlink("CODER.app", "ARTIST.app"), 0);
  ASSERT_TRUE(Save("ARTIST.app", "NEW\r\n"));
  struct stat info {};
  ASSERT_EQ(lstat("ARTIST.app", &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  umask(previousMask);
}

TEST_F(Files, ADirectoryOfThatNameFails) {
  ASSERT_EQ(mkdir("CODER.app", 0755), 0);
  // The directory is refused at the create, before the program has written anything, not first at
  // the close.
  EXPECT_EQ(platform::FileCreate("CODER.app"), platform::kNoFile);
  EXPECT_STREQ(platform::FileErrorText(), "Is a directory");
  EXPECT_EQ(Names(), std::vector<std::string>{"CODER.app"});
}

TEST_F(Files, AMissingDirectoryOrABadHandleFails) {
  EXPECT_EQ(platform::FileCreate("no-such-dir/CODER.app"), platform::kNoFile);
  EXPECT_STREQ(platform::FileErrorText(), "No such file or directory");
  EXPECT_FALSE(platform::FileWrite(platform::kNoFile, "x", 1));
  // No create in this test returned handle 7, so closing it has to fail with an error and not
  // touch some other file.
  EXPECT_FALSE(platform::FileClose(7));
  EXPECT_STREQ(platform::FileErrorText(), "Bad file descriptor");
}

TEST_F(Files, FilesInAnotherDirectoryGetTheirTemporaryThere) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  const platform::FileHandle file = platform::FileCreate("sub/TRACKER.app");
  ASSERT_NE(file, platform::kNoFile);
  // Only the upper directory is listed, so a temporary put there would appear beside sub. It
  // belongs in the target's own directory because a rename cannot cross file systems.
  EXPECT_EQ(Names(), std::vector<std::string>{"sub"});
  ASSERT_TRUE(platform::FileClose(file));
  // A close with no write before it is a complete save of an empty file.
  EXPECT_EQ(ReadWholeFile("sub/TRACKER.app"), "");
}

// A save killed before its close leaves nothing where the file system makes unnamed files, and
// elsewhere a temporary that the next save of that name removes once it is stale: the user's
// own, a minute old and held by no save. Others' temporaries, fresh ones and those of other
// names stay.
TEST_F(Files, WhatAKilledSaveLeftIsGoneAfterTheNextSave) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const platform::FileHandle file = platform::FileCreate("CODER.app");
    platform::FileWrite(file, "half an application", 19);
    // SIGKILL cannot be caught, so no cleanup of the child's runs.
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<std::string> left = Names();
  ASSERT_LE(left.size(), 1u);

  // Sets access and modification time back by age seconds; 120 is past the minute after which a
  // temporary counts as stale.
  const auto make = [](const char* name, std::time_t age) {
    WriteWholeFile(name, "an earlier save's");
    const timespec times[2] = {{std::time(nullptr) - age, 0}, {std::time(nullptr) - age, 0}};
    utimensat(AT_FDCWD, name, times, 0);
  };
  // The killed save's own temporary, if there is one, was made just now and would pass for fresh,
  // so it is aged too.
  for (const std::string& name : left) make(name.c_str(), 120);
  make(".CODER.app.Stale1", 120);
  make(".CODER.app.Fresh1", 0);
  make(".CODER.app.Held01", 120);
  make(".ARTIST.app.Stale1", 120);
  // Old and of the right name, but its ending has seven characters where the others have six, so
  // it is not taken for a temporary.
  make(".CODER.app.toolong", 120);
  // The lock stands for a save still running. It belongs to this opening of the file, so it also
  // holds against another opening in the same process, and it must last until the save below is
  // over.
  const int held = open(".CODER.app.Held01", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  ASSERT_TRUE(Save("CODER.app", "the whole application"));
  close(held);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{".ARTIST.app.Stale1", ".CODER.app.Fresh1",
                                      ".CODER.app.Held01", ".CODER.app.toolong", "CODER.app"}));
  EXPECT_EQ(ReadWholeFile("CODER.app"), "the whole application");
}

}  // namespace
