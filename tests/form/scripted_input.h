// Input for code that polls the headless machine: a queue of keys, pointer moves, button
// changes and checks, given out the way a scripted run gives them: whenever the program waits,
// everything up to and including the next input step takes effect. A check runs at the moment
// the program waits, so it sees the Screen after everything before it was handled.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/headless/headless_machine.h"

class ScriptedInput {
 public:
  ScriptedInput() = default;
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;
  ~ScriptedInput() { headless::SetWaitHandler(nullptr); }

  // Keys as typed: plain characters, and <Name> for Enter, Esc, BS, Tab, Home, End, Left,
  // Right, Up, Down, PgUp, PgDn, Ins, Del, or <#n> for the extended key of scan code n.
  ScriptedInput& Type(std::string_view keys) {
    for (const Step& step : Parse(keys)) steps_.push_back(step);
    return *this;
  }
  // Keys put into the buffer all at once, as if typed ahead.
  ScriptedInput& TypeAhead(std::string_view keys) {
    Step step{Kind::kBatch};
    step.batch = Parse(keys);
    steps_.push_back(step);
    return *this;
  }
  ScriptedInput& Move(int x, int y) {
    Step step{Kind::kMove};
    step.x = x;
    step.y = y;
    steps_.push_back(step);
    return *this;
  }
  ScriptedInput& Press(int button = 0) { return Button(button, true); }
  ScriptedInput& Release(int button = 0) { return Button(button, false); }
  ScriptedInput& Check(std::function<void()> check) {
    Step step{Kind::kCheck};
    step.check = std::move(check);
    steps_.push_back(step);
    return *this;
  }

  void Install() {
    headless::SetWaitHandler([this] { return Next(); });
  }
  bool Finished() const { return steps_.empty(); }

  // Runs the code under test with the script; true when it returned by itself, false when it
  // was cut off waiting for input that the script did not have.
  template <typename F>
  bool Run(F&& code) {
    Install();
    try {
      code();
    } catch (const headless::RunCutOff&) {
      return false;
    }
    return true;
  }

 private:
  enum class Kind { kKey, kExtended, kBatch, kMove, kButton, kCheck };
  struct Step {
    explicit Step(Kind k) : kind(k) {}
    Kind kind;
    uint8_t code = 0;
    int x = 0, y = 0;
    bool down = false;
    std::deque<Step> batch;
    std::function<void()> check;
  };

  ScriptedInput& Button(int button, bool down) {
    Step step{Kind::kButton};
    step.x = button;
    step.down = down;
    steps_.push_back(step);
    return *this;
  }

  static std::deque<Step> Parse(std::string_view keys) {
    static const struct {
      std::string_view name;
      bool extended;
      uint8_t code;
    } kNames[] = {{"Enter", false, 13}, {"Esc", false, 27}, {"BS", false, 8},   {"Tab", false, 9},
                  {"Home", true, 71},   {"End", true, 79},  {"Left", true, 75}, {"Right", true, 77},
                  {"Up", true, 72},     {"Down", true, 80}, {"PgUp", true, 73}, {"PgDn", true, 81},
                  {"Ins", true, 82},    {"Del", true, 83}};
    std::deque<Step> steps;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      Step step{Kind::kKey};
      step.code = static_cast<uint8_t>(keys[i]);
      const std::size_t close = keys.find('>', i);
      if (keys[i] == '<' && close != std::string_view::npos) {
        const std::string_view name = keys.substr(i + 1, close - i - 1);
        bool known = false;
        if (!name.empty() && name[0] == '#') {
          step.kind = Kind::kExtended;
          step.code = static_cast<uint8_t>(std::stoi(std::string(name.substr(1))));
          known = true;
        }
        for (const auto& entry : kNames) {
          if (entry.name == name) {
            step.kind = entry.extended ? Kind::kExtended : Kind::kKey;
            step.code = entry.code;
            known = true;
          }
        }
        if (known) i = close;
      }
      steps.push_back(step);
    }
    return steps;
  }

  static void Apply(const Step& step) {
    switch (step.kind) {
      case Kind::kKey:
        EXPECT_TRUE(headless::TypeKey(step.code));
        break;
      case Kind::kExtended:
        EXPECT_TRUE(headless::TypeExtendedKey(step.code));
        break;
      case Kind::kBatch:
        for (const Step& key : step.batch) Apply(key);
        break;
      case Kind::kMove:
        headless::MovePointer(step.x, step.y);
        break;
      case Kind::kButton:
        headless::SetButton(step.x, step.down);
        break;
      case Kind::kCheck:
        step.check();
        break;
    }
  }

  bool Next() {
    while (!steps_.empty()) {
      const Step step = std::move(steps_.front());
      steps_.pop_front();
      Apply(step);
      if (step.kind != Kind::kCheck) return true;
    }
    return false;
  }

  std::deque<Step> steps_;
};
