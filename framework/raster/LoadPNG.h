// Decodes a PNG file into a RasterImage (premultiplied ARGB).
#pragma once

class RasterImage;

// Returns the decoded image, or null for a missing, non-regular, damaged,
// truncated or non-PNG file, or one larger than RasterImage allows. When
// `reuse` has exactly the file's size it is decoded into and returned;
// otherwise a new image is made. `reuse` is never deleted; on failure its
// pixels may have been overwritten. Every colour type, bit depth and
// interlacing decodes (16-bit samples rounded to 8 bits); ancillary chunks
// other than transparency are skipped unread, so no length a chunk declares
// costs memory.
RasterImage* LoadPNG(const char* path, RasterImage* reuse);
