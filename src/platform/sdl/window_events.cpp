// What the desktop sends the window: keys into the BIOS keyboard buffer, the pointer and its
// buttons into the mouse driver, and the window's own changes.
#include "platform/common/code_page_437.h"
#include "platform/common/pc.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/stop_signals.h"
#include "platform/sdl/window.h"

namespace sdl {

namespace {

using platform::pc;

int64_t NowMs() {
  return MonotonicNow() / kMillisecond;
}

void SetDesktopCursorHidden(bool hidden) {
  if (hidden == machine.desktopCursorHidden) return;
  SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
  machine.desktopCursorHidden = hidden;
}

// Window coordinates to the Screen pixel under them, through the HiDPI scale and the bars.
void MovePointer(int windowX, int windowY) {
  int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
  WindowSizes(windowWidth, windowHeight, outputWidth, outputHeight);
  const double scaleX = windowWidth > 0 ? static_cast<double>(outputWidth) / windowWidth : 1.0;
  const double scaleY = windowHeight > 0 ? static_cast<double>(outputHeight) / windowHeight : 1.0;
  int column = 0, row = 0;
  const bool onPicture = PixelAt(FitPicture(outputWidth, outputHeight), (windowX + 0.5) * scaleX,
                                 (windowY + 0.5) * scaleY, column, row);
  SetDesktopCursorHidden(onPicture);
  platform::DriverMoveToPixel(pc.mouse, column, row);
}

void ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(machine.window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(machine.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  machine.redrawNeeded = true;
}

void TypeKey(const BiosKeystroke& key) {
  if (key.kind == BiosKeystroke::kCharacter) {
    platform::PutKey(pc.keyboard, key.value);
  } else if (key.kind == BiosKeystroke::kExtended) {
    platform::PutExtendedKey(pc.keyboard, key.value);
  } else {
    return;
  }
  Log("key");
}

int DriverButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (IsFullscreenToggle(key.sym, key.mod)) {
        if (event.key.repeat == 0) ToggleFullscreen();
        break;
      }
      TypeKey(TranslateKeyDown(key.sym, key.scancode, key.mod));
      break;
    }
    case SDL_TEXTINPUT:
      for (const char byte : platform::TextToCodePage437(event.text.text)) {
        TypeKey({BiosKeystroke::kCharacter, static_cast<uint8_t>(byte)});
      }
      break;
    case SDL_MOUSEMOTION:
      MovePointer(event.motion.x, event.motion.y);
      Log("pointer");
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MovePointer(event.button.x, event.button.y);
      Log("pointer");
      platform::KeepButton(pc.clicks, pc.mouse, DriverButton(event.button.button),
                           event.type == SDL_MOUSEBUTTONDOWN, NowMs());
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // What the close button means is the program's to say: on a form page it opens the
          // save prompt, so no answers are thrown away without the applicant saying so.
          platform::RequestClose();
          Log("close");
          break;
        case SDL_WINDOWEVENT_LEAVE:
          SetDesktopCursorHidden(false);
          Log("pointer");
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          machine.redrawNeeded = true;
          break;
        default:
          break;
      }
      break;
    case SDL_QUIT:
      // Asked to quit by the desktop rather than by the close button (which is kept from
      // sending this too): the same as the close button.
      platform::RequestClose();
      Log("close");
      break;
    default:
      break;
  }
}

void Pump() {
  if (machine.window != nullptr) {
    platform::LetHeldReleasesGo(pc.clicks, pc.mouse, NowMs());
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
  }
  CheckStopSignal();
}

}  // namespace sdl

void platform::MachineTakeEvents() {
  sdl::Pump();
}
