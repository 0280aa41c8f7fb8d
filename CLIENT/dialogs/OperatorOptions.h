#pragma once
// The server's list of on/off options for the operator panel: records of a caption, "|", a
// key, ">", a value and "+", read the way the panel has always read them.

#include <QString>
#include <vector>

struct OperatorOption
{
    QString caption;
    bool hasKey = false; // false: the record had no ">" or no "+", only the caption applies
    QString key;
    bool ticked = false; // the value was exactly "True"
};

// At most `maxBoxes` records, in order; a record without "+" is the last one taken.
std::vector<OperatorOption> parseOperatorOptionList(const QString& list, int maxBoxes = 12);
