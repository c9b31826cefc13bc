/*
 * Turns a step's result into a process exit code, and lets output take its final name only once it
 * has been written in full.
 */
#include "tools/BuildStep.h"

#include <cstdio>

namespace BuildStep {

int Main(int argc, char** argv, const char* tool, const char* folderWhat,
         const std::function<bool(const std::string& folder, std::string* error)>& step)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <%s>\n", argc > 0 ? argv[0] : tool, folderWhat);
    return 2;
  }
  std::string error;
  if (step(argv[1], &error)) return 0;
  std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
  return 1;
}

bool WriteThenRename(const std::string& path, const std::function<bool(const std::string& partPath)>& write)
{
  const std::string partial = path + ".partial";
  // A failed write skips the rename, so whatever path held before stays.
  if (!write(partial) || std::rename(partial.c_str(), path.c_str()) != 0)
  {
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace BuildStep
