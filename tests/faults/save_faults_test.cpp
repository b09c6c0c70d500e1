// Saves that meet a directory that cannot take the file, a full disk or a failing device, and
// names that are taken by a directory or a symbolic link: the applicant's earlier file and the
// answers survive every failure, nothing is left behind, and the next save that can succeed
// writes the whole application. The last tests have the permissions of an ordinary user refuse
// the save for real, to the replay tool run as that user.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/driver.h"
#include "application_check.h"
#include "form/form_model.h"
#include "form/loop_variables.h"
#include "output/application_file.h"
#include "platform/headless/headless_machine.h"
#include "platform/headless/replay.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"
#include "support/screen.h"
#include "support/test_date.h"

namespace {

using headless::Lines;
using headless::Steps;
using Names = std::vector<std::string>;

constexpr std::string_view kEarlier = "the earlier application\r\n";

// A sysop applies as CODER: a handle on page 1, the sysop row toggled, an answer on page 2,
// then Esc, which opens the save prompt.
Steps FillInCoder() {
  Steps steps = Lines("key Down\nkey Down\nkey Enter\nkey Enter\ntype kestrel\nkey Enter");
  for (int row = 1; row < 10; ++row) steps.Lines("key Down");
  return steps.Lines("key Enter\nkey PgUp\nkey Enter\ntype 4k intros\nkey Enter\nkey Esc");
}

// From a fresh machine without a mouse, on the test date.
headless::ReplayResult RunCoder(const Steps& steps) {
  headless::ReplayOptions options;
  options.mouseInstalled = false;
  options.dateFixed = true;
  options.date = kTestDate;
  options.consoleColour = false;
  return headless::Replay(steps, options, app::RunProgram);
}

std::string CouldNotSave(const std::string& reason) {
  return "quor-appgen: could not save CODER.app: " + reason;
}

// Columns of row 193 (the top row of the prompt line's letters) drawn in colour 255.
int PromptLineInk() {
  return CountOnRow(193, 255);
}

// "CANNOT SAVE CODER.APP - [R]ETRY, [N]O SAVE, [ESC] BACK" in the save prompt's place: 54
// characters ending at column 315. Its first letter C: .## on the top row.
void ExpectFailureMessage() {
  const int x = 312 - 4 * 54;
  EXPECT_NE(Pixel(x + 5, 193), 255);
  EXPECT_EQ(Pixel(x + 6, 193), 255);
  EXPECT_EQ(Pixel(x + 7, 193), 255);
  EXPECT_EQ(Pixel(x + 5, 194), 255);
  EXPECT_GT(PromptLineInk(), 60);
  for (int col = 0; col < x + 5; ++col) EXPECT_NE(Pixel(col, 193), 255) << col;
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
  EXPECT_EQ(fuzz::ApplicationFileProblem(file, 3, kTestDate, &form::Form), "");
  EXPECT_NE(file.find("handle         - KESTREL\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\n 4K INTROS\r\n"), std::string::npos);
}

class SaveFaults : public ::testing::Test {
 protected:
  void TearDown() override { headless::ResetFileState(); }
  ScratchDirectory directory_;
};

TEST(ApplicationCheck, AcceptsTheHandCheckedFilesAndNamesWhatIsWrong) {
  const std::string coder = TestData("CODER.app.expected");
  const std::string distro = TestData("DISTRO.app.expected");
  ASSERT_FALSE(coder.empty());
  EXPECT_EQ(fuzz::ApplicationFileProblem(coder, 3, kTestDate), "");
  EXPECT_EQ(fuzz::ApplicationFileProblem(distro, 5, kTestDate), "");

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
    EXPECT_NE(fuzz::ApplicationFileProblem(c.file, 3, kTestDate), "") << c.fault;
  }
}

