#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <utility>

// The inputs kept in a fuzz target's corpus folder, with their file names,
// in name order; none when the folder does not exist.
inline QList<std::pair<QString, QByteArray>> keptCorpus(const QString &folder)
{
    QList<std::pair<QString, QByteArray>> inputs;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            inputs.append({name, f.readAll()});
    }
    return inputs;
}
