// The standard descriptors of a program started by a launcher that closed some of them.
#pragma once

namespace posix {

// A launcher may start a program with standard input, output or error closed. The next file
// opened would then take that number, and whatever the program writes to standard output or
// error (the banner, a message) would land in it: in a recording, a screenshot, an application.
// Each closed one is opened on /dev/null: for writing, so that what goes there goes nowhere,
// or with writesFail for reading only, so that a write there still fails (EBADF) as it did on
// the closed descriptor, for a program whose output is its product. Called in main before any
// file is opened; false when one stays closed because /dev/null cannot be opened, and the
// program must then open no file at all.
bool OccupyClosedStandardDescriptors(bool writesFail);

}  // namespace posix