// Every fault, met with each of the failure message's answers: try again once the fault is
// gone, leave without saving, or go back to the form and save from there.
TEST_F(SaveFaults, AFullDiskOrAFailingDeviceKeepsTheEarlierFileAndTheAnswers) {
  using Fault = std::function<void(std::size_t fileSize)>;
  const struct {
    const char* fault;
    Fault put;
    const char* reason;
  } faults[] = {
      {"create refused", [](std::size_t) { headless::FailNextFileCreate(EACCES); },
       "Permission denied"},
      {"disk full before the first byte", [](std::size_t) { headless::FailFileWritesAfter(0); },
       "No space left on device"},
      {"disk full after one byte", [](std::size_t) { headless::FailFileWritesAfter(1); },
       "No space left on device"},
      {"disk full half way",
       [](std::size_t size) { headless::FailFileWritesAfter(static_cast<long>(size / 2)); },
       "No space left on device"},
      {"disk full one byte short",
       [](std::size_t size) { headless::FailFileWritesAfter(static_cast<long>(size) - 1); },
       "No space left on device"},
      {"device error when the file is closed",
       [](std::size_t) { headless::FailNextFileClose(EIO); }, "Input/output error"},
  };
  enum class Answer { kRetry, kLeave, kBack };
  for (const auto& f : faults) {
    for (Answer answer : {Answer::kRetry, Answer::kLeave, Answer::kBack}) {
      SCOPED_TRACE(f.fault);
      SCOPED_TRACE(answer == Answer::kRetry   ? "retry"
                   : answer == Answer::kLeave ? "leave"
                                              : "back");
      WriteWholeFile("CODER.app", kEarlier);
      std::size_t size = 0;
      Names whileWaiting;
      std::string earlierThen;
      Steps steps = FillInCoder();
      steps
          .Do([&] {
            size = output::ApplicationFileText(form::Loop.ChosenRole).size();
            f.put(size);
          })
          .Lines("key y")
          // The failure message waits for its answer: look at it and at the directory now.
          .Check([&] {
            ExpectFailureMessage();
            whileWaiting = DirectoryNames(".");
            earlierThen = ReadWholeFile("CODER.app");
          })
          .Do([] { headless::ResetFileState(); });
      switch (answer) {
        case Answer::kRetry:
          steps.Lines("key r\nkey Enter");
          break;
        case Answer::kLeave:
          steps.Lines("key N");
          break;
        case Answer::kBack:
          // Back on page 2 with the answers and the prompt's rows restored to the backdrop.
          steps.Lines("key Esc")
              .Check([] {
                EXPECT_EQ(form::Loop.CurrentPage, 2);
                EXPECT_EQ(PromptLineInk(), 0);
                ExpectAnswersKept();
                EXPECT_EQ(DirectoryNames("."), Names{"CODER.app"});
                EXPECT_EQ(ReadWholeFile("CODER.app"), kEarlier);
              })
              .Lines("key Esc\nkey y\nkey Enter");
          break;
      }
      const auto result = RunCoder(steps);

      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.left, 0);
      EXPECT_GT(size, 1000u);
      EXPECT_EQ(whileWaiting, Names{"CODER.app"}) << "no temporary file may stay";
      EXPECT_EQ(earlierThen, kEarlier);
      EXPECT_EQ(headless::ReportedLines(), Names{CouldNotSave(f.reason)});
      ExpectAnswersKept();
      if (answer == Answer::kLeave) {
        EXPECT_EQ(ReadWholeFile("CODER.app"), kEarlier);
      } else {
        ExpectSaved();
      }
      EXPECT_EQ(DirectoryNames("."), Names{"CODER.app"});
    }
  }
}

TEST_F(SaveFaults, BackToTheFormAfterAFailureAndSavedLater) {
  // The disk stays full through the first try and the retry; the applicant goes back to the
  // form, changes an answer, and saves once there is room.
  Steps steps = FillInCoder();
  steps.Do([] { headless::FailFileWritesAfter(100); })
      .Lines("key y\nkey R\nkey Esc\nkey Up\nkey Up\nkey Enter\ntype ok\nkey Enter")
      .Do([] { headless::FailFileWritesAfter(-1); })
      .Lines("key Esc\nkey Y\nkey Enter");
  EXPECT_EQ(RunCoder(steps).status, 0);
  EXPECT_EQ(headless::ReportedLines(), (Names{CouldNotSave("No space left on device"),
                                              CouldNotSave("No space left on device")}));
  EXPECT_EQ(form::Form.RoleAnswers.answer[13].View(), "OK");
  ExpectAnswersKept();
  ExpectSaved();
  EXPECT_NE(ReadWholeFile("CODER.app").find("\r\n OK\r\n"), std::string::npos);
}

