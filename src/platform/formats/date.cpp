/*
 * Makes dates from a moment in time and converts them to and from YYYY-MM-DD text, with
 * IsClockDate as the test for what ParseDate accepts.
 */
#include "platform/formats/date.h"

namespace platform {

Date LocalDate(std::time_t when) {
  std::tm local{};
  // If the moment cannot be converted, the first day IsClockDate accepts stands in.
  if (localtime_r(&when, &local) == nullptr) return {1980, 1, 1};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool IsClockDate(const Date& date) {
  if (date.year < 1980 || date.year > 2099 || date.month < 1 || date.month > 12) return false;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  const int days = kDays[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
  return date.day >= 1 && date.day <= days;
}

// The fields are filled as they are read, so after false the date may be partly overwritten.
bool ParseDate(std::string_view text, Date& date) {
  // The length comes first, so the fixed positions below exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const auto digits = [&](std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  return digits(0, 4, date.year) && digits(5, 2, date.month) && digits(8, 2, date.day) &&
         IsClockDate(date);
}

std::string DateText(const Date& date) {
  std::string text(10, '-');
  const auto put = [&](std::size_t at, std::size_t digits, int value) {
    // Filled from the right, so month 7 becomes 07; the dashes at 4 and 7 are never touched.
    for (std::size_t i = at + digits; i-- > at;) {
      text[i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
  };
  put(0, 4, date.year);
  put(5, 2, date.month);
  put(8, 2, date.day);
  return text;
}

}  // namespace platform
