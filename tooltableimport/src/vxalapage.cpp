/*
 * Gives the wizard's pages their way to the shared parser and sheet, and works out which report
 * lines a page previews or scans for keywords. A missing parser or a parent sheet of another type
 * throws std::bad_cast, which the interactive entry point reports. The ranges are zero-based and
 * exclude their end, while start rows count from 1.
 */
#include "vxai/vxalapage.h"

#include "vxai/vxalasheet.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

CVXALAPage::CVXALAPage(int templateId, const QString& caption, CVXToolListParser* parser)
    : vx::PropertyPage(templateId), m_parser(parser)
{
    SetCaption(caption);
}

CVXToolListParser& CVXALAPage::Parser() const
{
    if (!m_parser)
        throw std::bad_cast();
    return *m_parser;
}

CVXALAPropertySheet& CVXALAPage::Sheet() const
{
    auto* sheet = dynamic_cast<CVXALAPropertySheet*>(GetParentSheet());
    if (!sheet)
        throw std::bad_cast();
    return *sheet;
}

std::pair<int, int> CVXALAPage::PreviewRange(int lineCount, int startRow, int trailingRows)
{
    const int first = std::clamp(startRow > 0 ? startRow - 1 : 0, 0, lineCount);
    // Trailing rows come from converter files: any 32-bit value.
    int64_t last = int64_t(lineCount) - trailingRows;
    // Ten lines, start row 3 and two trailing rows give {2, 8}. Trailing rows equal to the line
    // count show everything from the start row on, where KeywordRange gives an empty range.
    if (trailingRows == lineCount || last > lineCount)
        last = lineCount;
    return {first, int(std::max<int64_t>(last, first))};
}

std::pair<int, int> CVXALAPage::KeywordRange(int lineCount, int startRow, int trailingRows)
{
    const int first = std::clamp(startRow > 0 ? startRow - 1 : 0, 0, lineCount);
    const int64_t last = std::clamp<int64_t>(int64_t(lineCount) - trailingRows, first, lineCount);
    return {first, int(last)};
}

void CVXALAPage::CopyLines()
{
    Sheet().CopyLines(m_lines);
}

void CVXALAPage::SetWizardButtons(int flags)
{
    Sheet().SetWizardButtons(flags);
}
