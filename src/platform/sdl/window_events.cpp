// What the desktop sends the window: keys into the BIOS keyboard buffer, the pointer and its
// buttons into the mouse driver, and the window's own changes.
#include "platform/formats/code_page_437.h"
#include "platform/pc/pc.h"
#include "platform/posix/stop_signals.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/window.h"
#include "platform/session/session.h"

namespace sdl {

namespace {

void SetDesktopCursorHidden(bool hidden) {
  if (hidden == Window.desktopCursorHidden) return;
  SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
  Window.desktopCursorHidden = hidden;
}

// Window coordinates to the Screen pixel under them, through the HiDPI scale and the bars. Off
// the picture the driver keeps its position and its arrow is not drawn.
void MovePointer(int windowX, int windowY) {
  // The machine puts the pointer on its pixel itself.
  if (KeepPointerOnItsPixel()) {
    Window.pointerAway = false;
    return;
  }
  const WindowLayout layout = Layout();
  int column = 0, row = 0;
  const bool onPicture = PixelAt(layout.picture, (windowX + 0.5) * layout.scaleX,
                                 (windowY + 0.5) * layout.scaleY, column, row);
  SetDesktopCursorHidden(onPicture);
  Window.pointerOnPicture = onPicture;
  Window.pointerAway = !onPicture;
  if (!onPicture) return;
  Window.pointerColumn = column;
  Window.pointerRow = row;
  platform::DevicePointer(column, row);
}

// A press off the picture is not the program's; a release always is, so that no button stays
// down in the driver.
void SetButton(int button, bool down) {
  if (down && Window.pointerAway) return;
  platform::DeviceButton(button, down);
}

// A key the full buffer drops is still logged: it was typed.
void TypeKey(BiosKeystroke key) {
  if (key.kind == BiosKeystroke::kNone) return;
  platform::DeviceKey(key);
  Log("key");
}

void Paste(char* text) {
  if (text == nullptr) return;
  platform::PasteText(text);
  SDL_free(text);
  Log("paste");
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
      // The program never had an F12: it is the window's, for a picture of what it shows.
      if (key.sym == SDLK_F12) {
        if (event.key.repeat == 0) TakeScreenshot();
        break;
      }
      if (IsPasteKey(key.sym, key.scancode, key.mod)) {
        if (event.key.repeat == 0) Paste(SDL_GetClipboardText());
        break;
      }
      TypeKey(TranslateKeyDown(key.sym, key.scancode, key.mod));
      break;
    }
    case SDL_TEXTINPUT:
      for (const char byte : platform::TypedKeys(event.text.text)) {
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
      SetButton(DriverButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
      // The middle button pastes the desktop's selection, as it does in the browsers' page, into
      // the open line editor (elsewhere a paste does nothing); the driver has the button too.
      if (event.button.button == SDL_BUTTON_MIDDLE && event.type == SDL_MOUSEBUTTONUP &&
          !Window.pointerAway) {
        Paste(SDL_GetPrimarySelectionText());
      }
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // What the close button means is the program's to say: on a form page it opens the
          // save prompt, so no answers are thrown away without the applicant saying so.
          platform::DeviceClose();
          Log("close");
          break;
        case SDL_WINDOWEVENT_LEAVE:
          // A window manager's switch to fullscreen and back may report the pointer leaving
          // while the machine keeps it on its pixel.
          if (KeepPointerOnItsPixel()) break;
          SetDesktopCursorHidden(false);
          Window.pointerOnPicture = false;
          Window.pointerAway = true;
          Log("pointer");
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          SizeChanged();
          Window.redrawNeeded = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          Window.redrawNeeded = true;
          break;
        default:
          break;
      }
      break;
    case SDL_QUIT:
      // Asked to quit by the desktop rather than by the close button (which is kept from
      // sending this too): the same as the close button.
      platform::DeviceClose();
      Log("close");
      break;
    default:
      if (event.type == Window.titleEvent && event.type != 0) TitleNoteOver();
      break;
  }
}

void Pump() {
  if (Window.window != nullptr) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
    KeepPointerOnItsPixel();
  }
  posix::CheckStopSignal();
}

}  // namespace sdl

void platform::MachineTakeEvents() {
  sdl::Pump();
}
