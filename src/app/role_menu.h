// The menu of the six roles on the title panel: a bar behind the selected name, moved by Up
// and Down or by hovering, confirmed by Enter or a click on the bar, left with Esc.
#pragma once

#include <cstdint>
#include <string_view>

namespace app {

// The title screen's heading, above the menu.
inline constexpr std::string_view kTitleText = "QUOR APPLICATION GENERATOR";

struct RoleEntry {
  std::string_view name;
  int16_t x;  // where DrawText puts the name
  int16_t y;
};
// Indexed by role 1..6; entry 0 is unused. The names are the form's role names.
extern const RoleEntry RoleTable[7];

struct RoleMenuState {
  uint8_t MenuClicked;
};
extern RoleMenuState RoleMenuVariables;

void DrawRoleBar(int16_t role);
void EraseRoleBar(int16_t role);
// Returns the chosen role 1..6 in selection, or 0 after Esc.
void RoleMenu(int16_t& selection);

}  // namespace app
