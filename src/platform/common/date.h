// Calendar dates as the PC's clock gives them.
#pragma once

#include <ctime>

#include "platform/platform.h"

namespace platform {

// The local date at that moment.
Date LocalDate(std::time_t when);
// A day that exists and that the PC's clock can hold: 1980-01-01 to 2099-12-31.
bool IsClockDate(const Date& date);

}  // namespace platform
