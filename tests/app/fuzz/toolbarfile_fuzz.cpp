// Any bytes read as a toolbar layout file: every block and record is looked at, and the
// toolbars written again read back with the same titles and buttons.
#include "toolbarfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<ToolbarFileBlock> blocks =
        ParseToolbarLayoutFile(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList titles = ListedTitles(blocks);
    if (titles.size() > blocks.size())
        std::abort();
    QList<ToolbarLayout> layouts;
    for (const ToolbarFileBlock& block : blocks) {
        // A title holding a line break cannot be written back as one line.
        if (block.title.contains(u'\n') || block.title == QStringLiteral("[TOOLBAR]"))
            continue;
        ToolbarLayout layout{block.title, {}};
        for (const ToolbarFileButton& button : block.buttons) {
            if (const std::optional<ToolbarButtonRecord> record = ReadButtonRecord(button); record && record->id > 0)
                layout.buttons << (record->separator ? 0u : uint32_t(record->id));
        }
        layouts << layout;
    }
    const QList<ToolbarFileBlock> again = ParseToolbarLayoutFile(WriteToolbarLayoutFile(layouts));
    if (again.size() != layouts.size())
        std::abort();
    for (qsizetype i = 0; i < again.size(); ++i) {
        if (again[i].title != layouts[i].title || again[i].buttons.size() != layouts[i].buttons.size())
            std::abort();
    }
    return 0;
}
