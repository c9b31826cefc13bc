// Where hosts look for a plug-in's picture in its bundle: the folder
// Contents/Resources/Snapshots, one file per scale factor, named after the
// class ID (32 upper-case hex digits): <CID>_snapshot.png at scale 1 and
// <CID>_snapshot_<scale>x.png (e.g. _snapshot_2.0x.png) at other scales.
#pragma once

#include <string>

// The folder relative to the bundle's Contents/Resources.
constexpr const char* kSnapshotFolder = "Snapshots";

std::string SnapshotFileName(const std::string& classIdHex, double scale);

// The scale of a file named by SnapshotFileName for classIdHex; false for
// any other name.
bool SnapshotScale(const std::string& fileName, const std::string& classIdHex, double* scale);
