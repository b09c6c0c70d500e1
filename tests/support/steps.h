// Runs a part of the program with steps, for the tests of the parts that wait for input.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless/replay.h"

// Runs the program with the steps on the machine as it stands; true when it returned by itself,
// false when it was cut off still waiting. Every step must have been taken: `what` names the
// part that did not take one.
inline bool RunStepsToTheirEnd(const char* what, const headless::Steps& steps,
                               const headless::Program& program) {
  const headless::ReplayResult result = headless::RunSteps(steps, program);
  EXPECT_EQ(result.left, 0) << "steps " << what << " never took";
  return !result.cutOff;
}
