// Why no window could be opened, in the applicant's words: which display was named, and what
// stands in the way of it.
#pragma once

#include <string>

namespace sdl {

// From the environment (SDL_VIDEODRIVER, DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR) and the
// displays' sockets; sdlSays is SDL's own word for it (its error, or the driver it fell back to),
// used when nothing better is known.
std::string DisplayProblem(const std::string& sdlSays);

}  // namespace sdl
