/*
 * Takes a run of fruitless polls as the sign that the program is waiting, and keeps the last mouse
 * state read so that a later read can be judged new or not.
 */
#include "platform/session/input_requests.h"

namespace platform {

void ResetInputRequests(InputRequests& requests) {
  requests = {};
}

bool RequestIsWait(InputRequests& requests, bool somethingNew) {
  if (somethingNew) {
    requests.nothingNew = 0;
    return false;
  }
  // The first empty request gives false, the second true; zeroing the count makes the next wait
  // take two more.
  if (++requests.nothingNew < 2) return false;
  requests.nothingNew = 0;
  return true;
}

bool MouseReadBringsNew(const InputRequests& requests, const MouseDriver& driver) {
  if (!driver.installed) return false;
  if (!requests.mouseReadBefore) return true;
  uint16_t buttons = 0, x = 0, y = 0;
  DriverGetState(driver, buttons, x, y);
  return buttons != requests.lastButtons || x != requests.lastX || y != requests.lastY;
}

void RecordMouseRead(InputRequests& requests, const MouseDriver& driver) {
  if (!driver.installed) return;
  DriverGetState(driver, requests.lastButtons, requests.lastX, requests.lastY);
  requests.mouseReadBefore = true;
}

}  // namespace platform
