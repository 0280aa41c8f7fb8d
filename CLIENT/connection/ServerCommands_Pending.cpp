// Handlers whose features come later: each does nothing until its own file defines it
// (and its line here goes).

#include "connection/ServerCommands.h"

// ---- File transfer ----

// ---- Messaging windows ----

// ---- Buddies and pages ----

// ---- Alerts ----

// ---- Operator mode and private chat ----
void ServerCommands::On_OPERATOR(int16_t, const QString&) {}
void ServerCommands::On_ADMIN(int16_t, const QString&) {}
void ServerCommands::On_OPERPANEL(int16_t, const QString&) {}
void ServerCommands::On_SHOWMOTD(int16_t, const QString&) {}
void ServerCommands::On_REQPRIVATE(int16_t, const QString&) {}
void ServerCommands::On_BEGPRIVATE(int16_t, const QString&) {}
void ServerCommands::On_OUTPRIVATE(int16_t, const QString&) {}
void ServerCommands::On_PRIVATE(int16_t, const QString&) {}
