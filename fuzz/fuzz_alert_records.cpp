// Fuzz target for the alert records: the "ALERTLIST" runs and their lines on both screens,
// the "SHOWALERT" record and the editor's checks, from any bytes taken one a character.

#include "dialogs/AlertRecords.h"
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
    using namespace AlertRecords;
    const QString text = Ansi::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    const QStringList pieces = listPieces(text);
    check(pieces.size() == (text.size() + ListRecordWidth - 1) / ListRecordWidth);
    for (const QString& screen : {QStringLiteral("VGA"), QStringLiteral("8514")}) {
        const Pads pads = padsFor(screen);
        for (const QString& piece : pieces) {
            const QString line = listLine(listRecord(piece), pads);
            check(line.size() == numberPosition(pads) + 2);
            check(lineNumber(line, pads).size() <= 3);
            check(linePoster(line, pads).size() == PosterShown);
        }
    }

    const Detail d = detailRecord(text);
    check(d.title.size() <= TitleWidth);
    (void)leadingNumber(d.number);

    if (const auto t = checkedTime(text.left(4))) check(t->size() == 5);
    (void)checkedDate(text.left(10), QLocale::c());
    return 0;
}
