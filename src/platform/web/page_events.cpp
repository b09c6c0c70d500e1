// The page's events into the emulated PC: keys into the BIOS keyboard buffer, the pointer and
// touches into the mouse driver, and the browser's question before a page with unsaved
// answers is left.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/common/code_page_437.h"
#include "platform/web/keys.h"
#include "platform/web/page_machine.h"

namespace web {

namespace {

constexpr Milliseconds kLongestHeldRelease = 50;
constexpr const char* kCanvas = "#screen";

long TouchInProgress = -1;  // the identifier of the touch that holds the left button

// ---- Keys -----------------------------------------------------------------------------------

void TypeKey(PageKey key) {
  if (key.kind == PageKey::kCharacter) {
    platform::PutKey(Page.keyboard, key.value);
  } else if (key.kind == PageKey::kExtended) {
    platform::PutExtendedKey(Page.keyboard, key.value);
  } else {
    return;
  }
  if (Page.log) LogPageEvent("key");
}

// Decodes one UTF-8 sequence at text[i], moving i past it; -1 for a malformed one.
long NextCodePoint(const unsigned char* text, std::size_t& i) {
  const unsigned char lead = text[i++];
  if (lead < 0x80) return lead;
  int length = 0;
  long value = 0;
  long least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3, value = lead & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  for (int k = 0; k < length; ++k) {
    if ((text[i] & 0xC0) != 0x80) return -1;
    value = (value << 6) | (text[i++] & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
  return value;
}

std::string TextToCodePage437(const char* utf8) {
  std::string bytes;
  const auto* text = reinterpret_cast<const unsigned char*>(utf8);
  std::size_t i = 0;
  while (text[i] != 0) {
    const long character = NextCodePoint(text, i);
    if (character < 0) continue;
    const int byte = platform::CodePage437Byte(static_cast<char32_t>(character));
    if (byte >= 0) bytes += static_cast<char>(byte);
  }
  return bytes;
}

void TypeText(const char* utf8) {
  for (const char byte : TextToCodePage437(utf8)) {
    TypeKey({PageKey::kCharacter, static_cast<uint8_t>(byte), true});
  }
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  // The text screen at the end takes no keys: they are the page's again, for its button.
  if (Page.textShown) return EM_FALSE;
  const PageKey key =
      TranslateKeyDown(event->key, {event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0});
  if (key.kind == PageKey::kNone) return EM_FALSE;
  if (key.kind == PageKey::kText) {
    TypeText(event->key);
  } else {
    TypeKey(key);
  }
  InputArrived();
  return key.keepFromBrowser ? EM_TRUE : EM_FALSE;
}

// ---- Pointer and touch ----------------------------------------------------------------------

// A point of the page to the Screen pixel under it, held to the picture's edges outside it.
void MovePointer(long clientX, long clientY) {
  double left = 0, top = 0, width = 0, height = 0;
  CanvasBox(left, top, width, height);
  if (width <= 0 || height <= 0) return;
  const double x = (static_cast<double>(clientX) + 0.5 - left) * platform::kScreenWidth / width;
  const double y = (static_cast<double>(clientY) + 0.5 - top) * platform::kScreenHeight / height;
  const int column = std::clamp(static_cast<int>(std::floor(x)), 0, platform::kScreenWidth - 1);
  const int row = std::clamp(static_cast<int>(std::floor(y)), 0, platform::kScreenHeight - 1);
  platform::DriverMoveToPixel(Page.mouse, column, row);
}

void SetButton(int button, bool down) {
  if (button < 0) return;
  const auto bit = static_cast<uint16_t>(1u << button);
  if (down) {
    Page.pressesUnseen |= bit;
    Page.releasesHeld &= static_cast<uint16_t>(~bit);
  } else if ((Page.pressesUnseen & bit) != 0) {
    if (Page.releasesHeld == 0) Page.releasesHeldSince = Now();
    Page.releasesHeld |= bit;
    return;
  }
  platform::DriverSetButton(Page.mouse, button, down);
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
  if (Page.textShown) return EM_FALSE;
  MovePointer(event->clientX, event->clientY);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) SetButton(DriverButton(event->button), true);
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) SetButton(DriverButton(event->button), false);
  InputArrived();
  // A press on the picture is the program's: no text selection, no middle-button scrolling.
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

// A tap is a left click where it lands: the first finger down moves the pointer there and
// holds the button until it lifts. The page then neither scrolls, zooms nor makes up mouse
// events of its own.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void*) {
  if (Page.textShown) return EM_FALSE;
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    if (!touch.isChanged) continue;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART && TouchInProgress < 0) {
      TouchInProgress = touch.identifier;
      MovePointer(touch.clientX, touch.clientY);
      SetButton(0, true);
    } else if (touch.identifier == TouchInProgress) {
      MovePointer(touch.clientX, touch.clientY);
      if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        SetButton(0, false);
        TouchInProgress = -1;
      }
    }
  }
  InputArrived();
  return EM_TRUE;
}

// Buttons held when the page loses the focus would never see their release.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  for (int button = 0; button < 3; ++button) {
    if ((Page.mouse.buttons & (1u << button)) != 0) SetButton(button, false);
  }
  TouchInProgress = -1;
  InputArrived();
  return EM_FALSE;
}

// ---- Leaving ----------------------------------------------------------------------------------

const char* OnBeforeUnload(int, const void*, void*) {
  // Browsers show their own words; the text only has to be there for them to ask.
  return Page.status.unsavedAnswers != 0 ? "The application has not been saved." : nullptr;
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

void LetHeldReleasesGo() {
  if (Page.releasesHeld == 0) return;
  const bool late = Now() - Page.releasesHeldSince > kLongestHeldRelease;
  for (int button = 0; button < 3; ++button) {
    const auto bit = static_cast<uint16_t>(1u << button);
    if ((Page.releasesHeld & bit) != 0 && (late || (Page.pressesUnseen & bit) == 0)) {
      Page.releasesHeld &= static_cast<uint16_t>(~bit);
      platform::DriverSetButton(Page.mouse, button, false);
    }
  }
}

void InputArrived() {
  Page.status.waiting = 0;
  WakeFromSleep();
}

}  // namespace web

// The page's own keys and the system's on-screen keyboard, called from the page's scripts with
// their text in PageScriptText().
extern "C" {

EMSCRIPTEN_KEEPALIVE void web_press_named_key() {
  if (web::Page.textShown) return;
  web::TypeKey(web::TranslateKeyDown(web::PageScriptText(), {false, false, false}));
  web::InputArrived();
}

EMSCRIPTEN_KEEPALIVE void web_type_text() {
  if (web::Page.textShown) return;
  web::TypeText(web::PageScriptText());
  web::InputArrived();
}

}  // extern "C"
