// Where the rows of both form pages stand on the Screen: the lines they are drawn on, the
// pointer lines that select them, where a click edits, and where the answers and the editor's
// fields lie. The page layout, the page loops and the fuzz target all place rows from here.
#pragma once

namespace form {

// ---- Page 1 -------------------------------------------------------------------------------

// Row 1..15: prompt and answer on one line.
constexpr int GeneralRowLine(int row) {
  return 9 * row + 20;
}
// The prompt ends at this column, less its width; the answer's "[" stands here.
inline constexpr int kGeneralPromptEnd = 120;
inline constexpr int kGeneralAnswerX = 125;

// ---- Page 2 -------------------------------------------------------------------------------

// Rows 1..8 are prompt and answer on one line; rows 9..11 a prompt line and an answer line of up
// to 70 places below it; rows 12..14 continue row 11's answer on lines of their own.
inline constexpr int kLastShortRoleRow = 8;
inline constexpr int kLastTwoLineRoleRow = 11;
// The line of a row's prompt, for rows 9..11 the line above its answer.
constexpr int RoleRowLine(int row) {
  if (row <= kLastShortRoleRow) return 9 * row + 20;
  if (row <= kLastTwoLineRoleRow) return 18 * row - 61;
  return 9 * row + 45;
}
constexpr int RoleAnswerLine(int row) {
  return row > kLastShortRoleRow && row <= kLastTwoLineRoleRow ? RoleRowLine(row) + 8
                                                               : RoleRowLine(row);
}
// Rows 1..8: the prompt ends at this column, less its width; the answer's "[" stands beside it.
inline constexpr int kShortRolePromptEnd = 184;
inline constexpr int kShortRoleAnswerX = 190;
// Rows 9..14: prompt and answer start at the panel's left edge.
inline constexpr int kLongRoleX = 10;
constexpr int RoleAnswerX(int row) {
  return row <= kLastShortRoleRow ? kShortRoleAnswerX : kLongRoleX;
}

// ---- The pointer ----------------------------------------------------------------------------

// The pointer line of a row; the pointer selects the row from one line above it to seven below.
constexpr int GeneralPointerLine(int row) {
  return GeneralRowLine(row);
}
constexpr int RolePointerLine(int row) {
  if (row <= kLastShortRoleRow) return RoleRowLine(row);
  if (row <= kLastTwoLineRoleRow) return 18 * row - 55;
  return RoleRowLine(row);
}
constexpr bool InHoverBand(int pointerLine, int y) {
  return y >= pointerLine - 1 && y <= pointerLine + 7;
}
// Hovering needs only a halved pointer x above kHoverMinColumn; a click edits only when it
// lies in the click zone.
inline constexpr int kHoverMinColumn = 15;
inline constexpr int kClickZoneLeft = 100;
inline constexpr int kClickZoneRight = 215;

// ---- The editor's fields ------------------------------------------------------------------

// A field's first cell follows the answer's "[", on the answer's line.
constexpr int FieldX(int answerX) {
  return answerX + 4;
}

}  // namespace form
