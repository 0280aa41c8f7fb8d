#include "window/TrayIcon.h"

#include "window/frmClient.h"

// The bodies below are placeholders: they keep the interface in place and do nothing.

TrayIcon::TrayIcon(frmClient& client) : client_(client) {}

TrayIcon::~TrayIcon() = default;

void TrayIcon::Init_Tray_Icon() {}

void TrayIcon::addIcon() {}

void TrayIcon::modifyIcon() {}

void TrayIcon::deleteIcon() {}

void TrayIcon::Handle_Tray_Mouse(int32_t) {}

void TrayIcon::tmrIconFlash_Timer() {}
