#pragma once
// Stock's version: product 1.99 marks a plug-in; the build number shows in the help text.

#include <cstdint>

namespace StockVersion {
constexpr std::uint16_t Major = 1;
constexpr std::uint16_t Minor = 99;
constexpr std::uint16_t Build = 20;
} // namespace StockVersion
