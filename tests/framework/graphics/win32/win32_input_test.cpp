// The decoding of Win32 mouse and key messages into the portable event
// mapping; no window needed.
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/graphics/win32/Win32Input.h"

using namespace EventMapping;

TEST(Win32Input, ModifiersAndTheMotionRowFromKeyFlags)
{
  struct Case
  {
    WPARAM flags;
    bool alt, windowsKey;
    ModifierKeys expected;
  } cases[] = {
      {0, false, false, {false, false, false, false}},
      {MK_SHIFT, false, false, {true, false, false, false}},
      {MK_CONTROL | MK_LBUTTON, false, false, {false, true, false, false}},
      {MK_SHIFT | MK_CONTROL, true, true, {true, true, true, true}},
      {MK_RBUTTON, false, true, {false, false, false, true}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.flags);
    const ModifierKeys k = Win32Input::ModifiersFromKeyFlags(c.flags, c.alt, c.windowsKey);
    EXPECT_EQ(k.shift, c.expected.shift);
    EXPECT_EQ(k.control, c.expected.control);
    EXPECT_EQ(k.alt, c.expected.alt);
    EXPECT_EQ(k.command, c.expected.command);
  }

  EXPECT_EQ(Win32Input::MotionKindFromKeyFlags(0), EMouseKind::kLeftFamily);
  EXPECT_EQ(Win32Input::MotionKindFromKeyFlags(MK_LBUTTON), EMouseKind::kLeftFamily);
  EXPECT_EQ(Win32Input::MotionKindFromKeyFlags(MK_RBUTTON | MK_SHIFT), EMouseKind::kRightButton);
  EXPECT_EQ(Win32Input::MotionKindFromKeyFlags(MK_LBUTTON | MK_RBUTTON), EMouseKind::kLeftFamily);
  EXPECT_FALSE(Win32Input::IsDrag(MK_SHIFT | MK_CONTROL | MK_MBUTTON));
  EXPECT_TRUE(Win32Input::IsDrag(MK_RBUTTON));
}

TEST(Win32Input, KeyCodesFromVirtualKeyAndCharacter)
{
  struct Case
  {
    WPARAM vk;
    wchar_t character;
    int code;
  } cases[] = {
      {VK_SPACE, L' ', 0},
      {VK_UP, 0, 1},  // named keys need no character
      {VK_DOWN, 0, 2},
      {VK_LEFT, 0, 3},
      {VK_RIGHT, 0, 4},
      {'0', L'0', 5},
      {'7', L'7', 12},
      {'Q', L'Q', 31},  // the layout's character for a letter key is upper case
      {'Q', L'q', 31},
      {'A', L'A', 15},
      {'Z', L'z', 40},
      {VK_OEM_1, L';', kKeyNotMapped},
      {VK_OEM_7, 0x00E4, kKeyNotMapped},  // a letter outside ASCII (ä)
      {VK_OEM_5, 0x20AC, kKeyNotMapped},  // three UTF-8 bytes (€)
      {VK_F1, 0, kKeyDropped},            // no character: neither handled nor passed on
      {VK_SHIFT, 0, kKeyDropped},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Win32Input::KeyCodeFromVirtualKey(c.vk, c.character), c.code)
        << "vk " << c.vk << " character " << int(c.character);

  // The keyboard layout's own character for a digit and a letter key.
  EXPECT_EQ(Win32Input::KeyCodeFromKeyDown('7'), 12);
  EXPECT_EQ(Win32Input::KeyCodeFromKeyDown(VK_RIGHT), 4);
}
