// The parts of the window machine that need no display: which BIOS keys the desktop's keys
// become, where the picture goes in a window of any shape, how it is enlarged, the 70 Hz clock,
// and where a save goes when the start directory refuses it.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/clock.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sharp_scaler.h"
#include "support/file_text.h"
#include "support/scratch_directory.h"

namespace {

using sdl::BiosKeystroke;

struct KeyCase {
  const char* name;
  SDL_Keycode key;
  SDL_Scancode scancode;
  uint16_t modifiers;
  BiosKeystroke::Kind kind;
  uint8_t value;
};

TEST(WindowKeys, KeysThatTypeNoCharacterBecomeTheBiosKeys) {
  constexpr auto C = BiosKeystroke::kCharacter;
  constexpr auto E = BiosKeystroke::kExtended;
  constexpr auto N = BiosKeystroke::kNone;
  const KeyCase cases[] = {
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, C, 13},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, C, 13},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, C, 27},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, C, 8},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, C, 9},
      {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, C, 1},
      {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, C, 26},
      // The layout's letter where it has one (AZERTY's A sits at Q's place), else the letter at
      // the key's place (a Cyrillic layout's U+0444 sits at A's).
      {"Ctrl+A on AZERTY", SDLK_a, SDL_SCANCODE_Q, KMOD_LCTRL, C, 1},
      {"Ctrl on a Cyrillic letter", 0x444, SDL_SCANCODE_A, KMOD_LCTRL, C, 1},
      {"Ctrl on a Cyrillic letter off the letters' keys", 0x445, SDL_SCANCODE_LEFTBRACKET,
       KMOD_LCTRL, N, 0},
      {"AltGr+Q types through text", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, N, 0},
      {"plain letter types through text", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, N, 0},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, E, 72},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, E, 80},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, E, 75},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, E, 77},
      {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, E, 73},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, E, 81},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, E, 71},
      {"End", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, E, 79},
      {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, E, 82},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, E, 83},
      {"keypad 8 without Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, E, 72},
      {"keypad 2 without Num Lock", SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, E, 80},
      {"keypad 4 without Num Lock", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NONE, E, 75},
      {"keypad 6 without Num Lock", SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NONE, E, 77},
      {"keypad 9 without Num Lock", SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NONE, E, 73},
      {"keypad 3 without Num Lock", SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NONE, E, 81},
      {"keypad 7 without Num Lock", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE, E, 71},
      {"keypad 1 without Num Lock", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NONE, E, 79},
      {"keypad 0 without Num Lock", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, E, 82},
      {"keypad . without Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, E, 83},
      {"keypad 8 with Num Lock types a digit", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, N, 0},
      {"keypad 5 without Num Lock", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE, N, 0},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, N, 0},
  };
  for (const KeyCase& c : cases) {
    const BiosKeystroke got = sdl::TranslateKeyDown(c.key, c.scancode, c.modifiers);
    EXPECT_EQ(got.kind, c.kind) << c.name;
    if (c.kind != BiosKeystroke::kNone) {
      EXPECT_EQ(got.value, c.value) << c.name;
    }
  }
}

