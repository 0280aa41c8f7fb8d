#pragma once
// Bytes for tests that move files: random contents and a file read back whole.

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

inline QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// The file's whole contents; empty when it cannot be read.
inline QByteArray readWholeFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
