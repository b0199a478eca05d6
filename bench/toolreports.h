#pragma once
// A made-up aperture report for the assistant's benchmarks: two heading lines, then a line per
// aperture of D code, shape, X, Y and rotation, the fields joined by separator and the shapes
// taken in turn.

#include <QByteArray>
#include <QByteArrayList>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

inline QByteArray VXApertureReport(int lines, QLatin1StringView separator,
                                   std::initializer_list<const char*> shapeWords)
{
    const std::vector<const char*> shapes(shapeWords);
    const QByteArray sep(separator.data(), separator.size());
    QByteArray text = "Aperture list\r\n" + QByteArrayList{"Code", "Shape", "X", "Y", "Rotation"}.join(sep) + "\r\n";
    const QString format = QStringList{"D%1", "%2", "%3", "%4", "%5"}.join(separator) + QStringLiteral("\r\n");
    for (int i = 0; i < lines; ++i)
        text += format.arg(10 + i)
                    .arg(QLatin1String(shapes[size_t(i) % shapes.size()]))
                    .arg(0.001 * (i % 500 + 1), 0, 'f', 4)
                    .arg(0.002 * (i % 300 + 1), 0, 'f', 4)
                    .arg((i % 4) * 90)
                    .toLatin1();
    return text;
}
