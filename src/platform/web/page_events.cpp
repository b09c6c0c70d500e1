// The page's events into the emulated PC: keys into the BIOS keyboard buffer, the pointer and
// touches into the mouse driver, and the browser's question before a page with unsaved
// answers is left.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <string_view>

#include "platform/formats/code_page_437.h"
#include "platform/pc/pc.h"
#include "platform/pc/screen_point.h"
#include "platform/session/session.h"
#include "platform/web/keys.h"
#include "platform/web/page.h"

namespace web {

namespace {

constexpr const char* kCanvas = "#screen";

// ---- Keys -----------------------------------------------------------------------------------

using platform::BiosKeystroke;

// A key the full buffer drops is still logged: it was typed.
void TypeKey(BiosKeystroke key) {
  if (key.kind == BiosKeystroke::kNone) return;
  platform::DeviceKey(key);
  Log("key");
}

void TypeText(const char* utf8) {
  for (const char byte : platform::TypedKeys(utf8)) {
    TypeKey({BiosKeystroke::kCharacter, static_cast<uint8_t>(byte)});
  }
}

// The key an input method is composing with (keyCode 229) is the input method's, Enter that
// ends a composition included.
constexpr unsigned long kComposingKeyCode = 229;

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  // The text screen at the end takes no keys: they are the page's again, for its button. So do
  // the page's controls wherever they have the focus (the offer of a kept session, a link the
  // applicant moved to with Tab): Enter there presses the control, not a key of the program.
  if (Page.status.textMode || event->keyCode == kComposingKeyCode ||
      page_control_has_focus() != 0) {
    return EM_FALSE;
  }
  const PageKey key = TranslateKeyDown(event->key, {event->ctrlKey != 0, event->altKey != 0,
                                                    event->metaKey != 0, event->shiftKey != 0});
  if (key.kind == PageKey::kNone) return EM_FALSE;
  if (key.kind == PageKey::kText) {
    // With the keyboard's target in focus the character comes as the text it takes, composed
    // from dead keys where the layout has them; the key itself says only which key it was.
    if (page_keyboard_has_focus() != 0) return EM_FALSE;
    TypeText(event->key);
  } else {
    TypeKey(Keystroke(key));
  }
  InputArrived();
  return key.keepFromBrowser ? EM_TRUE : EM_FALSE;
}

// ---- Pointer and touch ----------------------------------------------------------------------

// A point of the page to the Screen pixel under it, held to the picture's edges outside it.
void MovePointer(long clientX, long clientY) {
  double box[4] = {};
  page_canvas_box(box);
  const double left = box[0], top = box[1], width = box[2], height = box[3];
  if (width <= 0 || height <= 0) return;
  int column = 0, row = 0;
  platform::ScreenPixelAt(left, top, width, height, static_cast<double>(clientX) + 0.5,
                          static_cast<double>(clientY) + 0.5, column, row);
  platform::DevicePointer(column, row);
}

void SetButton(int button, bool down) {
  platform::DeviceButton(button, down);
}

// The DOM counts left, middle, right; the driver left, right, middle.
int DriverButton(unsigned short button) {
  switch (button) {
    case 0:
      return 0;
    case 1:
      return 2;
    case 2:
      return 1;
    default:
      return -1;
  }
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void*) {
  if (Page.status.textMode) return EM_FALSE;
  MovePointer(event->clientX, event->clientY);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) SetButton(DriverButton(event->button), true);
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) SetButton(DriverButton(event->button), false);
  InputArrived();
  // A press on the picture is the program's: no text selection, no middle-button scrolling.
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