TEST(WindowKeys, AltEnterSwitchesFullscreenInsteadOfTypingEnter) {
  EXPECT_TRUE(sdl::IsFullscreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(sdl::IsFullscreenToggle(SDLK_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(sdl::IsFullscreenToggle(SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(sdl::IsFullscreenToggle(SDLK_a, KMOD_LALT));
}

TEST(WindowKeys, CtrlVAndShiftInsertPaste) {
  constexpr SDL_Scancode kV = SDL_SCANCODE_V;
  EXPECT_TRUE(sdl::IsPasteKey(SDLK_v, kV, KMOD_LCTRL));
  EXPECT_TRUE(sdl::IsPasteKey(SDLK_v, kV, KMOD_RCTRL | KMOD_NUM));
  EXPECT_TRUE(sdl::IsPasteKey(SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LSHIFT));
  EXPECT_FALSE(sdl::IsPasteKey(SDLK_v, kV, KMOD_NONE));
  EXPECT_FALSE(sdl::IsPasteKey(SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE));  // Ins
  EXPECT_FALSE(sdl::IsPasteKey(SDLK_v, kV, KMOD_LCTRL | KMOD_RALT));           // AltGr types
  EXPECT_FALSE(sdl::IsPasteKey(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL));
  // Dvorak's V is where a US keyboard has its full stop; a Cyrillic layout's U+043C sits at V.
  EXPECT_TRUE(sdl::IsPasteKey(SDLK_v, SDL_SCANCODE_PERIOD, KMOD_LCTRL));
  EXPECT_TRUE(sdl::IsPasteKey(0x43C, kV, KMOD_LCTRL));
  EXPECT_FALSE(sdl::IsPasteKey(SDLK_k, kV, KMOD_LCTRL));
}

TEST(WindowLetterbox, PictureKeepsFourToThreeBetweenBlackBars) {
  struct Case {
    int width, height;
    sdl::PictureRect expected;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},      // the window as it opens
      {1000, 600, {100, 0, 800, 600}},   // wide: bars left and right
      {1280, 1024, {0, 32, 1280, 960}},  // tall: bars above and below
      {1920, 1080, {240, 0, 1440, 1080}},
      {321, 240, {0, 0, 320, 240}},  // one column over: no bar wider than rounding
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const sdl::PictureRect got = sdl::FitPicture(c.width, c.height);
    EXPECT_EQ(got.x, c.expected.x) << c.width << "x" << c.height;
    EXPECT_EQ(got.y, c.expected.y) << c.width << "x" << c.height;
    EXPECT_EQ(got.width, c.expected.width) << c.width << "x" << c.height;
    EXPECT_EQ(got.height, c.expected.height) << c.width << "x" << c.height;
  }
}

TEST(WindowLetterbox, PointerPositionsMapToScreenPixelsAndBack) {
  const sdl::PictureRect picture = sdl::FitPicture(1000, 600);  // 800x600 at x 100
  int column = -1, row = -1;
  EXPECT_TRUE(sdl::PixelAt(picture, 100.0, 0.0, column, row));
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  EXPECT_TRUE(sdl::PixelAt(picture, 899.9, 599.9, column, row));
  EXPECT_EQ(column, 319);
  EXPECT_EQ(row, 199);
  // Rows are 3 output pixels tall here and columns 2.5 wide.
  EXPECT_TRUE(sdl::PixelAt(picture, 100 + 2.5 * 17 + 1, 3.0 * 40 + 2.9, column, row));
  EXPECT_EQ(column, 17);
  EXPECT_EQ(row, 40);
  // On the bars the pointer is held to the picture's nearest edge.
  EXPECT_FALSE(sdl::PixelAt(picture, 20.0, 300.0, column, row));
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 100);
  EXPECT_FALSE(sdl::PixelAt(picture, 990.0, 700.0, column, row));
  EXPECT_EQ(column, 319);
  EXPECT_EQ(row, 199);

  // The middle of every pixel maps back to that pixel, in the window as it opens and in an
  // odd size whose pixels are not a whole number of output pixels.
  for (const auto& size : {std::pair{960, 720}, std::pair{1013, 677}}) {
    const sdl::PictureRect fitted = sdl::FitPicture(size.first, size.second);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        double cx = 0, cy = 0;
        sdl::PixelCentre(fitted, x, y, cx, cy);
        ASSERT_TRUE(sdl::PixelAt(fitted, cx, cy, column, row));
        ASSERT_EQ(column, x);
        ASSERT_EQ(row, y);
      }
    }
  }
}

TEST(WindowPresenter, IndicesGoThroughTheColourTableRowByRow) {
  static uint8_t indices[320 * 200];
  for (int i = 0; i < 320 * 200; ++i) indices[i] = static_cast<uint8_t>(i * 7);
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | static_cast<uint32_t>(i) * 0x010101u;
  // A pitch wider than a row, as a texture's may be; the padding stays untouched.
  constexpr int kPitchPixels = 330;
  static uint32_t pixels[kPitchPixels * 200];
  for (uint32_t& p : pixels) p = 0x12345678u;
  sdl::ConvertIndices(indices, colours, pixels, kPitchPixels * 4);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(pixels[y * kPitchPixels + x], colours[indices[y * 320 + x]]);
    }
    for (int x = 320; x < kPitchPixels; ++x) ASSERT_EQ(pixels[y * kPitchPixels + x], 0x12345678u);
  }
}

