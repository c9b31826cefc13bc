// A short MIDI message with its frame offset inside the block.
#pragma once

struct IMidiMsg
{
  int mOffset = 0;
  unsigned char mStatus = 0;
  unsigned char mData1 = 0;
  unsigned char mData2 = 0;
};
