#pragma once
// The dispatch target of the main window: each received datagram goes straight to the owner
// of its handling, the server commands or the chat renderer.

#include "connection/DatagramHandlers.h"

class frmClient;

class MainWindowHandlers : public DatagramHandlers
{
public:
    explicit MainWindowHandlers(frmClient& client) : client_(client) {}

    void serverMessage(const QString& name, int16_t length, const QString& data) override;
    void userList(int16_t length, const QString& data, int tab) override;
    void chatLine(const QString& data, const QString& kind, int tab) override;
    void stickyMessage(const QString& name, const QString& data, bool onTop) override;
    void broadcast(const QString& data) override;
    void userRights(const QString& data) override;
    void buildVersion(const QString& name, const QString& data) override;
    void fileOffer(const QString& name, const QString& data) override;

private:
    frmClient& client_;
};
