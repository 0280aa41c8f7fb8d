#pragma once
// Free local ports for tests (every test binds its own, so ctest -j works). Ports
// come from 20000..31999: below the ephemeral range, and within what the client's
// 16-bit port settings and its "never past 32000" rule allow.

#include <cstdint>

// A UDP port free on every IPv4 address, with the next run-1 ports free too (the
// client moves up to nine ports on "port in use").
uint16_t freeUdpPort(int run = 1);
uint16_t freeTcpPort();

// Gives back the claims that keep the ports handed out from other test processes; the test
// main calls it as each test ends, when what the test bound is closed again.
void releasePortClaims();
