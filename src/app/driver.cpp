#include "app/driver.h"

#include <string>

#include "app/role_menu.h"
#include "form/form_model.h"
#include "form/loop_variables.h"
#include "form/page_interaction.h"
#include "form/page_words.h"
#include "form/roles.h"
#include "input/mouse.h"
#include "output/application_file.h"
#include "output/closing.h"
#include "platform/platform.h"
#include "runtime/run_time_error.h"
#include "runtime/upper_case.h"
#include "vga/cloud.h"
#include "vga/font.h"
#include "vga/frame_buffer.h"
#include "vga/highlight.h"
#include "vga/palette.h"

namespace app {

namespace {

constexpr std::string_view kSavePrompt = "SAVE APPLICATION? [Y]ES, [N]O, [ESC] CANCEL";
constexpr uint16_t kRetryBlankMs = 250;

void StartUp() {
  form::ResetGeneralAnswers();
  platform::SetGraphicsMode();
  vga::InitRowOffsets();
  vga::AllocBackBuffer();
  for (int i = vga::kRampFirst; i <= vga::kRampLast; ++i) {
    platform::SetPaletteEntry(static_cast<uint8_t>(i), 0, 0, static_cast<uint8_t>(i / 4));
  }
  // Values 0..127: black and the ramp below its last entry.
  vga::FillCloud(vga::kRampLast);
  for (int pass = 0; pass < 3; ++pass) vga::BlurCloud();
  vga::PlotCloud(vga::BackBuffer());
  vga::CopyBuffer(vga::BackBuffer(), vga::Screen());
  if (input::MouseReset()) {
    vga::DrawText(vga::kRuleBlue, "MOUSE DETECTED", 259, 193);
  } else {
    vga::DrawText(vga::kRuleBlue, "NO MOUSE DETECTED", 0, 190);
  }
  input::SetDefaultCursor();
  input::MouseSetXRange(1, 637);
  input::MouseSetYRange(1, 197);
  platform::SetPaletteEntry(vga::kTextWhite, 63, 63, 63);
  platform::SetPaletteEntry(vga::kHeadingWhite, 63, 63, 63);
  platform::SetPaletteEntry(vga::kRuleBlue, 0, 35, 63);
  platform::SetPaletteEntry(vga::kBandBlue, 5, 29, 53);
  platform::SetPaletteEntry(vga::kPointerColour, 20, 43, 63);
}

void ShowTitle() {
  platform::SayScreen({});
  vga::HighlightRegion(1);
  vga::FadeInHighlight();
  vga::DrawText(vga::kBandBlue, kTitleText, 50, 55);
  for (int16_t role = 1; role <= form::kRoleCount; ++role) {
    const form::RoleEntry& entry = form::RoleTable[role];
    vga::DrawText(vga::kTextWhite, entry.name, entry.x, entry.y);
  }
  vga::DrawText(vga::kBandBlue, "KESTRIM [QUOR]", 205, 140);
}

void OpenForm() {
  platform::SayScreen({});
  vga::HighlightRegion(1);
  vga::FadeOutHighlight(true);
  vga::UnhighlightRegion(1);
  vga::HighlightRegion(2);
  vga::FadeInHighlight();
  vga::DrawText(vga::kHeadingWhite, form::FormHeadingText(form::Loop.ChosenRole), 10, 11);
  vga::DrawRule(17);
}

// Rows 192..199 lie below the main panel: they go back to the plain backdrop.
void RestorePromptRows() {
  vga::RepaintFromBackdrop(1, 192, 319, 199, false);
}

// The page as it was left, with the prompt's line below it.
std::string PromptWords(std::string_view line) {
  std::string words = form::PageWords(form::Loop.CurrentPage, form::Loop.Selection);
  return words.append("\n").append(line);
}

// Waits for one of the answering keys, in either case; everything else is ignored without a
// sign. The pointer is not polled, so clicks do not answer. The screen says `words` and takes
// `keys`, the answering keys as the line names them.
uint8_t ReadAnswer(std::string_view answers, std::string_view words, platform::ScreenKeys keys) {
  // Only the applicant can answer: a close leaves the line standing.
  platform::SayScreen({.close = platform::CloseMeaning::kNothing,
                       .unsavedAnswers = form::UnsavedAnswers(),
                       .keys = keys,
                       .text = words});
  while (platform::KeyPressed()) platform::ReadKey();
  for (;;) {
    form::Loop.LastKey = platform::ReadKey();
    const uint8_t key = runtime::UpperCase(form::Loop.LastKey);
    if (key == platform::kEscKey || answers.find(static_cast<char>(key)) != std::string_view::npos)
      return key;
  }
}

// The original ended the program after a failed save and threw the answers away. Here the
// applicant is told, in the prompt's place, and may try again, go back to the form with the
// answers intact, or leave without saving.
uint8_t ShowSaveFailure() {
  std::string name = output::ApplicationFileName(form::Loop.ChosenRole);
  for (char& c : name) c = static_cast<char>(runtime::UpperCase(static_cast<uint8_t>(c)));
  const std::string message = "CANNOT SAVE " + name + " - [R]ETRY, [N]O SAVE, [ESC] BACK";
  vga::DrawText(vga::kTextWhite, message,
                static_cast<int16_t>(312 - 4 * static_cast<int>(message.size())), 192);
  std::string words = PromptWords(message);
  words.append("\n").append(platform::FileErrorText());
  const uint8_t key =
      ReadAnswer("RYN", words, platform::kTakesEsc | platform::kTakesR | platform::kTakesN);
  RestorePromptRows();
  return key;
}

void SavePrompt() {
  vga::DrawText(vga::kTextWhite, kSavePrompt, 140, 192);
  const uint8_t key = ReadAnswer("NY", PromptWords(kSavePrompt),
                                 platform::kTakesEsc | platform::kTakesY | platform::kTakesN);
  RestorePromptRows();
  if (key == platform::kEscKey) {
    form::Loop.LastKey = 0;
    return;
  }
  if (key == 'N') {
    form::Loop.LastKey = platform::kEscKey;
    return;
  }
  for (;;) {
    if (output::WriteApplicationFile(form::Loop.ChosenRole)) {
      form::NoteAnswersSaved();
      output::ShowSubmissionInstructions();
      form::Loop.LastKey = platform::kEscKey;
      return;
    }
    const uint8_t answer = ShowSaveFailure();
    if (answer == platform::kEscKey) {
      form::Loop.LastKey = 0;
      return;
    }
    if (answer == 'N') {
      form::Loop.LastKey = platform::kEscKey;
      return;
    }
    // The line is blank for a moment before the retry, so that a retry that fails again is
    // seen to have been made rather than the same line simply staying; and heard.
    platform::SayScreen({.close = platform::CloseMeaning::kNothing,
                         .unsavedAnswers = form::UnsavedAnswers(),
                         .text = form::PageWords(form::Loop.CurrentPage, form::Loop.Selection)});
    platform::WaitMilliseconds(kRetryBlankMs);
  }
}

void FormLoop() {
  do {
    if (form::Loop.CurrentPage == 1) {
      form::RunGeneralPage();
    } else if (form::Loop.CurrentPage == 2) {
      form::RunRolePage();
    }
    if (form::Loop.LastKey != platform::kEscKey) {
      input::MouseHide();
      vga::RestorePanel();
    } else {
      SavePrompt();
    }
  } while (form::Loop.LastKey != platform::kEscKey);
}

void MainSequence() {
  StartUp();
  vga::BrightenHighlight(0);
  ShowTitle();
  input::MouseSetPosition(20, 10);
  input::MouseShow();
  form::Loop.Selection = 1;
  form::Loop.PrevSelection = 1;
  form::Loop.CurrentPage = 1;
  RoleMenu(form::Loop.Selection);
  form::Loop.ChosenRole = form::Loop.Selection;
  form::ChooseRoleQuestions(form::Loop.ChosenRole);
  input::MouseHide();
  vga::CopyBuffer(vga::BackBuffer(), vga::Screen());
  if (form::Loop.Selection > 0) OpenForm();
  if (form::Loop.ChosenRole > 0) FormLoop();
  platform::SayScreen({.unsavedAnswers = form::UnsavedAnswers()});
  output::ShowFarewell();
}

}  // namespace

void ResetProgramState() {
  form::Loop = {};
  RoleMenuVariables = {};
  vga::ResetFrameBufferState();
  vga::ResetCloudState();
  input::ResetMouseLayerState();
  form::ResetFormState();
}

int RunProgram() {
  ResetProgramState();
  return runtime::RunStoppingAtRunTimeError(MainSequence);
}

std::vector<std::string> ApplicationFileNames() {
  std::vector<std::string> names;
  for (int16_t role = 1; role <= form::kRoleCount; ++role) {
    names.push_back(output::ApplicationFileName(role));
  }
  return names;
}

}  // namespace app