TEST_F(SaveFaults, ADirectoryWithTheFilesNameIsLeftAsItIs) {
  ASSERT_EQ(mkdir("CODER.app", 0755), 0);
  WriteWholeFile("CODER.app/inside.txt", "kept\n");
  Names whileWaiting;
  Steps steps = FillInCoder();
  steps.Lines("key y")
      .Check([&] { whileWaiting = DirectoryNames("."); })
      .Lines("key r\nkey Esc")  // back to page 2 with the answers
      .Do([] { std::filesystem::rename("CODER.app", "moved-away"); })
      .Lines("key Esc\nkey y\nkey Enter");
  EXPECT_EQ(RunCoder(steps).status, 0);
  EXPECT_EQ(headless::ReportedLines(),
            (Names{CouldNotSave("Is a directory"), CouldNotSave("Is a directory")}));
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

    EXPECT_EQ(RunCoder(FillInCoder().Lines("key y\nkey Enter")).status, 0);
    EXPECT_TRUE(headless::ReportedLines().empty());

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

// ---- Refused by the permissions of an ordinary user ---------------------------------------

// CODER, Esc, save; it fails; try again, it fails again; back to the form; Esc and leave.
constexpr std::string_view kRefusedSaveScript =
    "key Down\nkey Down\nkey Enter\nkey Enter\ntype kim\nkey Enter\nkey Esc\nkey y\nkey r\n"
    "key Esc\nkey Esc\nkey n\n";

// Root is not stopped by permissions, so as root the tool runs as the user nobody.
class RefusedSave : public ::testing::Test {
 protected:
  void SetUp() override {
    asRoot_ = geteuid() == 0;
    if (asRoot_) {
      const passwd* nobody = getpwnam("nobody");
      const group* nogroup = getgrnam("nogroup");
      if (nobody == nullptr || nogroup == nullptr) GTEST_SKIP() << "no user nobody to run as";
      if (test_process::FindProgram("setpriv").empty()) GTEST_SKIP() << "no setpriv to run with";
      nobody_ = nobody->pw_uid;
    }
    // The user must reach the script in the scratch directory.
    std::filesystem::permissions(directory_.path(), std::filesystem::perms(0755));
    WriteWholeFile("save.script", kRefusedSaveScript);
    std::filesystem::permissions("save.script", std::filesystem::perms(0644));
  }
  void TearDown() override {
    for (const auto& entry : std::filesystem::directory_iterator(directory_.path())) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add);
    }
  }

  // A directory of the scratch directory with these permissions, owned by the user when it is
  // to be theirs.
  std::filesystem::path Directory(const char* name, std::filesystem::perms mode, bool theirs) {
    const std::filesystem::path where = directory_.path() / name;
    std::filesystem::create_directory(where);
    GiveToTheUser(where, theirs);
    std::filesystem::permissions(where, mode);
    return where;
  }
  void GiveToTheUser(const std::filesystem::path& path, bool theirs = true) {
    if (asRoot_ && theirs) {
      EXPECT_EQ(chown(path.c_str(), nobody_, static_cast<gid_t>(-1)), 0);
    }
  }

  test_process::ChildResult Run(const std::filesystem::path& where) {
    std::vector<std::string> argv = {QUOR_REPLAY_TOOL, "--date", kTestDateArgument,
                                     (directory_.path() / "save.script").string()};
    if (asRoot_) {
      argv.insert(argv.begin(),
                  {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"});
    }
    return test_process::RunChild(argv, where.string(), test_process::Output::Captured,
                                  std::chrono::seconds(60));
  }

  ScratchDirectory directory_;
  bool asRoot_ = false;
  uid_t nobody_ = 0;
};

TEST_F(RefusedSave, ADirectoryTheUserMayNotWriteToTakesNothingAndTheRunGoesOn) {
  const auto locked = Directory("locked", std::filesystem::perms(0555), false);
  const auto run = Run(locked);
  EXPECT_EQ(run.status, 0) << run.errors;
  // The first try and the retry, each with its reason.
  std::size_t reasons = 0;
  for (std::size_t at = 0;
       (at = run.errors.find(CouldNotSave("Permission denied"), at)) != std::string::npos; ++at) {
    ++reasons;
  }
  EXPECT_EQ(reasons, 2u) << run.errors;
  // 200 ms after the edit, 250 ms with the failed line blank before the retry.
  EXPECT_NE(run.errors.find("replay: frames=173 waited_ms=450 left=0"), std::string::npos)
      << run.errors;
  EXPECT_EQ(DirectoryNames(locked), Names{});
}

TEST_F(RefusedSave, TheEarlierFileComesOutUntouchedAndIsReplacedOnceTheDirectoryMayBeWritten) {
  const auto earlier = Directory("earlier", std::filesystem::perms(0755), false);
  WriteWholeFile(earlier / "CODER.app", kEarlier);
  // The file is the user's, who could write it: only the directory refuses.
  GiveToTheUser(earlier / "CODER.app");
  std::filesystem::permissions(earlier / "CODER.app", std::filesystem::perms(0644));
  std::filesystem::permissions(earlier, std::filesystem::perms(0555));
  auto run = Run(earlier);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find(CouldNotSave("Permission denied")), std::string::npos) << run.errors;
  EXPECT_EQ(ReadWholeFile(earlier / "CODER.app"), kEarlier);
  EXPECT_EQ(DirectoryNames(earlier), Names{"CODER.app"});

  // The same run saves once the directory may be written (its "r" then ends the instructions).
  GiveToTheUser(earlier);
  std::filesystem::permissions(earlier, std::filesystem::perms(0755));
  run = Run(earlier);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(ReadWholeFile(earlier / "CODER.app").find("handle         - KIM\r\n"),
            std::string::npos);
  EXPECT_EQ(DirectoryNames(earlier), Names{"CODER.app"});
}

}  // namespace
