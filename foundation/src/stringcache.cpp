/*
 * Turns resource string ids into text through one shared cache, and shows message boxes either
 * from an id or from text the caller already has.
 */
#include "foundation/stringcache.h"

#include "vx/messagebox.h"
#include "vx/resources.h"

namespace foundation_detail {

vx::StringCache& ProgramStringCache()
{
    // Constructed on the first call, so static initialisers elsewhere can call this function too.
    static vx::StringCache cache([](uint32_t id) { return vx::Resources().String(id); });
    return cache;
}

} // namespace foundation_detail

const QString& LoadStr(uint32_t id)
{
    return foundation_detail::ProgramStringCache().Load(id);
}

int MessageBoxId(uint32_t id, unsigned type, uint32_t helpId)
{
    return vx::MessageBox(LoadStr(id), type, helpId);
}

int MessageBoxText(const QString& text, unsigned type, uint32_t helpId)
{
    return vx::MessageBox(text, type, helpId);
}

void FreeStringCache()
{
    foundation_detail::ProgramStringCache().Free();
}

std::size_t StringCacheSize()
{
    return foundation_detail::ProgramStringCache().Size();
}
