/*
 * Splits a text such as "Kick|K>True+Ban|B>False+" into at most maxBoxes options, each with a
 * caption, an optional key and a tick; here "Kick" gets key "K" and is ticked.
 */
#include "dialogs/OperatorOptions.h"

std::vector<OperatorOption> parseOperatorOptionList(const QString& list, int maxBoxes)
{
    std::vector<OperatorOption> options;
    qsizetype recordStart = 0;
    qsizetype scanFrom = 0;
    while (int(options.size()) < maxBoxes && scanFrom < list.size()) {
        const qsizetype bar = list.indexOf(QLatin1Char('|'), scanFrom);
        if (bar < 0) break;
        OperatorOption option;
        option.caption = list.mid(recordStart, bar - recordStart);
        recordStart = bar + 1;
        const qsizetype plus = list.indexOf(QLatin1Char('+'), recordStart);
        // Without a closing "+" the option keeps only its caption, and whatever follows the bar is
        // ignored.
        if (plus < 0) {
            options.push_back(option);
            break;
        }
        const QString piece = list.mid(recordStart, plus - recordStart);
        recordStart = plus + 1;
        const qsizetype gt = piece.indexOf(QLatin1Char('>'));
        if (gt >= 0) {
            option.hasKey = true;
            option.key = piece.left(gt);
            // Only the exact text "True" ticks the box; "true" does not.
            option.ticked = piece.mid(gt + 1) == QLatin1String("True");
        }
        options.push_back(option);
        // The character right after a "+" is never the bar of an empty caption.
        scanFrom = plus + 2;
    }
    return options;
}
