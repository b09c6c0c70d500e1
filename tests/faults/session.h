// A run of the whole program on the headless machine in which every wait of the program takes
// the next step: a key, or something the test does at that moment, such as putting a fault
// into the file calls or taking one away, or looking at the directory while a failed save
// waits for its answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/driver.h"
#include "platform/headless/headless_machine.h"

inline constexpr uint8_t kEnter = 13, kEsc = 27, kBackspace = 8;
inline constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kPgUp = 73, kPgDn = 81,
                         kHome = 71, kEnd = 79, kIns = 82, kDel = 83;
inline constexpr int kCutOff = -3;
inline constexpr platform::Date kFaultDate = {1996, 12, 2};

class Session {
 public:
  Session& Key(uint8_t character) {
    return Do([character] { headless::TypeKey(character); });
  }
  Session& Extended(uint8_t scanCode) {
    return Do([scanCode] { headless::TypeExtendedKey(scanCode); });
  }
  Session& Type(std::string_view text) {
    for (char c : text) Key(static_cast<uint8_t>(c));
    return *this;
  }
  Session& Do(std::function<void()> step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  // The role menu's entry for role 1..6, chosen with the keyboard.
  Session& ChooseRole(int role) {
    for (int k = 1; k < role; ++k) Extended(kDown);
    return Key(kEnter);
  }

  // From a fresh machine: the program's exit status, or kCutOff when the steps ran out first.
  int Run(bool mouse = false) {
    headless::MachineOptions options;
    options.mouseInstalled = mouse;
    options.dateFixed = true;
    options.date = kFaultDate;
    options.consoleColour = false;
    headless::StartMachine(options);
    std::size_t next = 0;
    headless::SetWaitHandler([this, &next] {
      if (next == steps_.size()) return false;
      steps_[next++]();
      return true;
    });
    int status = kCutOff;
    try {
      status = app::RunProgram();
    } catch (const headless::RunCutOff&) {
    }
    headless::SetWaitHandler(nullptr);
    return status;
  }

 private:
  std::vector<std::function<void()>> steps_;
};
