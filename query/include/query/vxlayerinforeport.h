#pragma once
// The Layer Information text report: the layers' names, the grand totals, and per layer a
// summary, a detail and a panel section, in the job's display units at the time of writing.
// The bytes are Latin-1 ("?" for what it cannot hold) with CR LF line ends, as the report has
// always been written, so files compare byte for byte with older ones.

#include "query/vxlayerinfo.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CVXLayerReport {
public:
    CVXLayerReport(std::vector<const CVXLayerInfo*> infos, const CVXLayerInfoTotals& totals);

    // The whole report.
    QByteArray WriteLayerReport() const;

    // The sections of one layer, as text.
    QString WriteSummarySection(const CVXLayerInfo& info) const;
    QString WriteDetailSection(const CVXLayerInfo& info) const;
    QString WritePanelSection(const CVXLayerInfo& info) const;

private:
    std::vector<const CVXLayerInfo*> m_infos;
    CVXLayerInfoTotals m_totals;
};

// Writes bytes to path through a temporary file that replaces it only once all is on disk.
// Empty when saved; otherwise the message for the user: "Save Failed" when the file cannot be
// made or put in place, "can't write" when a write fails, each with the file and the system's
// reason. path is then untouched.
QString VXSaveLayerReport(const QString& path, const QByteArray& bytes);