// A tap is a left click where it lands: the first finger down moves the pointer there, and
// the button goes down and up as it lifts, so that a second finger (the browser's own zoom)
// makes the touch no tap at all. The page makes up no mouse events of its own after a tap.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void*) {
  if (Page.status.textMode) return EM_FALSE;
  const bool lifts = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART && event->numTouches > 1) {
    // Two fingers: a pinch, not a tap. The finger that came first points at nothing.
    if (Page.touchHoldingButton >= 0) {
      Page.touchHoldingButton = -1;
      Page.touchPinched = true;
      platform::PointerAway();
      InputArrived();
    }
    return EM_FALSE;
  }
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    if (!touch.isChanged) continue;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART && Page.touchHoldingButton < 0 && !Page.touchPinched) {
      Page.touchHoldingButton = touch.identifier;
      MovePointer(touch.clientX, touch.clientY);
    } else if (touch.identifier == Page.touchHoldingButton) {
      // A finger lifts where it last touched: the end's own place is no move of its own, and a
      // program that reads the pointer between two waits must not see one there.
      if (!lifts) MovePointer(touch.clientX, touch.clientY);
      if (lifts) {
        if (type == EMSCRIPTEN_EVENT_TOUCHEND) {
          SetButton(0, true);
          SetButton(0, false);
        }
        Page.touchHoldingButton = -1;
        // A finger points at nothing once it has lifted: the row it touched last must not
        // outvote the arrow keys of a keyboard, as a resting mouse pointer does.
        platform::PointerAway();
      }
    }
  }
  // The last finger of a pinch gone, the next touch may be a tap again.
  if (lifts && event->numTouches == 1 && event->touches[0].isChanged) Page.touchPinched = false;
  InputArrived();
  // One finger is the program's: no scrolling, no mouse events made up after a tap. The first
  // touch's start is left to the browser, which a second finger may still make a pinch of.
  return type == EMSCRIPTEN_EVENT_TOUCHSTART || Page.touchPinched ? EM_FALSE : EM_TRUE;
}

// Buttons held when the page loses the focus would never see their release; a release of a
// button that is up is none.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  for (int button = 0; button < 3; ++button) SetButton(button, false);
  Page.touchHoldingButton = -1;
  InputArrived();
  return EM_FALSE;
}

// ---- Leaving ----------------------------------------------------------------------------------

const char* OnBeforeUnload(int, const void*, void*) {
  // Browsers show their own words; the text only has to be there for them to ask.
  // Told before the program last slept, which is the only time the browser gets its turn.
  return Page.status.unsavedAnswers ? "The application has not been saved." : nullptr;
}

}  // namespace

void ListenToPage() {
  const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_keydown_callback(document, nullptr, EM_TRUE, OnKeyDown);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
  emscripten_set_mousemove_callback(document, nullptr, EM_FALSE, OnMouse);
  emscripten_set_mouseup_callback(document, nullptr, EM_FALSE, OnMouse);
  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnBlur);
  emscripten_set_beforeunload_callback(nullptr, OnBeforeUnload);
}

void InputArrived() {
  Page.status.waiting = 0;
  page_wake_from_sleep();
}

}  // namespace web

// The page's own keys and the system's on-screen keyboard, called from the page's scripts with
// their text in Page.scriptText.
extern "C" {

EMSCRIPTEN_KEEPALIVE void web_press_named_key() {
  if (web::Page.status.textMode) return;
  web::TypeKey(web::Keystroke(web::TranslateKeyDown(web::Page.scriptText, {false, false, false})));
  web::InputArrived();
}

EMSCRIPTEN_KEEPALIVE void web_type_text() {
  if (web::Page.status.textMode) return;
  web::TypeText(web::Page.scriptText);
  web::InputArrived();
}

// An on-screen key, by the name the program gives it.
EMSCRIPTEN_KEEPALIVE void web_press_screen_key() {
  if (web::Page.status.textMode) return;
  const std::string_view name = web::Page.scriptText;
  for (const platform::ScreenKey& key : platform::kScreenKeys) {
    if (name == key.name) {
      web::TypeKey(
          {key.extended ? platform::BiosKeystroke::kExtended : platform::BiosKeystroke::kCharacter,
           key.code});
    }
  }
  web::InputArrived();
}

EMSCRIPTEN_KEEPALIVE void web_paste_text() {
  if (web::Page.status.textMode) return;
  platform::PasteText(web::Page.scriptText);
  web::Log("paste");
  web::InputArrived();
}

}  // extern "C"
