// When the program waits for input. It never says so: it polls the keyboard and the mouse
// driver in tight loops. A machine counts its input requests (the key test, the key read and
// the mouse state read) and takes the second request in a row that gets nothing new as the
// program waiting: the headless machine then runs its script on, a window machine shows the
// frame and sleeps until an event comes.
#pragma once

#include <cstdint>

#include "platform/pc/mouse_driver.h"

namespace platform {

struct InputRequests {
  int nothingNew;  // requests in a row that got nothing new
  bool mouseReadBefore;
  uint16_t lastButtons, lastX, lastY;  // what the last mouse read returned
};

void ResetInputRequests(InputRequests& requests);

// Counts one request. True when it is the program's wait; the count then starts again, and the
// machine answers the request with whatever the wait brought.
bool RequestIsWait(InputRequests& requests, bool somethingNew);

// Whether a mouse read now would bring something: always for the first read with a driver,
// never without one, and otherwise when the buttons or the position differ from the last read.
bool MouseReadBringsNew(const InputRequests& requests, const MouseDriver& driver);
// Notes what a mouse read returned, for the next comparison.
void RecordMouseRead(InputRequests& requests, const MouseDriver& driver);

}  // namespace platform
