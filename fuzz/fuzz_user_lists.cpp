// Fuzz target for the name-cell layouts: the user cells of "REFRESH" (first byte 0), the cells of
// "USERLIST" and "CHANNELLIST" (1), the all-users report of "R_USERLIST" (2) and the channel
// broadcast record built from cells (3). The rest is taken one byte a character.

#include "connection/DatagramFrame.h"
#include "connection/ListRecords.h"
#include "dialogs/MessagingLayouts.h"
#include "platform/Ansi.h"
#include "FuzzInput.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kCell = DatagramFrame::NameWidth;

void check(bool ok)
{
    if (!ok) std::abort();
}

QString text(const std::string& bytes)
{
    return Ansi::decode(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

void refreshCells(FuzzInput& in)
{
    const auto length = in.ConsumeIntegral<int16_t>();
    const QString data = text(in.ConsumeRemainingBytesAsString());
    const QStringList cells = ListRecords::userCells(length, data);
    // One cell per started 16 characters of the length field, whatever the data holds; each
    // cell is the 16 characters from its start, as far as the data goes.
    check(cells.size() == (length <= 0 ? 0 : (length + kCell - 1) / kCell));
    QString joined;
    for (const QString& c : cells) {
        check(c.size() <= kCell);
        joined += c;
    }
    check(joined == data.left(cells.size() * kCell));
}

void listCells(FuzzInput& in)
{
    const QString data = text(in.ConsumeRemainingBytesAsString());
    const QStringList rows = MessagingLayouts::nameCells(data);
    check(rows.size() == (data.size() + kCell - 1) / kCell);
    for (qsizetype i = 0; i < rows.size(); ++i)
        check(i + 1 < rows.size() ? rows[i].size() == kCell : !rows[i].isEmpty() && rows[i].size() <= kCell);
    check(rows.join(QString()) == data);
}

void userReport(FuzzInput& in)
{
    const QString data = text(in.ConsumeRemainingBytesAsString());
    const MessagingLayouts::UserReport report = MessagingLayouts::serverUserReport(data);
    // Five "^"-ended fields after the two-character head make one user.
    check(report.users == data.mid(2).count(QLatin1Char('^')) / 5);
    constexpr int kLine = 77;
    check(report.lines.size() == qsizetype(report.users) * (kLine + 2));
    for (int u = 0; u < report.users; ++u)
        check(report.lines.mid(qsizetype(u) * (kLine + 2) + kLine, 2) == QStringLiteral("\r\n"));
}

void broadChannel(FuzzInput& in)
{
    QStringList channels;
    const int count = in.ConsumeIntegralInRange<int>(0, 40);
    for (int i = 0; i < count; ++i)
        channels << text(in.ConsumeRandomLengthString(24));
    const QString message = text(in.ConsumeRemainingBytesAsString());
    const QString record = MessagingLayouts::broadChannelRecord(channels, message);

    const qsizetype block = channels.size() * kCell;
    check(record.size() == 4 + block + message.size());
    bool ok = false;
    check(record.left(4).toInt(&ok) == block % 10000 && ok);
    // The block reads back as the channels' own cells, and the text follows whole.
    const QStringList cells = MessagingLayouts::nameCells(record.mid(4, block));
    check(cells.size() == channels.size());
    for (qsizetype i = 0; i < cells.size(); ++i)
        check(cells[i] == DatagramFrame::nameCell(channels[i]));
    check(record.mid(4 + block) == message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    switch (in.ConsumeIntegral<uint8_t>() % 4) {
    case 0: refreshCells(in); break;
    case 1: listCells(in); break;
    case 2: userReport(in); break;
    default: broadChannel(in); break;
    }
    return 0;
}
