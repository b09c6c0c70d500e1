/*
 * Runs the whole program under the replay tool, whose result becomes the exit status.
 */
#include <cstdio>

#include "app/driver.h"
#include "platform/headless/replay_tool.h"

int main(int argc, char** argv) {
  return headless::RunReplayTool(argc, argv, app::RunProgram, stdout, stderr);
}
