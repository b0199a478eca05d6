/*
 * Looks up the library's texts by id: the embedded file is parsed once into a hash, and a cache in
 * front of it serves plain, formatted and unit name requests. Freeing the cache leaves the parsed
 * table in place.
 */
#include "gdstrings.h"

#include "vx/messagebox.h"
#include "vx/resources.h"

#include <QFile>
#include <QHash>

namespace vxgd {

namespace {

const QHash<uint32_t, QString>& Table()
{
    static const QHash<uint32_t, QString> table = [] {
        QFile file(QStringLiteral(":/vxgd45d/strings.txt"));
        // A failed open leaves the table empty for the rest of the run, so no id is found.
        if (!file.open(QIODevice::ReadOnly))
            return QHash<uint32_t, QString>();
        return vx::ParseStringTable(file.readAll()).strings;
    }();
    return table;
}

} // namespace

vx::StringCache& GetdataStringCache()
{
    static vx::StringCache cache([](uint32_t id) -> std::optional<QString> {
        auto it = Table().constFind(id);
        if (it == Table().constEnd())
            return std::nullopt;
        return *it;
    });
    return cache;
}

const QString& LoadStringCached(uint32_t id)
{
    return GetdataStringCache().Load(id);
}

int MessageBoxText(const QString& text, unsigned type, uint32_t helpId, const QString& caption)
{
    return vx::MessageBox(text, type, helpId, caption);
}

void FreeGetdataStringCache()
{
    GetdataStringCache().Free();
}

const QString& UnitName(int units)
{
    static const QString none;
    // Relies on consecutive ids: units 2 gives 406 + 2 = 408.
    return units >= 0 && units < 3 ? LoadStringCached(IDS_INCHES + uint32_t(units)) : none;
}

} // namespace vxgd
