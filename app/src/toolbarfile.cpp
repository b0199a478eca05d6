/*
 * Turns toolbar layouts into lines of text and back. Parsing only splits the text into blocks and
 * raw button lines and rejects nothing; ReadButtonRecord then checks one button, and ListedTitles
 * picks the blocks worth offering, so one bad record does not lose the rest of the file.
 */
#include "toolbarfile.h"

#include <QStringList>

#include <charconv>

namespace {

const QString kToolbarTag = QStringLiteral("[TOOLBAR]");
const QString kButtonTag = QStringLiteral("[Button]");
const QString kButton = QStringLiteral("Button");
const QString kSeparator = QStringLiteral("Separator");

bool IsKind(const QString& line)
{
    return line == kButton || line == kSeparator;
}

} // namespace

QByteArray WriteToolbarLayoutFile(const QList<ToolbarLayout>& toolbars)
{
    QByteArray out;
    auto line = [&](const QString& text) {
        out += text.toLatin1();
        out += "\r\n";
    };
    for (const ToolbarLayout& toolbar : toolbars) {
        line(kToolbarTag);
        line(toolbar.title);
        for (uint32_t id : toolbar.buttons) {
            line(kButtonTag);
            line(QString::number(id));
            // A separator keeps its id line: 0 gives "[Button]", "0", "Separator".
            line(id == 0 ? kSeparator : kButton);
        }
    }
    return out;
}

QList<ToolbarFileBlock> ParseToolbarLayoutFile(QByteArrayView bytes)
{
    QList<ToolbarFileBlock> blocks;
    bool expectTitle = false;
    bool buttonOpen = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // The last line may lack its line end; it then runs to the end of the data.
        if (end < 0)
            end = bytes.size();
        QByteArrayView raw = bytes.sliced(start, end - start);
        start = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromLatin1(raw);
        if (line == kToolbarTag) {
            blocks.append(ToolbarFileBlock{});
            expectTitle = true;
            buttonOpen = false;
            continue;
        }
        // Taken before the button tag is tested, so a toolbar titled "[Button]" keeps its title.
        if (expectTitle) {
            blocks.back().title = line;
            expectTitle = false;
            continue;
        }
        if (blocks.isEmpty())
            continue;
        if (line == kButtonTag) {
            blocks.back().buttons.append(ToolbarFileButton{});
            buttonOpen = true;
            continue;
        }
        if (!buttonOpen)
            continue;
        ToolbarFileButton& button = blocks.back().buttons.back();
        if (button.lines == 0)
            button.idLine = line;
        else if (button.lines == 1)
            button.kindLine = line;
        // Counts on past the two lines kept, so that further lines do not overwrite them.
        ++button.lines;
    }
    return blocks;
}

std::optional<ToolbarButtonRecord> ReadButtonRecord(const ToolbarFileButton& button)
{
    if (button.lines < 2 || !IsKind(button.kindLine))
        return std::nullopt;
    const QByteArray digits = button.idLine.toLatin1();
    int id = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // from_chars stops at the first character that is no digit, so "12a" yields 12 with ptr short
    // of the end and is refused; a number too large for int sets ec. A leading minus passes.
    if (digits.isEmpty() || ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt;
    return ToolbarButtonRecord{id, button.kindLine == kSeparator};
}

QStringList ListedTitles(const QList<ToolbarFileBlock>& blocks)
{
    QStringList titles;
    for (const ToolbarFileBlock& block : blocks) {
        if (block.title.isEmpty())
            continue;
        // A file cut off inside its last record leaves that kind line empty, which drops the block
        // here. A block without buttons stays listed.
        if (!block.buttons.isEmpty() && !IsKind(block.buttons.back().kindLine))
            continue;
        titles << block.title;
    }
    return titles;
}
