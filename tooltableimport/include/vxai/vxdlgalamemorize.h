#pragma once
// "Memorize Tool Table Format": the format is written as a converter file and remembered against
// keywords of the report's header, so that later reports with those words find it.

#include "vxai/vxaiexport.h"

#include "vx/dialog.h"

#include <QString>
#include <QStringList>

class CVXToolListParser;

class VXAI_EXPORT CVXDlgALAMemorize : public vx::Dialog {
    VX_DECLARE_COMMAND_MAP()

public:
    static constexpr int IDD = 1523;
    static constexpr int IDC_FORMAT_NAME = 2165;
    static constexpr int IDC_KEYWORDS = 2168;
    static constexpr int IDC_HEADER_TEXT = 2189;
    static constexpr int IDC_BROWSE = 2121;

    CVXDlgALAMemorize(CVXToolListParser* parser, const QStringList& headerLines, const QString& formatName,
                      QWidget* parent);

    QString m_formatName;
    QString m_keywords;
    QString m_headerText;

    // False when the format name is empty.
    bool GetFormatName(QString& name) const;
    // Whether the format was written and remembered, and the converter file's full path.
    bool IsMemorized() const { return m_memorized; }
    const QString& WrittenFile() const { return m_written; }

    void BuildControls() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    void OnOK() override;

private:
    void OnBrowse();
    // Memorises the format; false (nothing recorded) when it was not written.
    bool Memorize();

    CVXToolListParser* m_parser;
    bool m_memorized = false;
    QString m_written;
};
