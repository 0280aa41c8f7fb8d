// Fuzz target for the channel list's row builders: the "LIST" records and the
// "REFRESH" user rows, from any bytes taken one a character.

#include "dialogs/frmChannels.h"
#include "platform/Ansi.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Ansi::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const qsizetype bars = text.count(QLatin1Char('|'));

    const QStringList channels = frmChannels::Load_Channel_List(text);
    check(channels.size() == bars / 4);

    const QStringList users = frmChannels::channelUserRows(text);
    check(users.size() == bars / 4);
    for (const QString& row : users)
        check(row.size() == 65);
    return 0;
}
