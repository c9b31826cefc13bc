// A system-exclusive message; the bytes belong to the sender.
#pragma once

struct ISysEx
{
  int mOffset = 0;
  int mSize = 0;
  const unsigned char* mData = nullptr;
};
