// The ApplicationFile: the form's answers as a plain text file named after the chosen role,
// the program's one product.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace output {

// The role's file word (form/roles.h), such as "DISTRO" for DISTRO SITE, whose name holds a
// space; empty for a number that is not a role.
std::string_view RoleWord(int16_t role);
// The role word followed by ".app", such as "CODER.app"; no directory, so it lands in the
// current one.
std::string ApplicationFileName(int16_t role);

// The whole content of the file for the role and the form's records: code page 437 bytes,
// CR LF after every line.
std::string ApplicationFileText(int16_t role);

// Writes the file for the role, replacing any file of that name, and tells
// whether it was written completely. On failure one line naming the file and the reason goes
// to standard error; the screen is left to the caller.
bool WriteApplicationFile(int16_t role);

}  // namespace output
