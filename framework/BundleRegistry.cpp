/*
 * Keeps a list of identifier and folder pairs that the three public functions share, each holding
 * the registry's mutex while it touches the list. Registering overwrites an existing entry before
 * it would append, so an identifier occurs at most once and the other two functions can stop at
 * the first match. Lookups copy the folder out under the lock, so no caller keeps a pointer into
 * the list.
 */
#include "framework/BundleRegistry.h"

#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Registry
{
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> bundles;  // identifier, folder
};

// Built on first use so that a module entry running during static
// initialisation still finds it.
Registry& TheRegistry()
{
  static Registry registry;
  return registry;
}

bool IsSet(const char* text)
{
  return text && *text;
}

}  // namespace

bool RegisterBundle(const char* identifier, const char* bundleFolder)
{
  if (!IsSet(identifier) || !IsSet(bundleFolder)) return false;
  Registry& reg = TheRegistry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  try
  {
    for (auto& entry : reg.bundles)
      if (entry.first == identifier)
      {
        entry.second = bundleFolder;
        return true;
      }
    reg.bundles.emplace_back(identifier, bundleFolder);
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  return true;
}

void UnregisterBundle(const char* identifier)
{
  if (!IsSet(identifier)) return;
  Registry& reg = TheRegistry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  for (auto it = reg.bundles.begin(); it != reg.bundles.end(); ++it)
    if (it->first == identifier)
    {
      reg.bundles.erase(it);
      return;
    }
}

bool FindBundleFolder(const char* identifier, StringBuf* folder)
{
  if (!IsSet(identifier) || !folder) return false;
  Registry& reg = TheRegistry();
  std::lock_guard<std::mutex> lock(reg.mutex);
  // A match returns the result of the copy, so false can also mean that the folder was found but
  // could not be stored.
  for (const auto& entry : reg.bundles)
    if (entry.first == identifier) return folder->Set(entry.second.c_str());
  return false;
}
