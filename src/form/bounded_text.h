// A text of at most N characters: a length byte and the characters, one code page 437 byte
// each, as the form's records hold them. Storing a longer text keeps its first N characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace form {

template <std::size_t N>
struct BoundedText {
  static_assert(N <= 255, "the length is one byte");
  uint8_t length;
  char chars[N];

  std::string_view View() const { return {chars, length}; }
  // The same text; what lies past the length does not count.
  friend bool operator==(const BoundedText& a, const BoundedText& b) {
    return a.View() == b.View();
  }
  void Store(std::string_view text) {
    length = static_cast<uint8_t>(text.size() < N ? text.size() : N);
    for (std::size_t i = 0; i < length; ++i) chars[i] = text[i];
  }
};

// Builds a constant bounded text from a literal, cut to the capacity like any store.
template <std::size_t N>
constexpr BoundedText<N> MakeText(std::string_view text) {
  BoundedText<N> result{};
  result.length = static_cast<uint8_t>(text.size() < N ? text.size() : N);
  for (std::size_t i = 0; i < result.length; ++i) result.chars[i] = text[i];
  return result;
}

}  // namespace form
