#pragma once
// Verse's version: product 1.99 marks a plug-in; the build number shows in the help text.

#include <cstdint>

namespace VerseVersion {
constexpr std::uint16_t Major = 1;
constexpr std::uint16_t Minor = 99;
constexpr std::uint16_t Build = 35;
} // namespace VerseVersion
