// Copies a text into a fixed-size field without overrunning it and without
// leaving half of a UTF-8 sequence at the cut.
#pragma once

// Writes at most dstSize - 1 bytes of src (a null src counts as "") and a NUL.
// When src is longer, the cut moves back to the start of the multi-byte
// sequence it would split. Returns false when src had to be cut.
bool CopyText(char* dst, int dstSize, const char* src);

// The number of leading bytes of src, at most maxBytes, that end on a
// character boundary.
int Utf8CutLength(const char* src, int maxBytes);
