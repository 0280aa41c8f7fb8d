// Handlers whose features come later: each does nothing until its own file defines it
// (and its line here goes).

#include "connection/ServerCommands.h"

// ---- File transfer ----
void ServerCommands::Handle_File_Offer(const QString&, const QString&) {}
void ServerCommands::On_DENYFILE(int16_t, const QString&) {}
void ServerCommands::On_ACCEPTFILE(int16_t, const QString&) {}

// ---- Messaging windows ----

// ---- Buddies and pages ----
void ServerCommands::On_PAGE(int16_t, const QString&) {}
void ServerCommands::On_RESPONSE(int16_t, const QString&) {}
void ServerCommands::On_SIGNON(int16_t, const QString&) {}
void ServerCommands::On_SIGNOFF(int16_t, const QString&) {}
void ServerCommands::On_BUDDYLIST(int16_t, const QString&) {}

// ---- Alerts ----

// ---- Operator mode and private chat ----
