// Real directories for tests that touch the file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A fresh directory under $TMPDIR (or /tmp), removed with all it holds when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  // The names in the directory, hidden ones too, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

// The current directory for as long as it lives; the previous one comes back after it.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string previous_;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view content);

}  // namespace test_support
