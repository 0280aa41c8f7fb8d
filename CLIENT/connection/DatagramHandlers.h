#pragma once
// Where the dispatch hands each received datagram by its type. The window's side gives the
// server link its target; a test or benchmark may put a recorder in front.

#include <QString>
#include <cstdint>

class DatagramHandlers
{
public:
    virtual ~DatagramHandlers() = default;

    virtual void serverMessage(const QString& name, int16_t length, const QString& data) = 0; // "SERVER"
    virtual void userList(int16_t length, const QString& data, int tab) = 0; // "REFRESH", "REFRESH2".."6"
    virtual void chatLine(const QString& data, const QString& kind, int tab) = 0; // "CHAT".., "WHISPER"
    virtual void stickyMessage(const QString& name, const QString& data,
                               bool onTop) = 0;                              // "STICKY1", "STICKY2"
    virtual void broadcast(const QString& data) = 0;                         // "BROAD"
    virtual void userRights(const QString& data) = 0;                        // "STATUS"
    virtual void buildVersion(const QString& name, const QString& data) = 0; // "BUILD"
    virtual void fileOffer(const QString& name, const QString& data) = 0;    // "FILESEND"
};
