#pragma once
// Weather's version: product 1.99 marks a plug-in; the build number shows in the help text.

#include <cstdint>

namespace WeatherVersion {
constexpr std::uint16_t Major = 1;
constexpr std::uint16_t Minor = 99;
constexpr std::uint16_t Build = 15;
} // namespace WeatherVersion
