// The group's contact details, shown on the submission instructions and in the farewell
// banner. They are fixed in the program; this is the one place to change them.
#pragma once

#include <string_view>

namespace output {

// Written in capitals on the instructions screen: the pixel font has no small letters.
inline constexpr std::string_view kFirstContactHandle = "KESTRIM";
inline constexpr std::string_view kFirstContactEmail = "KESTRIM@QUOR.EXAMPLE.NET";
inline constexpr std::string_view kSecondContactHandle = "VANTABLUE";
inline constexpr std::string_view kSecondContactEmail = "VANTABLUE@QUOR.EXAMPLE.NET";
// The dial-up number of the group's world headquarters board.
inline constexpr std::string_view kBoardPhone = "(612) 555-0147";
// In the banner, in small letters.
inline constexpr std::string_view kCommentsEmail = "kestrim@quor.example.net";

}  // namespace output
