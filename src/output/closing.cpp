#include "output/closing.h"

#include "console/pipe_code_writer.h"
#include "form/loop_variables.h"
#include "form/page_words.h"
#include "input/mouse.h"
#include "output/application_file.h"
#include "output/contacts.h"
#include "platform/platform.h"
#include "vga/cloud.h"
#include "vga/font.h"
#include "vga/frame_buffer.h"
#include "vga/highlight.h"
#include "vga/palette.h"

namespace output {

namespace {

// Line k of group g stands at 15 + 9 * (k + g): an empty line's worth between groups.
constexpr int16_t kInstructionY[14] = {0, 24, 33, 42, 60, 69, 78, 87, 105, 114, 132, 141, 150, 168};

// Both banner lines open with three rule characters fading from bright blue to grey.
constexpr std::string_view kBannerLead = "|09\xC4|01\xC4|08\xC4 ";

std::string FirstBannerLine() {
  std::string line(kBannerLead);
  line.append(
      "qu|01o|08r application generator 12|01/|0802|01/|0896 by kestrim|01/|08qu|01o|08r|LN");
  return line;
}

constexpr std::string_view kSavedLine = "YOUR APPLICATION HAS BEEN SAVED. PRESS ANY KEY TO QUIT";

// Line k of the instructions belongs to group g; a group is said as one paragraph.
constexpr int kInstructionGroup[14] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 4};

// The heading, that the file was saved and its name, then the instructions a paragraph a line.
std::string InstructionWords(const std::string (&lines)[14]) {
  std::string words = form::FormHeadingText(form::Loop.ChosenRole);
  words.append("\n").append(kSavedLine).append("\n");
  words.append(ApplicationFileName(form::Loop.ChosenRole));
  for (int k = 1; k <= 13; ++k) {
    const std::string& line = lines[k];
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t last = line.find_last_not_of(' ');
    words += k == 1 || kInstructionGroup[k] != kInstructionGroup[k - 1] ? '\n' : ' ';
    words.append(line, first, last - first + 1);
  }
  return words;
}

// The banner's two lines as the console shows them.
std::string BannerWords() {
  std::string words =
      console::PipeCodeText(FirstBannerLine()) + console::PipeCodeText(CommentsBannerLine());
  while (!words.empty() && words.back() == '\n') words.pop_back();
  return words;
}

}  // namespace

std::string FirstContactLine() {
  std::string line = "     ";
  line.append(kFirstContactHandle).append(" (").append(kFirstContactEmail).append(") OR");
  return line;
}

std::string SecondContactLine() {
  std::string line = "     ";
  line.append(kSecondContactHandle).append(" (").append(kSecondContactEmail).append(")");
  return line;
}

std::string BoardPhoneLine() {
  std::string line = "2) CALL QUOR'S WHQ, GLASS MERIDIAN. THE PHONE NUMBER IS ";
  line.append(kBoardPhone).append(".");
  return line;
}

std::string CommentsBannerLine() {
  // The separators of the address show in colour 1 and its parts in colour 8.
  std::string line(kBannerLead);
  line.append("send comments to ");
  for (char c : kCommentsEmail) {
    if (c == '@' || c == '.') {
      line.append("|01").push_back(c);
      line.append("|08");
    } else {
      line.push_back(c);
    }
  }
  line.append("|LN|LN");
  return line;
}

void ShowSubmissionInstructions() {
  vga::RestorePanel();
  const std::string lines[14] = {
      "",
      "THAT'S IT! ALL YOU NEED TO DO NOW IS PUT TOGETHER SOME SAMPLES OF YOUR",
      "WORK, ZIP IT ALL UP, AND GET THE ZIP TO A QUOR SENIOR MEMBER. THERE'S",
      "TWO WAYS TO DO THIS -",
      "1) ATTACH THE ABOVE FILE AND SEND IT TO EITHER",
      FirstContactLine(),
      SecondContactLine(),
      "   KEEP YOUR SAMPLE FILE SMALLER THAN 200K ",
      BoardPhoneLine(),
      "   LOGIN AS NEW BY TYPING 'APPLY' AND UPLOAD THE ZIP.",
      "IF YOU OPT TO APPLY VIA E-MAIL, YOU WILL RECEIVE AN E-MAIL REPLY IN A",
      "FEW DAYS. IF YOU CALL GLASS MERIDIAN THEN MAIL WILL BE SENT TO YOU",
      "THERE, SO BE SURE TO CALL BACK AND CHECK FOR IT!",
      "      THANKS FOR TAKING THE TIME TO APPLY. CYA ON DA QUOR SIDE!",
  };
  for (int k = 1; k <= 13; ++k) vga::DrawText(vga::kHeadingWhite, lines[k], 10, kInstructionY[k]);
  vga::DrawRule(176);
  vga::DrawText(vga::kHeadingWhite, kSavedLine, 40, 181);
  const std::string words = InstructionWords(lines);
  platform::SayScreen(
      {.close = platform::CloseMeaning::kEsc, .keys = platform::kTakesEnter, .text = words});
  platform::ReadKey();
}

void ShowFarewell() {
  input::MouseHide();
  // Also takes the second byte of an extended key that ended the instructions.
  while (platform::KeyPressed()) platform::ReadKey();
  vga::FreeBackBuffer();
  for (int pass = 0; pass < 25; ++pass) {
    vga::BlurCloud();
    vga::PlotCloud(vga::Screen());
    platform::WaitRetrace();
  }
  vga::FadeToBlack(true);
  platform::SetTextMode();
  console::PipeCodeWriter(FirstBannerLine());
  console::PipeCodeWriter(CommentsBannerLine());
  // Under the banner the screen takes no keys any more.
  const std::string words = BannerWords();
  platform::SayScreen({.text = words});
}

}  // namespace output
