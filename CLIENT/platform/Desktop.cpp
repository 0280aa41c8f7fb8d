/*
 * Checks an address or program path, then hands it to the current opener: the one installed
 * through setOpener, or else the real one built on Qt. Both openUrl and startProgram fetch it
 * through opener() at each call, so a replacement takes effect at once and sees just the requests
 * that passed the checks. An installed opener must outlive its use here.
 */
#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace {

class RealOpener : public DesktopOpener
{
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    bool startProgram(const QString& program, const QString& workingFolder) override
    {
        return QProcess::startDetached(program, {}, workingFolder);
    }
    bool startProgramWithId(const QString& program, const QString& workingFolder, qint64& processId) override
    {
        processId = 0;
        return QProcess::startDetached(program, {}, workingFolder, &processId);
    }
};

DesktopOpener* g_opener = nullptr;

DesktopOpener& opener()
{
    return g_opener ? *g_opener : Desktop::realOpener();
}

} // namespace

namespace Desktop {

DesktopOpener& realOpener()
{
    static RealOpener real;
    return real;
}

void setOpener(DesktopOpener* o)
{
    g_opener = o;
}

QUrl webAddress(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // Without a scheme the text would parse as a relative path with an empty host and be refused
    // below.
    if (!t.contains(QLatin1String("://")) && t.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        t.prepend(QLatin1String("http://"));
    const QUrl url(t, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    return url;
}

bool openUrl(const QString& text)
{
    const QUrl url = webAddress(text);
    if (!url.isValid()) return false;
    return opener().openUrl(url);
}

bool startProgram(const QString& programPath, qint64* processId)
{
    // Zeroed before the checks, so a refused path leaves no stale id behind.
    if (processId) *processId = 0;
    const QFileInfo fi(programPath);
    if (programPath.isEmpty() || !fi.isAbsolute()) return false;
    // With no id wanted the plain virtual is called; an opener overriding just that one still
    // serves both cases, through the base class's startProgramWithId.
    if (!processId) return opener().startProgram(fi.absoluteFilePath(), fi.absolutePath());
    return opener().startProgramWithId(fi.absoluteFilePath(), fi.absolutePath(), *processId);
}

} // namespace Desktop
