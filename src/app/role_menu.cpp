/*
 * Runs the role menu: it polls keyboard and pointer, moves a bar over six names and hands back the
 * role taken. RoleMenu keeps its state in form::Loop, which the driver and the form pages share;
 * RoleTable gives the drawing and the hit test the same coordinates, so the bar seen and the bar
 * clicked agree. Each change of selection erases the old bar, draws the new one and then renews
 * the words given to the platform by SayMenu.
 */
#include "app/role_menu.h"

#include <string>

#include "form/form_model.h"
#include "form/loop_variables.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "vga/font.h"
#include "vga/frame_buffer.h"
#include "vga/palette.h"

namespace app {

// Rows are 9 apart and a bar covers y - 1 to y + 7, also 9 rows, so neighbouring bars touch
// without overlapping: role 1 has rows 74..82 and role 2 has 83..91. Closer spacing would make one
// erase cut into the next bar.
constexpr RoleEntry RoleTable[7] = {
    {"", 0, 0},
    {form::RoleNames[1], 140, 75},
    {form::RoleNames[2], 140, 84},
    {form::RoleNames[3], 141, 93},
    {form::RoleNames[4], 137, 102},
    {form::RoleNames[5], 129, 111},
    {form::RoleNames[6], 137, 120},
};

RoleMenuState RoleMenuVariables;

namespace {

constexpr int16_t kBarLeft = 100;
constexpr int16_t kBarRight = 215;
// From role 1's bar top to role 6's bar bottom.
constexpr uint8_t kMenuTop = 74;
// These two follow RoleTable, 75 - 1 = 74 and 120 + 7 = 127, and must be changed along with it.
constexpr uint8_t kMenuBottom = 127;

constexpr uint8_t kBarColour = vga::kBandBlue;
constexpr uint8_t kNameColour = vga::kTextWhite;

// Pointer x counts two steps to a picture column, hence the shift: x 300 is column 150. StartUp
// limits x to 637, and columns 256..318 wrap in the byte to 0..62, still left of the bar, so they
// cannot give a false hit. All four edges belong to the bar.
bool HitTest(int16_t role) {
  const RoleEntry& entry = RoleTable[role];
  const uint8_t y = static_cast<uint8_t>(form::Loop.Mouse.y);
  const uint8_t column = static_cast<uint8_t>(form::Loop.Mouse.x >> 1);
  return y >= entry.y - 1 && y <= entry.y + 7 && column >= kBarLeft && column <= kBarRight;
}

// Only the menu's rows are tested, whatever the x: the pointer is hidden for any redraw that
// might lie under it.
bool PointerOnMenuRows() {
  const uint8_t y = static_cast<uint8_t>(form::Loop.Mouse.y);
  return y >= kMenuTop && y <= kMenuBottom;
}

// The title, the six names, and the lit one with its place among them.
void SayMenu(int16_t selection) {
  std::string words(kTitleText);
  words += '\n';
  for (int16_t role = 1; role <= 6; ++role) {
    words.append(RoleTable[role].name).append(role < 6 ? ", " : "\n");
  }
  // For role 2 the last line is its name followed by " (2 OF 6)"; a selection outside 1..6 leaves
  // that line out.
  if (selection >= 1 && selection <= 6) {
    words.append(RoleTable[selection].name).append(" (" + std::to_string(selection) + " OF 6)");
  }
  platform::SayScreen({.close = platform::CloseMeaning::kEsc,
                       .keys = platform::kTakesEsc | platform::kTakesUp | platform::kTakesDown |
                               platform::kTakesEnter,
                       .text = words});
}

}  // namespace

// The name goes on after the bar, which would otherwise cover it.
void DrawRoleBar(int16_t role) {
  const RoleEntry& entry = RoleTable[role];
  vga::FillRectangle(kBarLeft, static_cast<int16_t>(entry.y - 1), kBarRight,
                     static_cast<int16_t>(entry.y + 7), kBarColour);
  vga::DrawText(kNameColour, entry.name, entry.x, entry.y);
}

// Repainting the bar's rectangle wipes the name as well, so the name is drawn again on top.
void EraseRoleBar(int16_t role) {
  const RoleEntry& entry = RoleTable[role];
  vga::RepaintFromBackdrop(kBarLeft, static_cast<int16_t>(entry.y - 1), kBarRight,
                           static_cast<int16_t>(entry.y + 7), true);
  vga::DrawText(kNameColour, entry.name, entry.x, entry.y);
}

// Expects selection in 1..6, PrevSelection equal to it and the pointer already shown, as
// MainSequence arranges. Only the selected bar is drawn on entry, so a different PrevSelection
// would cause a needless redraw on the first pass. The driver passes form::Loop.Selection itself,
// so selection and d.Selection are then the same variable.
void RoleMenu(int16_t& selection) {
  form::LoopVariables& d = form::Loop;
  input::MouseState& mouse = d.Mouse;

  DrawRoleBar(selection);
  SayMenu(selection);
  input::MouseGetState(mouse);
  do {
    // A click that missed the bar comes back here. Clearing the buttons lets the poll below read
    // the pointer afresh instead of ending at once on the old state.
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
          // Extended keys come as two bytes; the second replaces the first in LastKey and tells Up
          // from Down.
          d.LastKey = platform::ReadKey();
          if (d.LastKey == platform::kUpKey) {
            // Up from role 1 wraps to 6, and Down from 6 wraps to 1.
            selection = selection <= 1 ? 6 : static_cast<int16_t>(selection - 1);
          } else if (d.LastKey == platform::kDownKey) {
            selection = selection >= 6 ? 1 : static_cast<int16_t>(selection + 1);
          }
        }
      }
      // Without remembering the position, the poll would see the same movement again and never
      // wait.
      d.LastMouseX = mouse.x;
      d.LastMouseY = mouse.y;
      // A pointer resting on a bar outvotes Up and Down.
      for (int16_t role = 1; role <= 6; ++role) {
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
    // Enter outranks a button seen in the same pass. Testing the selected bar is enough, since a
    // pointer on another bar has already made that one the selection; a click elsewhere leaves
    // MenuClicked at 0 and the menu goes on.
    if (d.LastKey != platform::kEnterKey && (mouse.left != 0 || mouse.right != 0)) {
      if (HitTest(selection)) RoleMenuVariables.MenuClicked = 1;
    }
  } while (RoleMenuVariables.MenuClicked != 1 && d.LastKey != platform::kEscKey &&
           d.LastKey != platform::kEnterKey);
  // Applied last, so Esc wins even over a click on the bar; the driver then skips the form.
  if (d.LastKey == platform::kEscKey) selection = 0;
}

}  // namespace app
