#pragma once

#include "CoreTestSupport.h"

#include <QFileInfo>
#include <QImage>
#include <QString>

// Compares picture with the committed reference picture at referencePath,
// pixel for pixel. Returns an empty text when they are the same, else what
// differs; then the picture and a map of the differing pixels (red) are left
// in testOutputDir() to look at, and to copy over the reference when the
// change is meant.
inline QString compareWithReferencePicture(const QImage &picture, const QString &referencePath)
{
    const QString name = QFileInfo(referencePath).completeBaseName();
    const QString actualPath = testOutputDir() + QLatin1Char('/') + name + QStringLiteral("-actual.png");
    const QImage got = picture.convertToFormat(QImage::Format_RGB32);
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
    got.save(actualPath);
    if (reference.isNull())
        return QStringLiteral("no reference picture %1; this run's picture is %2").arg(referencePath, actualPath);
    if (reference.size() != got.size())
        return QStringLiteral("%1x%2 pixels where the reference has %3x%4; see %5")
            .arg(got.width())
            .arg(got.height())
            .arg(reference.width())
            .arg(reference.height())
            .arg(actualPath);
    QImage map(got.size(), QImage::Format_RGB32);
    map.fill(Qt::white);
    int differing = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != reference.pixel(x, y)) {
                map.setPixel(x, y, qRgb(255, 0, 0));
                ++differing;
            }
    if (differing == 0)
        return {};
    const QString mapPath = testOutputDir() + QLatin1Char('/') + name + QStringLiteral("-differences.png");
    map.save(mapPath);
    return QStringLiteral("%1 pixels differ from %2; see %3 and %4")
        .arg(differing)
        .arg(referencePath, actualPath, mapPath);
}
