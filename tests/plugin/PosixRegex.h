// Searches in a tool's printed output with extended POSIX expressions (C's
// <regex.h>): std::regex's inlined code draws GCC 12's false
// uninitialised-use warnings in the sanitizer builds.
#pragma once

#include <regex.h>

#include <string>
#include <vector>

// Whether text holds a match of pattern.
inline bool Matches(const std::string& text, const char* pattern)
{
  regex_t expression;
  if (regcomp(&expression, pattern, REG_EXTENDED | REG_NOSUB) != 0) return false;
  const bool found = regexec(&expression, text.c_str(), 0, nullptr, 0) == 0;
  regfree(&expression);
  return found;
}

inline bool Matches(const std::string& text, const std::string& pattern)
{
  return Matches(text, pattern.c_str());
}

// The first group of every match of pattern in text, in order; ^ and $ match
// at each line's ends. Empty when the pattern does not compile.
inline std::vector<std::string> FirstGroups(const std::string& text, const char* pattern)
{
  std::vector<std::string> groups;
  regex_t expression;
  if (regcomp(&expression, pattern, REG_EXTENDED | REG_NEWLINE) != 0) return groups;
  regmatch_t match[2];
  for (size_t at = 0; at <= text.size();)
  {
    const int flags = at > 0 && text[at - 1] != '\n' ? REG_NOTBOL : 0;
    if (regexec(&expression, text.c_str() + at, 2, match, flags) != 0) break;
    if (match[1].rm_so >= 0)
      groups.emplace_back(text, at + size_t(match[1].rm_so), size_t(match[1].rm_eo - match[1].rm_so));
    // An empty match moves on by one character, so the search always ends.
    at += size_t(match[0].rm_eo > match[0].rm_so ? match[0].rm_eo : match[0].rm_so + 1);
  }
  regfree(&expression);
  return groups;
}
