#pragma once
// What the wizard's four pages share: the engine whose format they edit, the sheet that carries
// the report's lines and the results, and each page's own copy of the lines.

#include "vxai/vxaiexport.h"
#include "vxai/vxtoollistparser.h"

#include "vx/propertysheet.h"

#include <QString>

#include <utility>
#include <vector>

class CVXALAPropertySheet;

class VXAI_EXPORT CVXALAPage : public vx::PropertyPage {
public:
    CVXALAPage(int templateId, const QString& caption, CVXToolListParser* parser);

    void SetParser(CVXToolListParser* parser) { m_parser = parser; }
    // The engine; std::bad_cast when the page has none.
    CVXToolListParser& Parser() const;
    // The sheet; std::bad_cast when the page is in no assistant sheet.
    CVXALAPropertySheet& Sheet() const;
    const std::vector<CVXALAListNode>& Lines() const { return m_lines; }

    // The report lines [first, last) that the layout and results previews show: from the start
    // row (0 and 1 both the first line) to the trailing rows, where trailing rows equal to the
    // line count, or below 0, mean "to the last line".
    static std::pair<int, int> PreviewRange(int lineCount, int startRow, int trailingRows);
    // The lines [first, last) the shape words are taken from: trailing rows equal to the line
    // count leave none.
    static std::pair<int, int> KeywordRange(int lineCount, int startRow, int trailingRows);

protected:
    // Takes a copy of the sheet's report lines; the page's window is being made.
    void CopyLines();
    // Posts the sheet's wizard-buttons request.
    void SetWizardButtons(int flags);

    std::vector<CVXALAListNode> m_lines;

private:
    CVXToolListParser* m_parser;
};
