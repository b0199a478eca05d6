/*
 * Holds small helpers that import dialogs share: status icons drawn in code, opening a file in the
 * user's editor, and a row of bound push buttons.
 */
#include "import/vximportcommon.h"

#include "vx/dialog.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QPushButton>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QUrl>

QIcon VXImportStatusIcon(int index)
{
    // Each icon is painted on first request and kept for later calls. An index outside 0 to 2
    // gives a null icon.
    static QIcon icons[3];
    if (index < 0 || index > 2)
        return {};
    if (icons[index].isNull()) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        switch (index) {
        case VXICON_READY:
            p.setPen(QPen(QColor(0, 160, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(7, 12), QPoint(13, 3)}));
            break;
        case VXICON_DOUBT:
            p.fillRect(QRect(2, 6, 12, 4), QColor(230, 190, 0));
            p.setPen(QColor(120, 100, 0));
            // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's
            // size, so 11 by 3 frames the 12 by 4 bar filled above.
            p.drawRect(QRect(2, 6, 11, 3));
            break;
        default:
            p.setPen(QPen(QColor(210, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(3, 3, 12, 12);
            p.drawLine(12, 3, 3, 12);
            break;
        }
        icons[index] = QIcon(pm);
    }
    return icons[index];
}

bool OpenInTextEditor(const QString& path)
{
    // The path goes in as one argument: no shell, no template to split it.
    for (const char* var : {"VISUAL", "EDITOR"}) {
        QStringList command = QProcess::splitCommand(qEnvironmentVariable(var));
        if (command.isEmpty())
            continue;
        // VISUAL wins over EDITOR. A value with arguments, such as "vim -g", runs vim with -g and
        // then the path. Once a variable is set, its result is final: a failed start does not fall
        // through to the next one.
        const QString program = command.takeFirst();
        return QProcess::startDetached(program, command << path);
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void VXAddButtonRow(vx::DialogCore& dialog, QBoxLayout* layout, std::initializer_list<std::pair<int, const char*>> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const auto& [id, text] : buttons) {
        auto* b = new QPushButton(QString::fromLatin1(text), dialog.Widget());
        b->setAutoDefault(false);
        // The OK button alone answers Enter; auto-default is off so that focus on another button
        // does not take that over.
        b->setDefault(id == vx::IDOK);
        dialog.BindControl(b, id);
        row->addWidget(b);
    }
    layout->addLayout(row);
}
