#pragma once
// The toolbar layout file: for each toolbar a line "[TOOLBAR]" and its title, then for each
// button a line "[Button]", the command id in decimal and "Button" or "Separator". Lines end
// with CR LF when written; a reader takes LF alone too. The text is 8-bit (Latin-1).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// A toolbar to write: its title and its buttons, 0 being a separator.
struct ToolbarLayout {
    QString title;
    QList<uint32_t> buttons;
};

// The toolbars in the order given, every line ended by CR LF.
QByteArray WriteToolbarLayoutFile(const QList<ToolbarLayout>& toolbars);

// A button record as read: its first two lines (later ones are ignored) and how many there were.
struct ToolbarFileButton {
    QString idLine;
    QString kindLine;
    int lines = 0;
};

struct ToolbarFileBlock {
    QString title;
    QList<ToolbarFileButton> buttons;
};

// The toolbar blocks of a file in their order. The line after "[TOOLBAR]" is always the title;
// lines outside a block are ignored.
QList<ToolbarFileBlock> ParseToolbarLayoutFile(QByteArrayView bytes);

// A record's parts when it is well formed: a decimal id and a kind of "Button" or "Separator".
// Whether the id is a toolbar command is the caller's question.
struct ToolbarButtonRecord {
    int id = 0;
    bool separator = false;
};
std::optional<ToolbarButtonRecord> ReadButtonRecord(const ToolbarFileButton& button);

// The titles a load offers: every block with a title, except one whose last button's kind line
// is neither "Button" nor "Separator".
QStringList ListedTitles(const QList<ToolbarFileBlock>& blocks);
