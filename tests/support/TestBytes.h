#pragma once
// Bytes for tests that move files: random contents and a file read back whole.

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>

inline QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    // A word at a time from a generator of the test's own: files of many megabytes come at once.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const qsizetype words = n / 4;
    random.fillRange(reinterpret_cast<quint32*>(b.data()), words);
    for (qsizetype i = words * 4; i < n; ++i)
        b[i] = char(random.bounded(256));
    return b;
}

// The file's whole contents; empty when it cannot be read.
inline QByteArray readWholeFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where two byte strings first differ (the shorter one's end counts); -1 when they are equal.
inline qsizetype firstDifference(QByteArrayView a, QByteArrayView b)
{
    if (a == b) return -1;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? -1 : n;
}