// Along one axis, how much of each Screen pixel the output pixels show, in output pixels.
std::vector<double> Coverage(const std::vector<sdl::ScaleTap>& taps, int screen) {
  std::vector<double> coverage(static_cast<std::size_t>(screen), 0.0);
  for (const sdl::ScaleTap& tap : taps) {
    coverage[tap.first] += (256 - tap.weight) / 256.0;
    if (tap.weight != 0) coverage[tap.first + 1u] += tap.weight / 256.0;
  }
  return coverage;
}

TEST(WindowSharpScaling, EveryScreenPixelAsLargeAsTheOthersWithEdgesSoftOverOnePixelAtMost) {
  struct Case {
    int output, screen;
  } cases[] = {
      {1024, 320}, {768, 200},  // 1024x768: 3.2 x 3.84 output pixels a Screen pixel
      {960, 320},  {720, 200},  // the window as it opens
      {1013, 320}, {677, 200}, {2880, 320}, {2160, 200}, {640, 320}, {480, 200}, {320, 320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.output) + " for " + std::to_string(c.screen));
    const std::vector<sdl::ScaleTap> taps = sdl::AxisTaps(c.output, c.screen);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(c.output));
    const double size = static_cast<double>(c.output) / c.screen;
    const std::vector<double> coverage = Coverage(taps, c.screen);
    const auto [smallest, largest] = std::minmax_element(coverage.begin(), coverage.end());
    // Nearest neighbour would give some 3 and some 4 at 3.2.
    EXPECT_LE(*largest - *smallest, 0.5);
    EXPECT_NEAR(*smallest, size, 0.25);
    EXPECT_NEAR(*largest, size, 0.25);
    std::vector<int> softPixels(static_cast<std::size_t>(c.screen), 0);  // by the edge after
    for (std::size_t i = 0; i < taps.size(); ++i) {
      if (i > 0) {
        ASSERT_GE(taps[i].first, taps[i - 1].first) << i;
      }
      if (taps[i].weight != 0) ++softPixels[taps[i].first];
    }
    EXPECT_LE(*std::max_element(softPixels.begin(), softPixels.end()), 1);
    // Where a Screen pixel is two output pixels or more, its middle shows it alone.
    for (int j = 0; j < c.screen && size >= 2; ++j) {
      const auto middle = static_cast<std::size_t>((j + 0.5) * size);
      ASSERT_EQ(taps[middle].first, j);
      ASSERT_EQ(taps[middle].weight, 0);
    }
    // A whole factor is nearest neighbour exactly.
    if (c.output % c.screen == 0) {
      for (std::size_t i = 0; i < taps.size(); ++i) {
        ASSERT_EQ(taps[i].weight, 0);
        ASSERT_EQ(taps[i].first, static_cast<int>(i) * c.screen / c.output);
      }
    }
  }
}

TEST(WindowSharpScaling, ColoursAreKeptWhereAPixelIsAloneAndBlendedByteByByteAtEdges) {
  // A checkerboard of two colours whose bytes all differ.
  static uint8_t indices[320 * 200];
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) indices[y * 320 + x] = static_cast<uint8_t>((x + y) % 2);
  }
  uint32_t colours[256] = {0x10F02080u, 0xF00FC001u};
  constexpr int kWidth = 1024, kHeight = 768, kPitchPixels = 1030;
  std::vector<uint32_t> pixels(static_cast<std::size_t>(kPitchPixels) * kHeight, 0x12345678u);
  sdl::SharpScaler scaler{};
  sdl::SizeSharpScaler(scaler, kWidth, kHeight);
  sdl::ScaleSharp(scaler, indices, colours, pixels.data(), kPitchPixels * 4);
  const auto at = [&](int x, int y) {
    return pixels[static_cast<std::size_t>(y) * kPitchPixels + x];
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(at(static_cast<int>((x + 0.5) * 3.2), static_cast<int>((y + 0.5) * 3.84)),
                colours[(x + y) % 2]);
    }
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t pixel = at(x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t byte = (pixel >> shift) & 255, a = (colours[0] >> shift) & 255,
                       b = (colours[1] >> shift) & 255;
        ASSERT_GE(byte, std::min(a, b)) << x << "," << y;
        ASSERT_LE(byte, std::max(a, b)) << x << "," << y;
      }
    }
    for (int x = kWidth; x < kPitchPixels; ++x) ASSERT_EQ(at(x, y), 0x12345678u);
  }
}

