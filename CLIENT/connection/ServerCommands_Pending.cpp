// Handlers whose features come later: each does nothing until its own file defines it
// (and its line here goes).

#include "connection/ServerCommands.h"

// ---- File transfer ----

// ---- Messaging windows ----

// ---- Buddies and pages ----

// ---- Alerts ----

// ---- Operator mode and private chat ----
