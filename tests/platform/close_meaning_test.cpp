// The machine's side of the window's close button: a close typed at once as the keys the
// program last said it stands for, or kept until the program says.
#include <gtest/gtest.h>

#include "platform/headless/headless_machine.h"
#include "platform/platform.h"

namespace {

using platform::CloseMeaning;

TEST(CloseMeaning, AtOnceAsTheProgramSaidOrKeptForTheNextMeaning) {
  headless::StartMachine({});
  // Until the program says anything a close is kept.
  headless::PressCloseButton();
  EXPECT_TRUE(headless::Closing().pending);
  platform::SayScreen({.close = CloseMeaning::kLater});
  EXPECT_TRUE(headless::Closing().pending);
  EXPECT_FALSE(platform::KeyPressed());
  platform::SayScreen(
      {.close = CloseMeaning::kEnterThenEsc, .typingText = true, .unsavedAnswers = true});
  EXPECT_FALSE(headless::Closing().pending);
  EXPECT_EQ(platform::ReadKey(), platform::kEnterKey);
  EXPECT_EQ(platform::ReadKey(), platform::kEscKey);

  // Each close counts once, at the meaning of its moment.
  platform::SayScreen({.close = CloseMeaning::kEsc});
  headless::PressCloseButton();
  headless::PressCloseButton();
  EXPECT_EQ(platform::ReadKey(), platform::kEscKey);
  EXPECT_EQ(platform::ReadKey(), platform::kEscKey);

  // A question only the applicant answers: nothing is typed, now or later.
  platform::SayScreen({.close = CloseMeaning::kNothing, .unsavedAnswers = true});
  headless::PressCloseButton();
  platform::SayScreen({.close = CloseMeaning::kLater, .unsavedAnswers = true});
  headless::PressCloseButton();
  platform::SayScreen({.close = CloseMeaning::kNothing, .unsavedAnswers = true});
  EXPECT_FALSE(headless::Closing().pending);
  EXPECT_FALSE(platform::KeyPressed());
  const headless::CloseView view = headless::Closing();
  EXPECT_EQ(view.meaning, CloseMeaning::kNothing);
  EXPECT_TRUE(view.unsavedAnswers);
  EXPECT_EQ(view.said, 6);
}

}  // namespace
