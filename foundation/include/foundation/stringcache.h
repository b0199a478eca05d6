#pragma once
// The program's texts by string id. A text is loaded once and its reference stays valid until
// FreeStringCache; an id without a text gives an empty text and is looked up again next time.

#include "vx/stringcache.h"

#include <QString>

#include <cstdint>

namespace foundation_detail {
vx::StringCache& ProgramStringCache();
}

const QString& LoadStr(uint32_t id);

// The text of id used as a printf-style template; empty when the id has no text (the
// arguments are then not looked at). Arguments that do not fit the template give a wrong text,
// never undefined behaviour.
template <class... A>
QString FormatStr(uint32_t id, const A&... args)
{
    return foundation_detail::ProgramStringCache().Format(id, args...);
}

// The framework's message box with the text of id, or with text; answers the button id.
int MessageBoxId(uint32_t id, unsigned type = 0, uint32_t helpId = 0);
int MessageBoxText(const QString& text, unsigned type = 0, uint32_t helpId = 0);

void FreeStringCache();
// Texts cached now.
std::size_t StringCacheSize();
