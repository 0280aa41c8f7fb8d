/*
 * Carries a plug-in's run from input file to replies. Run wraps the body; Read_Input_File hands
 * the items in file order to Process_Input_Key, which sets ClientTab and ClientPort or calls the
 * plug-in's handler. Send_Client_Message uses those two fields as they stand at that moment, so
 * TAB and PORT items have to precede a DATA item whose handler replies. Early ends travel as
 * EndOfRun up to Run, while a PluginFailure from an item becomes an error line first.
 */
#include "PluginFrame.h"

#include "InputFile.h"
#include "PageDownload.h"
#include "PluginApplication.h"
#include "PluginFailure.h"
#include "PluginText.h"
#include "ReplyDatagram.h"
#include "platform/Ansi.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString executableFolder()
{
    // Resolving the /proc link gives the real path of the executable, whatever the current
    // directory is.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.canonicalFilePath()).absolutePath();
}

QString readFailure(const QFile& file)
{
    if (!file.exists()) return FailureText::FileNotFound;
    if (file.error() == QFileDevice::OpenError && !QFileInfo(file.fileName()).isReadable())
        return FailureText::PermissionDenied;
    return FailureText::PathFileAccessError;
}

} // namespace

QUrl Site_Address(const QString& setting)
{
    QUrl url(setting.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
        url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return {};
    QString path = url.path(QUrl::FullyEncoded);
    // Trailing slashes go because the request path brings its own: a base path "/base/" and
    // "/weather/detail/12345" join with a single slash.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

// udp_ reads its port from id_, so id_ must stay declared before udp_ in the class.
PluginFrame::PluginFrame(PluginIdentity identity, const QString& programFolder)
    : id_(std::move(identity)), folder_(programFolder.isEmpty() ? executableFolder() : programFolder),
      udp_(id_.localPort)
{
}

void PluginFrame::Read_Input_File(const DataHandler& processData)
{
    QFile file(Program_File(id_.inputFileName));
    QByteArray bytes;
    bool read = file.open(QIODevice::ReadOnly);
    if (read) {
        bytes = file.readAll();
        // readAll gives back what it could read without reporting a failure, so the file's error
        // state is checked.
        read = file.error() == QFileDevice::NoError;
    }
    if (!read) {
        Send_Client_Message(Error_Line(readFailure(file)), false);
        if (id_.resetAfterReadFailure) Send_Client_Message(QStringLiteral("      "), true);
        throw EndOfRun{};
    }
    file.close();
    for (const InputItem& item : Parse_Input_File(bytes)) {
        // EndOfRun thrown by a handler is not caught here and goes straight on to Run.
        try {
            Process_Input_Key(item.key, item.value, processData);
        } catch (const PluginFailure& failure) {
            if (id_.showBox) id_.showBox(id_.title, failure.description);
            Send_Client_Message(Error_Line(failure.description), false);
            throw EndOfRun{};
        }
    }
}

void PluginFrame::Process_Input_Key(const QString& inputKey, const QString& inputValue,
                                    const DataHandler& processData)
{
    const QString key = PluginText::upper(inputKey);
    if (key == u"DATA") {
        processData(inputValue);
    } else if (key == u"TAB") {
        ClientTab = inputValue;
    } else if (key == u"PORT") {
        // A value such as 70000 throws Overflow, which Read_Input_File turns into the error line.
        ClientPort = PluginText::toInt16(PluginText::leadingNumber(inputValue));
    }
}

void PluginFrame::Send_Client_Message(const QString& replyText, bool isReset)
{
    udp_.send(ClientPort, Build_Reply_Datagram(Reply_Name(ClientTab, isReset), replyText));
}

void PluginFrame::Reset_And_End(const QString& replyText)
{
    Send_Client_Message(replyText, true);
    throw EndOfRun{};
}

QString PluginFrame::Error_Line(const QString& description) const
{
    return id_.title + QStringLiteral(" plugin encountered error ") + description;
}

QUrl PluginFrame::Page_Address(const QByteArray& pathAndQuery) const
{
    const QByteArray variable = id_.siteVariable.toLatin1();
    // A variable set to an empty string counts as not set.
    const QString setting = qEnvironmentVariableIsEmpty(variable.constData())
                                ? id_.defaultSite
                                : qEnvironmentVariable(variable.constData());
    const QUrl site = Site_Address(setting);
    if (!site.isValid()) return {};
    return QUrl::fromEncoded(site.toEncoded() + pathAndQuery, QUrl::StrictMode);
}

QString PluginFrame::Download_Page(const QByteArray& pathAndQuery)
{
    const QUrl address = Page_Address(pathAndQuery);
    // Returning here leaves the application object unmade.
    if (!address.isValid()) return {};
    PluginApplication::ensureEventLoop();
    QByteArray contentType;
    const QByteArray page = Download_Bytes(address, {}, &contentType);
    return Decode_Page(page, contentType);
}

void PluginFrame::Run(const std::function<void()>& body)
{
    try {
        body();
    } catch (const EndOfRun&) {
    }
}
