/*
 * Lays out the form's answers for one role as text and saves them under the role's name.
 * WriteApplicationFile turns away a number that is not a role, has ApplicationFileText build the
 * whole content in memory from form::Form and today's date, and only then creates the file. The
 * reason for the first failure ends the error line.
 */
#include "output/application_file.h"

#include "form/form_model.h"
#include "form/roles.h"
#include "platform/platform.h"

namespace output {

namespace {

constexpr char kLineRule = '\xC4';  // code page 437 horizontal line
constexpr char kDotRule = '\xFA';   // code page 437 middle dot
constexpr std::size_t kRuleLength = 77;
// The role word ends in this column of its line.
constexpr std::size_t kRoleWordEnd = 45;

struct Lines {
  std::string text;

  void Add(std::string_view line) {
    text.append(line);
    text.append("\r\n");
  }
  void Add(std::string_view label, std::string_view value) {
    text.append(label);
    Add(value);
  }
  void Rule(char c) { Add(std::string(kRuleLength, c)); }
};

// Null or empty text from the platform becomes fixed words, so the error line always gives a
// reason.
std::string LastFileError() {
  const char* reason = platform::FileErrorText();
  return reason != nullptr && *reason != '\0' ? reason : "unknown error";
}

}  // namespace

std::string_view RoleWord(int16_t role) {
  // Guards the table index: 0 or 7 gives an empty word, which WriteApplicationFile takes as no
  // role.
  if (!form::IsRole(role)) return {};
  return form::RoleTable[role].fileWord;
}

std::string ApplicationFileName(int16_t role) {
  std::string name(RoleWord(role));
  name.append(".app");
  return name;
}

std::string ApplicationFileText(int16_t role) {
  const form::GeneralAnswers& general = form::Form.GeneralAnswers;
  const form::RoleAnswers& answers = form::Form.RoleAnswers;
  // The questions come from the form, not from the role number, so the form must already hold this
  // role's table.
  const form::QuestionTable& questions = form::Form.ActiveRoleQuestions;
  const std::string_view word = RoleWord(role);
  const platform::Date today = platform::Today();

  Lines file;
  std::string title = "quor application";
  // 16 characters and 51 spaces start the date in column 68; a ten-character date then ends in
  // column 77, level with the rules.
  title.append(51, ' ');
  title.append(form::IntToText(today.month).View());
  title.append("/");
  title.append(form::IntToText(today.day).View());
  title.append("/");
  title.append(form::IntToText(today.year).View());
  file.Add(title);
  file.Add("created by quor appgen");
  file.Rule(kLineRule);
  // For DISTRO, 39 spaces and 6 letters make 45; a word longer than 45 would wrap the unsigned
  // subtraction.
  file.Add(std::string(kRoleWordEnd - word.size(), ' '), word);
  file.Rule(kDotRule);
  file.Add("");

  file.Add("handle         - ", general.handle.View());
  file.Add("abbreviation   - ", general.abbreviation.View());
  file.Add("real name      - ", general.realName.View());
  file.Add("age            - ", form::IntToText(general.age).View());
  file.Add("voice phone #  - ", general.voicePhone.View());
  file.Add("data phone #   - ", general.dataPhone.View());
  file.Add("e-mail address - ", general.email.View());
  file.Add("city/state     - ", general.cityState.View());
  file.Add("years bbsing   - ", general.yearsBbsing.View());
  // Any other flag, the template's 'N' included, leaves out the board's name and number even if
  // they were filled in.
  if (general.sysopFlag == 'Y' || general.sysopFlag == 'y') {
    file.Add("sysop of       - ", general.boardName.View());
    file.Add("board number   - ", general.boardNumber.View());
  } else {
    file.Add("not a sysop");
  }
  file.Add("previous group experience:");
  for (const auto& group : general.groupExperience) file.Add(group.View());
  file.Add("");
  file.Rule(kDotRule);
  file.Add("");

  for (int k = 1; k <= 10; ++k) {
    file.Add(form::LowerCase(questions.rows[k].prompt.View()).View());
    file.Add(" ", answers.answer[k].View());
    file.Add("");
  }
  // Later rows have no prompt, so their answers follow under this one; an empty answer still takes
  // a line.
  file.Add(form::LowerCase(questions.rows[11].prompt.View()).View());
  for (int k = 11; k <= form::kRoleRows; ++k) file.Add(" ", answers.answer[k].View());
  file.Add("");
  file.Rule(kDotRule);
  // A member is not moved implicitly on return; without std::move the text would be copied.
  return std::move(file.text);
}

bool WriteApplicationFile(int16_t role) {
  const std::string name = ApplicationFileName(role);
  std::string reason;
  if (RoleWord(role).empty()) {
    reason = "no role chosen";
  } else {
    const std::string content = ApplicationFileText(role);
    const platform::FileHandle file = platform::FileCreate(name.c_str());
    if (file == platform::kNoFile) {
      reason = LastFileError();
    } else {
      // The platform only puts the new file in place on a successful close, so the old file
      // survives any failure; the close still has to run to let go of the half-written one.
      const bool written = platform::FileWrite(file, content.data(), content.size());
      // Taken before the close, so that nothing the close does can change the reason reported.
      if (!written) reason = LastFileError();
      const bool closed = platform::FileClose(file);
      if (written && closed) return true;
      if (written) reason = LastFileError();
    }
  }
  const std::string line = "quor-appgen: could not save " + name + ": " + reason;
  platform::ReportError(line.c_str());
  return false;
}

}  // namespace output
