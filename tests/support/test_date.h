// The one date the tests run the program on, so that the files and banners it writes are fixed.
#pragma once

#include "platform/platform.h"

inline constexpr platform::Date kTestDate = {1996, 12, 2};
// The same date as the replay tool's --date takes it.
inline constexpr const char* kTestDateArgument = "1996-12-02";
