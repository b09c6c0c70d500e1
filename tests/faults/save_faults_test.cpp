// Saves that meet a directory that cannot take the file, a full disk or a failing device, and
// names that are taken by a directory or a symbolic link: the applicant's earlier file and the
// answers survive every failure, nothing is left behind, and the next save that can succeed
// writes the whole application. (Saves refused for real by the permissions of an ordinary
// user are run by tests/app/failed_save_unprivileged.sh.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "application_check.h"
#include "form/form_model.h"
#include "form/loop_variables.h"
#include "output/application_file.h"
#include "platform/common/file_faults.h"
#include "session.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"

namespace {

using Names = std::vector<std::string>;

constexpr std::string_view kEarlier = "the earlier application\r\n";

// A sysop applies as CODER: a handle on page 1, the sysop row toggled, an answer on page 2,
// then Esc, which opens the save prompt.
Session& FillInCoder(Session& session) {
  session.ChooseRole(3).Key(kEnter).Type("kestrel").Key(kEnter);
  for (int row = 1; row < 10; ++row) session.Extended(kDown);
  session.Key(kEnter).Extended(kPgUp).Key(kEnter).Type("4k intros").Key(kEnter);
  return session.Key(kEsc);
}

void ExpectAnswersKept() {
  EXPECT_EQ(form::Form.GeneralAnswers.handle.View(), "KESTREL");
  EXPECT_EQ(form::Form.GeneralAnswers.sysopFlag, 'Y');
  EXPECT_EQ(form::Form.RoleAnswers.answer[1].View(), "4K INTROS");
}

// The whole application, well formed and holding what the form holds.
void ExpectSaved(const std::string& name = "CODER.app") {
  struct stat entry;
  ASSERT_EQ(lstat(name.c_str(), &entry), 0);
  EXPECT_TRUE(S_ISREG(entry.st_mode));
  const std::string file = ReadWholeFile(name);
  EXPECT_EQ(fuzz::ApplicationFileProblem(file, 3, kFaultDate, &form::Form), "");
  EXPECT_NE(file.find("handle         - KESTREL\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\n 4K INTROS\r\n"), std::string::npos);
}

class SaveFaults : public ::testing::Test {
 protected:
  void TearDown() override { platform::ResetFileState(); }
  ScratchDirectory directory_;
};

TEST(ApplicationCheck, AcceptsTheHandCheckedFilesAndNamesWhatIsWrong) {
  const std::string coder = ReadWholeFile(std::string(QUOR_APP_TEST_DATA) + "/CODER.app.expected");
  const std::string distro =
      ReadWholeFile(std::string(QUOR_APP_TEST_DATA) + "/DISTRO.app.expected");
  ASSERT_FALSE(coder.empty());
  EXPECT_EQ(fuzz::ApplicationFileProblem(coder, 3, kFaultDate), "");
  EXPECT_EQ(fuzz::ApplicationFileProblem(distro, 5, kFaultDate), "");

  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = coder;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const struct {
    const char* fault;
    std::string file;
  } broken[] = {
      {"a line ending in LF alone",
       replaced("created by quor appgen\r\n", "created by quor appgen\n")},
      {"no line end after the last line", coder.substr(0, coder.size() - 2)},
      {"a line lost", replaced("board number   - (612)555-0199\r\n", "")},
      {"the wrong date", replaced("12/2/1996", "12/3/1996")},
      {"the role word moved", replaced("   CODER\r\n", "  CODER \r\n")},
      {"a small letter in a handle",
       replaced("handle         - NEON HEX", "handle         - NEON hEX")},
      {"a digit in a real name",
       replaced("real name      - JO SMITH", "real name      - JO SM1TH")},
      {"a phone number one too long",
       replaced("voice phone #  - (612)555-0100", "voice phone #  - (612)555-0100-123")},
      {"an age with a leading zero", replaced("age            - 17", "age            - 07")},
      {"a question mark in a role answer", replaced(" INTROS AND", " INTROS? AND")},
      {"an answer ending in a space",
       replaced("handle         - NEON HEX", "handle         - NEON ")},
  };
  for (const auto& c : broken) {
    if (c.file == coder) continue;  // the replacement was not found; reported above
    EXPECT_NE(fuzz::ApplicationFileProblem(c.file, 3, kFaultDate), "") << c.fault;
  }
}

TEST_F(SaveFaults, AFullDiskOrAFailingDeviceKeepsTheEarlierFileAndTheAnswers) {
  using Fault = std::function<void(std::size_t fileSize)>;
  const struct {
    const char* fault;
    Fault put;
    const char* reason;
  } cases[] = {
      {"create refused", [](std::size_t) { platform::FailNextFileCreate(EACCES); },
       "Permission denied"},
      {"disk full before the first byte", [](std::size_t) { platform::FailFileWritesAfter(0); },
       "No space left on device"},
      {"disk full after one byte", [](std::size_t) { platform::FailFileWritesAfter(1); },
       "No space left on device"},
      {"disk full half way",
       [](std::size_t size) { platform::FailFileWritesAfter(static_cast<long>(size / 2)); },
       "No space left on device"},
      {"disk full one byte short",
       [](std::size_t size) { platform::FailFileWritesAfter(static_cast<long>(size) - 1); },
       "No space left on device"},
      {"device error when the file is closed",
       [](std::size_t) { platform::FailNextFileClose(EIO); }, "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    WriteWholeFile("CODER.app", kEarlier);
    std::size_t size = 0;
    Names whileWaiting;
    std::string earlierThen;
    Session session;
    FillInCoder(session)
        .Do([&] {
          size = output::ApplicationFileText(form::Loop.ChosenRole).size();
          c.put(size);
        })
        .Key('y')
        // The failure message waits for its answer: look at the directory now.
        .Do([&] {
          whileWaiting = DirectoryNames(".");
          earlierThen = ReadWholeFile("CODER.app");
        })
        .Do([] { platform::ResetFileState(); })
        .Key('r')
        .Key(kEnter);
    testing::internal::CaptureStderr();
    const int status = session.Run();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, 0);
    EXPECT_GT(size, 1000u);
    EXPECT_EQ(whileWaiting, Names{"CODER.app"}) << "no temporary file may stay";
    EXPECT_EQ(earlierThen, kEarlier);
    EXPECT_EQ(errors, std::string("quor-appgen: could not save CODER.app: ") + c.reason + "\n");
    ExpectAnswersKept();
    ExpectSaved();
    EXPECT_EQ(DirectoryNames("."), Names{"CODER.app"});
  }
}

TEST_F(SaveFaults, BackToTheFormAfterAFailureAndSavedLater) {
  // The disk stays full through the first try and the retry; the applicant goes back to the
  // form, changes an answer, and saves once there is room.
  Session session;
  FillInCoder(session)
      .Do([] { platform::FailFileWritesAfter(100); })
      .Key('y')
      .Key('R')
      .Key(kEsc)
      .Extended(kUp)
      .Extended(kUp)
      .Key(kEnter)
      .Type("ok")
      .Key(kEnter)
      .Do([] { platform::FailFileWritesAfter(-1); })
      .Key(kEsc)
      .Key('Y')
      .Key(kEnter);
  testing::internal::CaptureStderr();
  EXPECT_EQ(session.Run(), 0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors,
            "quor-appgen: could not save CODER.app: No space left on device\n"
            "quor-appgen: could not save CODER.app: No space left on device\n");
  EXPECT_EQ(form::Form.RoleAnswers.answer[13].View(), "OK");
  ExpectAnswersKept();
  ExpectSaved();
  EXPECT_NE(ReadWholeFile("CODER.app").find("\r\n OK\r\n"), std::string::npos);
}

TEST_F(SaveFaults, ADirectoryWithTheFilesNameIsLeftAsItIs) {
  ASSERT_EQ(mkdir("CODER.app", 0755), 0);
  WriteWholeFile("CODER.app/inside.txt", "kept\n");
  Names whileWaiting;
  Session session;
  FillInCoder(session)
      .Key('y')
      .Do([&] { whileWaiting = DirectoryNames("."); })
      .Key('r')
      .Key(kEsc)  // back to page 2 with the answers
      .Do([] { std::filesystem::rename("CODER.app", "moved-away"); })
      .Key(kEsc)
      .Key('y')
      .Key(kEnter);
  testing::internal::CaptureStderr();
  EXPECT_EQ(session.Run(), 0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors,
            "quor-appgen: could not save CODER.app: Is a directory\n"
            "quor-appgen: could not save CODER.app: Is a directory\n");
  EXPECT_EQ(whileWaiting, Names{"CODER.app"});
  EXPECT_EQ(ReadWholeFile("moved-away/inside.txt"), "kept\n");
  EXPECT_EQ(DirectoryNames("moved-away"), Names{"inside.txt"});
  ExpectSaved();
}

TEST_F(SaveFaults, ASymbolicLinkIsReplacedAsANameAndWhatItPointsToStaysTheSame) {
  const std::string devNull = ReadWholeFile("/dev/null");
  const struct {
    const char* link;
    const char* target;
  } cases[] = {
      {"to a file beside it", "precious.txt"},
      {"to a file in another directory", "elsewhere/precious.txt"},
      {"to the null device, which would swallow the file", "/dev/null"},
      {"to nothing", "missing/never.txt"},
      {"to a directory", "elsewhere"},
      {"to another link", "second-link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    std::filesystem::remove_all("elsewhere");
    std::filesystem::remove("precious.txt");
    std::filesystem::remove("second-link");
    std::filesystem::remove("CODER.app");
    std::filesystem::create_directory("elsewhere");
    WriteWholeFile("precious.txt", "precious\n");
    WriteWholeFile("elsewhere/precious.txt", "precious elsewhere\n");
    ASSERT_EQ(symlink("precious.txt", "second-link"), 0);
    ASSERT_EQ(symlink(c.target, "CODER.app"), 0);

    Session session;
    FillInCoder(session).Key('y').Key(kEnter);
    EXPECT_EQ(session.Run(), 0);

    ExpectSaved();
    EXPECT_EQ(ReadWholeFile("precious.txt"), "precious\n");
    EXPECT_EQ(ReadWholeFile("elsewhere/precious.txt"), "precious elsewhere\n");
    EXPECT_EQ(DirectoryNames("elsewhere"), Names{"precious.txt"});
    EXPECT_FALSE(std::filesystem::exists("missing"));
    EXPECT_EQ(ReadWholeFile("/dev/null"), devNull);
    EXPECT_EQ(std::filesystem::read_symlink("second-link"), "precious.txt");
    EXPECT_EQ(DirectoryNames("."),
              (Names{"CODER.app", "elsewhere", "precious.txt", "second-link"}));
  }
}

}  // namespace
