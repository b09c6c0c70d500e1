#include "app/role_menu.h"

#include <string>

#include "form/form_model.h"
#include "form/loop_variables.h"
#include "form/roles.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "vga/font.h"
#include "vga/frame_buffer.h"
#include "vga/palette.h"

namespace app {

RoleMenuState RoleMenuVariables;

namespace {

using form::kRoleCount;
using form::RoleEntry;
using form::RoleTable;

// A role's bar, around its name at (x, y): rows y - 1 to y + 7, these columns.
constexpr int16_t kBarLeft = 100;
constexpr int16_t kBarRight = 215;
constexpr int16_t BarTop(const RoleEntry& entry) {
  return static_cast<int16_t>(entry.y - 1);
}
constexpr int16_t BarBottom(const RoleEntry& entry) {
  return static_cast<int16_t>(entry.y + 7);
}

// Hiding the pointer takes the bars as one span of rows, from the first role's top to the last
// one's bottom, on the screen, where the pointer test's 8 bits of y reach.
static_assert(
    [] {
      for (int16_t role = 1; role < kRoleCount; ++role) {
        if (BarTop(RoleTable[role + 1]) != BarBottom(RoleTable[role]) + 1) return false;
      }
      return BarTop(RoleTable[1]) >= 0 && BarBottom(RoleTable[kRoleCount]) < 200;
    }(),
    "the bars of neighbouring roles touch, top to bottom in role order, on the screen");
constexpr uint8_t kMenuTop = BarTop(RoleTable[1]);
constexpr uint8_t kMenuBottom = BarBottom(RoleTable[kRoleCount]);

constexpr uint8_t kBarColour = vga::kBandBlue;
constexpr uint8_t kNameColour = vga::kTextWhite;

bool HitTest(int16_t role) {
  const RoleEntry& entry = RoleTable[role];
  const uint8_t y = static_cast<uint8_t>(form::Loop.Mouse.y);
  const uint8_t column = static_cast<uint8_t>(form::Loop.Mouse.x >> 1);
  return y >= BarTop(entry) && y <= BarBottom(entry) && column >= kBarLeft && column <= kBarRight;
}

// Only the menu's rows are tested, whatever the x: the pointer is hidden for any redraw that
// might lie under it.
bool PointerOnMenuRows() {
  const uint8_t y = static_cast<uint8_t>(form::Loop.Mouse.y);
  return y >= kMenuTop && y <= kMenuBottom;
}

// The title, the roles' names, and the lit one with its place among them.
void SayMenu(int16_t selection) {
  std::string words(kTitleText);
  words += '\n';
  for (int16_t role = 1; role <= kRoleCount; ++role) {
    words.append(RoleTable[role].name).append(role < kRoleCount ? ", " : "\n");
  }
  if (form::IsRole(selection)) {
    words.append(RoleTable[selection].name)
        .append(" (" + std::to_string(selection) + " OF " + std::to_string(kRoleCount) + ")");
  }
  platform::SayScreen({.close = platform::CloseMeaning::kEsc,
                       .keys = platform::kTakesEsc | platform::kTakesUp | platform::kTakesDown |
                               platform::kTakesEnter,
                       .text = words});
}

}  // namespace

void DrawRoleBar(int16_t role) {
  const RoleEntry& entry = RoleTable[role];
  vga::FillRectangle(kBarLeft, BarTop(entry), kBarRight, BarBottom(entry), kBarColour);
  vga::DrawText(kNameColour, entry.name, entry.x, entry.y);
}

void EraseRoleBar(int16_t role) {
  const RoleEntry& entry = RoleTable[role];
  vga::RepaintFromBackdrop(kBarLeft, BarTop(entry), kBarRight, BarBottom(entry), true);
  vga::DrawText(kNameColour, entry.name, entry.x, entry.y);
}

void RoleMenu(int16_t& selection) {
  form::LoopVariables& d = form::Loop;
  input::MouseState& mouse = d.Mouse;

  DrawRoleBar(selection);
  SayMenu(selection);
  input::MouseGetState(mouse);
  do {
    RoleMenuVariables.MenuClicked = 0;
    mouse.left = 0;
    mouse.right = 0;
    do {
      d.LastKey = 0;
      // A busy poll, as on the original machine; the platform makes it cheap.
      while (mouse.x == d.LastMouseX && mouse.y == d.LastMouseY && mouse.left == 0 &&
             mouse.right == 0 && !platform::KeyPressed()) {
        input::MouseGetState(mouse);
      }
      if (platform::KeyPressed()) {
        d.LastKey = platform::ReadKey();
        if (d.LastKey == platform::kExtendedKey) {
          d.LastKey = platform::ReadKey();
          if (d.LastKey == platform::kUpKey) {
            selection = selection <= 1 ? kRoleCount : static_cast<int16_t>(selection - 1);
          } else if (d.LastKey == platform::kDownKey) {
            selection = selection >= kRoleCount ? 1 : static_cast<int16_t>(selection + 1);
          }
        }
      }
      d.LastMouseX = mouse.x;
      d.LastMouseY = mouse.y;
      // A pointer resting on a bar outvotes Up and Down.
      for (int16_t role = 1; role <= kRoleCount; ++role) {
        if (HitTest(role)) selection = role;
      }
      if (selection != d.PrevSelection) {
        const bool onMenu = PointerOnMenuRows();
        if (onMenu) input::MouseHide();
        EraseRoleBar(d.PrevSelection);
        DrawRoleBar(selection);
        if (onMenu) input::MouseShow();
        d.PrevSelection = selection;
        SayMenu(selection);
      }
    } while (d.LastKey != platform::kEscKey && d.LastKey != platform::kEnterKey &&
             mouse.left == 0 && mouse.right == 0);
    if (d.LastKey != platform::kEnterKey && (mouse.left != 0 || mouse.right != 0)) {
      if (HitTest(selection)) RoleMenuVariables.MenuClicked = 1;
    }
  } while (RoleMenuVariables.MenuClicked != 1 && d.LastKey != platform::kEscKey &&
           d.LastKey != platform::kEnterKey);
  if (d.LastKey == platform::kEscKey) selection = 0;
}

}  // namespace app
