#include "window/ChatRenderer.h"

#include "window/frmClient.h"

// The bodies below are placeholders: they keep the interface in place and do nothing.

ChatRenderer::ChatRenderer(frmClient& client) : client_(client) {}

ChatRenderer::~ChatRenderer() = default;

void ChatRenderer::Display_Chat_Message(const QString&, const QString&, int) {}

void ChatRenderer::Add_To_History(const QString&) {}
