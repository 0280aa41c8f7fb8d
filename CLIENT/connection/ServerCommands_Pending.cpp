// Handlers whose features come later: each does nothing until its own file defines it
// (and its line here goes).

#include "connection/ServerCommands.h"

// ---- File transfer ----

// ---- Messaging windows ----
void ServerCommands::showStickyMessageWindow() {}
void ServerCommands::On_USERLIST(int16_t, const QString&) {}
void ServerCommands::On_CHANNELLIST(int16_t, const QString&) {}
void ServerCommands::On_R_USERLIST(int16_t, const QString&) {}

// ---- Buddies and pages ----
void ServerCommands::On_PAGE(int16_t, const QString&) {}
void ServerCommands::On_RESPONSE(int16_t, const QString&) {}
void ServerCommands::On_SIGNON(int16_t, const QString&) {}
void ServerCommands::On_SIGNOFF(int16_t, const QString&) {}
void ServerCommands::On_BUDDYLIST(int16_t, const QString&) {}

// ---- Alerts ----
void ServerCommands::On_ALERT(int16_t, const QString&) {}
void ServerCommands::On_ALERTOFF(int16_t, const QString&) {}
void ServerCommands::On_ALERTLIST(int16_t, const QString&) {}
void ServerCommands::On_SHOWALERT(int16_t, const QString&) {}
void ServerCommands::On_EDITALERT(int16_t, const QString&) {}

// ---- Operator mode and private chat ----
void ServerCommands::On_OPERATOR(int16_t, const QString&) {}
void ServerCommands::On_ADMIN(int16_t, const QString&) {}
void ServerCommands::On_OPERPANEL(int16_t, const QString&) {}
void ServerCommands::On_SHOWMOTD(int16_t, const QString&) {}
void ServerCommands::On_REQPRIVATE(int16_t, const QString&) {}
void ServerCommands::On_BEGPRIVATE(int16_t, const QString&) {}
void ServerCommands::On_OUTPRIVATE(int16_t, const QString&) {}
void ServerCommands::On_PRIVATE(int16_t, const QString&) {}
