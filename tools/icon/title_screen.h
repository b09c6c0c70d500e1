// The title screen as the applicant first sees it, drawn by the program itself: it runs on the
// headless machine until the role menu first waits for a key, after the title panel has faded
// in, as the window would show it then.
#pragma once

#include <vector>

namespace icon {

inline constexpr int kTitleWidth = 320;
inline constexpr int kTitleHeight = 200;

// kTitleWidth * kTitleHeight pixels, row-major, four bytes each: red, green, blue, alpha (255).
// False when the program never came to wait on the role menu.
bool ShootTitleScreen(std::vector<unsigned char>& rgba);

}  // namespace icon
