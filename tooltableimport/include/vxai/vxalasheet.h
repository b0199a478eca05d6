#pragma once
// The assistant's wizard sheet: it carries the report's lines, the file names and the results
// between the entry point and the wizard's pages.

#include "vxai/vxaiexport.h"
#include "vxai/vxtoollistparser.h"

#include "vx/propertysheet.h"

#include <QString>

#include <vector>

class CVXJob;
class QPushButton;

inline constexpr int IDC_ALA_MEMORIZE = 2190;
inline constexpr int IDC_ALA_SAVE = 2191;

class VXAI_EXPORT CVXALAPropertySheet : public vx::PropertySheet {
public:
    CVXALAPropertySheet(CVXJob* job, CVXToolListParser* parser, const QString& caption, QWidget* parent = nullptr,
                        int firstPage = 0);
    ~CVXALAPropertySheet() override;

    CVXJob* GetJob() const { return m_job; }
    CVXToolListParser* GetParser() const { return m_parser; }

    void GetReportFile(QString& out) const { out = m_reportFile; }
    void GetDefaultOutFile(QString& out) const { out = m_defaultOutputFile; }
    void GetOutputFile(QString& out) const { out = m_outputFile; }
    void GetConverterFile(QString& out) const { out = m_converterFile; }
    // An empty path leaves the member as it is.
    void SetReportFile(const QString& path);
    void SetDefaultOutFile(const QString& path);
    void SetOutputFile(const QString& path);
    void SetConverterFile(const QString& path);

    void SetMemorized(bool on) { m_memorized = on; }
    bool IsMemorized() const { return m_memorized; }
    void SetConverted(bool on) { m_converted = on; }
    bool IsConverted() const { return m_converted; }
    void SetSaved(bool on) { m_saved = on; }
    bool IsSaved() const { return m_saved; }
    void SetToolCount(unsigned n) { m_toolCount = n; }
    unsigned GetToolCount() const { return m_toolCount; }
    void SetUnknownShapeCount(unsigned n) { m_unknownShapeCount = n; }
    unsigned GetUnknownShapeCount() const { return m_unknownShapeCount; }

    // Shows and enables the button, or hides and disables it.
    void ShowMemorizeButton(bool show);
    void ShowSaveButton(bool show);
    QPushButton* MemorizeButton() const { return m_memorizeButton; }
    QPushButton* SaveButton() const { return m_saveButton; }

    // A copy of every report line, in order; true when all were copied.
    bool CopyLines(std::vector<CVXALAListNode>& out) const;
    const std::vector<CVXALAListNode>& GetLines() const { return m_lines; }

    // Reads the report's lines and adds the two hidden buttons; DoModal runs it first.
    bool OnInitDialog();
    int DoModal();

    // After the sheet's own map, the active page's: the Results page answers Memorize and SAVE.
    bool OnCmdMsg(uint32_t id, int code, vx::CmdUI* ui = nullptr, vx::HandlerProbe* probe = nullptr) override;

private:
    QString m_outputFile;
    bool m_memorized = false;
    CVXJob* m_job;
    std::vector<CVXALAListNode> m_lines;
    QString m_defaultOutputFile;
    unsigned m_unknownShapeCount = 0;
    unsigned m_toolCount = 0;
    bool m_saved = false;
    bool m_converted = false;
    QString m_converterFile;
    QString m_reportFile;
    CVXToolListParser* m_parser;
    QPushButton* m_memorizeButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    bool m_initialised = false;
};
