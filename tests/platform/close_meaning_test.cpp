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
  platform::SetCloseMeaning(CloseMeaning::kLater, false, false);
  EXPECT_TRUE(headless::Closing().pending);
  EXPECT_FALSE(platform::KeyPressed());
  platform::SetCloseMeaning(CloseMeaning::kEnterThenEsc, true, true);
  EXPECT_FALSE(headless::Closing().pending);
  EXPECT_EQ(platform::ReadKey(), platform::kEnterKey);
  EXPECT_EQ(platform::ReadKey(), platform::kEscKey);

  // Each close counts once, at the meaning of its moment.
  platform::SetCloseMeaning(CloseMeaning::kEsc, false, false);
  headless::PressCloseButton();
  headless::PressCloseButton();
  EXPECT_EQ(platform::ReadKey(), platform::kEscKey);
  EXPECT_EQ(platform::ReadKey(), platform::kEscKey);

  // A question only the applicant answers: nothing is typed, now or later.
  platform::SetCloseMeaning(CloseMeaning::kNothing, false, true);
  headless::PressCloseButton();
  platform::SetCloseMeaning(CloseMeaning::kLater, false, true);
  headless::PressCloseButton();
  platform::SetCloseMeaning(CloseMeaning::kNothing, false, true);
  EXPECT_FALSE(headless::Closing().pending);
  EXPECT_FALSE(platform::KeyPressed());
  const headless::CloseView view = headless::Closing();
  EXPECT_EQ(view.meaning, CloseMeaning::kNothing);
  EXPECT_TRUE(view.unsavedAnswers);
  EXPECT_EQ(view.said, 6);
}

}  // namespace
