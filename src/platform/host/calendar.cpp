/*
 * Gives the date fixed in Host while there is one, and otherwise reads the system clock at each
 * call.
 */
#include <ctime>

#include "platform/formats/date.h"
#include "platform/host/host.h"
#include "platform/platform.h"

namespace platform {

HostState Host;

void FixDate(const Date& date) {
  Host.dateFixed = true;
  Host.date = date;
}

void UnfixDate() {
  Host.dateFixed = false;
}

Date Today() {
  if (Host.dateFixed) return Host.date;
  return LocalDate(std::time(nullptr));
}

}  // namespace platform
