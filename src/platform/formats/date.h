// Calendar dates as the PC's clock gives them.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// The local date at that moment.
Date LocalDate(std::time_t when);
// A day that exists and that the PC's clock can hold: 1980-01-01 to 2099-12-31.
bool IsClockDate(const Date& date);
// A clock date written YYYY-MM-DD, as the replay tool's --date and the page's ?date= give it.
bool ParseDate(std::string_view text, Date& date);
// The date written YYYY-MM-DD, as ParseDate reads it (years 0 to 9999).
std::string DateText(const Date& date);

}  // namespace platform
