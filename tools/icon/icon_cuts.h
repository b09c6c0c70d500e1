// How each icon is cut from the title screen as the applicant first sees it: a square of the
// Screen, enlarged by a whole factor so that its pixels stay sharp. The small sizes show the
// title's word QUOR on the lit panel, the middle ones the panel's corner around it, the largest
// the whole title line and the role menu. No square goes through a letter: a letter cut at the
// edge reads as another one.
#pragma once

namespace icon {

struct IconCut {
  int size;       // the icon's width and height
  int left, top;  // the square's top-left Screen pixel
  int side;       // the square's width and height in Screen pixels; size / side is the factor
};

// The title's word covers columns 55 to 69 and rows 56 to 60; the panel starts at column and
// row 50; the title line ends at column 157; the role names lie between columns 134 and 176, from
// row 76 down, where form/roles.h places them.
inline constexpr IconCut kIconCuts[] = {
    {16, 54, 51, 16},    // the word, one column of panel before it
    {22, 51, 47, 22},    // the word under the panel's top edge
    {24, 49, 46, 24},    // the word in the panel's corner, on the backdrop
    {32, 54, 51, 16},    // the 16 at twice the size
    {48, 49, 46, 24},    // the 24 at twice the size
    {64, 43, 43, 32},    // the corner with more of the backdrop, at twice the size
    {128, 52, 36, 128},  // the title line and the role menu
    {256, 52, 36, 128},  // the 128 at twice the size
};

// The cut for this size, or nullptr.
inline const IconCut* FindIconCut(int size) {
  for (const IconCut& cut : kIconCuts) {
    if (cut.size == size) return &cut;
  }
  return nullptr;
}

}  // namespace icon
