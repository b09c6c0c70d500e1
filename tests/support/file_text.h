// Whole files and streams as text, for tests that check what was written.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// The whole content of a file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

inline void WriteWholeFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Everything written to a stream such as a std::tmpfile so far.
inline std::string StreamText(std::FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) text.append(chunk, got);
  return text;
}

#ifdef QUOR_TEST_DATA
// A file of tests/data, the scripts and hand-checked files that tests, benchmarks and the fuzz
// target's seeds share.
inline std::string TestData(std::string_view name) {
  return ReadWholeFile(std::filesystem::path(QUOR_TEST_DATA) / name);
}
#endif

// The names in a directory, hidden ones too, sorted.
inline std::vector<std::string> DirectoryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The names of the files in a directory, hidden ones too, sorted, without its directories: what
// the program can have written into a home directory. The program writes files only, while
// other software run on its behalf makes directories there (dbus's autolaunch, reached through
// SDL's input methods, its .dbus).
inline std::vector<std::string> FileNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (!entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
