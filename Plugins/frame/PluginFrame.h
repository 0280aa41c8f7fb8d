#pragma once
// What the three plug-ins share in a run: the input file and the common keys, the reply
// datagrams to the client's port on 127.0.0.1 from the program's fixed port, and the page
// download from the site of the program's setting.

#include "UdpSender.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

struct PluginIdentity
{
    QString title;         // "Verse": box title and first word of the error line
    QString inputFileName; // "verse.txt", in the program's folder
    std::uint16_t localPort = 0;
    QString siteVariable; // environment variable holding the site's base address
    QString defaultSite;  // used when the variable is not set
    bool resetAfterReadFailure = false;
    // Shown before the error line of a failed item; empty for a plug-in without a box.
    std::function<void(const QString& title, const QString& text)> showBox;
};

// The base address of a site from a setting: http or https, a host, an optional port and path;
// anything else (other schemes, a query, a user) gives an invalid address, which fetches nothing.
QUrl Site_Address(const QString& setting);

class PluginFrame
{
public:
    using DataHandler = std::function<void(const QString& inputValue)>;

    // programFolder empty: the folder of the running executable.
    explicit PluginFrame(PluginIdentity identity, const QString& programFolder = {});

    std::int16_t ClientPort = 0;
    QString ClientTab;

    // Hands each item to Process_Input_Key; a failure ends the run the program's way.
    void Read_Input_File(const DataHandler& processData);
    void Process_Input_Key(const QString& inputKey, const QString& inputValue,
                           const DataHandler& processData);

    void Send_Client_Message(const QString& replyText, bool isReset);
    // Sends the reset with the given text and ends the run.
    [[noreturn]] void Reset_And_End(const QString& replyText);
    // The error line, the program's name first: "Verse plugin encountered error Overflow".
    QString Error_Line(const QString& description) const;

    // pathAndQuery is already percent-encoded; it follows the site's base address.
    QUrl Page_Address(const QByteArray& pathAndQuery) const;
    QString Download_Page(const QByteArray& pathAndQuery);

    const QString& Program_Folder() const { return folder_; }
    QString Program_File(const QString& name) const { return folder_ + u'/' + name; }

    // Runs a plug-in's whole run; an early end is a normal end.
    static void Run(const std::function<void()>& body);

private:
    PluginIdentity id_;
    QString folder_;
    UdpSender udp_;
};
