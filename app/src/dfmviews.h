#pragma once
// The DFM views hosted in the DFM bars: categories, histograms and results of the active job's
// DFM report. The program has no DFM analysis, so a job brings its report from a workfile.

#include <QWidget>

class QLabel;

class CVXDFMView : public QWidget {
public:
    explicit CVXDFMView(const QString& name);
    // Builds the view as a child of parent.
    bool Create(QWidget* parent);
    // Reads the report again (the handler of the DFM refresh message).
    virtual void Refresh();
    int RefreshCount() const { return m_refreshes; }

private:
    QLabel* m_text = nullptr;
    int m_refreshes = 0;
};

class CVXDFMCategoriesView : public CVXDFMView {
public:
    CVXDFMCategoriesView() : CVXDFMView(QStringLiteral("dfmcategories")) {}
};

class CVXDFMHistogramsView : public CVXDFMView {
public:
    CVXDFMHistogramsView() : CVXDFMView(QStringLiteral("dfmhistograms")) {}
};

class CVXDFMResultsView : public CVXDFMView {
public:
    CVXDFMResultsView() : CVXDFMView(QStringLiteral("dfmresults")) {}
};