TEST(WindowSharpScaling, APictureScaledABandAtATimeIsThePictureScaledWhole) {
  static uint8_t indices[320 * 200];
  for (int i = 0; i < 320 * 200; ++i) indices[i] = static_cast<uint8_t>((i * 7 + i / 320) % 256);
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = 0x01030507u * static_cast<uint32_t>(i);
  constexpr int kWidth = 1280, kHeight = 960;
  std::vector<uint32_t> whole(static_cast<std::size_t>(kWidth) * kHeight);
  sdl::SharpScaler scaler{};
  sdl::SizeSharpScaler(scaler, kWidth, kHeight);
  sdl::ScaleSharp(scaler, indices, colours, whole.data(), kWidth * 4);
  // Bands of an odd height, the last one short, into a band's buffer as the window's texture is.
  for (const int bandRows : {1, 64, 77}) {
    std::vector<uint32_t> band(static_cast<std::size_t>(kWidth) * bandRows);
    for (int top = 0; top < kHeight; top += bandRows) {
      const int rows = std::min(bandRows, kHeight - top);
      sdl::ScaleSharpRows(scaler, indices, colours, top, rows, band.data(), kWidth * 4);
      ASSERT_TRUE(std::equal(band.begin(),
                             band.begin() + static_cast<std::ptrdiff_t>(rows) * kWidth,
                             whole.begin() + static_cast<std::ptrdiff_t>(top) * kWidth))
          << "band of " << bandRows << " at row " << top;
    }
  }
}

TEST(PosixClock, ASleepNeverEndsBeforeItsDeadline) {
  for (posix::Nanoseconds ahead : {0LL, 100'000LL, 1'500'000LL, 4'000'000LL}) {
    const posix::Nanoseconds deadline = posix::MonotonicNow() + ahead;
    posix::SleepUntil(deadline);
    EXPECT_GE(posix::MonotonicNow(), deadline);
  }
}

// A directory with the sticky bit lets anyone make files in it but replace none of another
// user's: the refusal comes only when the file is to take its name, after it was written.
TEST(WindowFiles, ASaveRefusedAsTheFileTakesItsNameGoesIntoTheHomeDirectory) {
  const passwd* nobody = getpwnam("nobody");
  if (getuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
  ScratchDirectory scratch;
  const auto start = scratch.path() / "shared", home = scratch.path() / "home";
  std::filesystem::create_directories(start);
  std::filesystem::create_directories(home);
  chmod(scratch.path().c_str(), 0755);
  chmod(start.c_str(), 01777);
  ASSERT_EQ(chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  WriteWholeFile(start / "CODER.app", "another user's\r\n");

  const pid_t child = fork();
  if (child == 0) {
    const bool ready = chdir(start.c_str()) == 0 && setenv("HOME", home.c_str(), 1) == 0 &&
                       setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 &&
                       setuid(nobody->pw_uid) == 0;
    if (!ready) _exit(2);
    const platform::FileHandle file = platform::FileCreate("CODER.app");
    const bool saved = file != platform::kNoFile && platform::FileWrite(file, "mine\r\n", 6) &&
                       platform::FileClose(file);
    _exit(saved ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadWholeFile(home / "CODER.app"), "mine\r\n");
  EXPECT_EQ(ReadWholeFile(start / "CODER.app"), "another user's\r\n");
  EXPECT_EQ(DirectoryNames(start), std::vector<std::string>{"CODER.app"});
}

}  // namespace
