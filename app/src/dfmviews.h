#pragma once
// The DFM views hosted in the DFM bars: categories, histograms and results of the active job's
// DFM report. The program has no DFM analysis, so a job brings its report from a workfile.
// The results view lists the results; activating one shows it in the graphical views.

#include <QWidget>

#include <vector>

class CVXDFMResult;
class QLabel;
class QPushButton;
class QTableWidget;

class CVXDFMView : public QWidget {
public:
    explicit CVXDFMView(const QString& name);
    // Builds the view as a child of parent.
    bool Create(QWidget* parent);
    // Reads the report again (the handler of the DFM refresh message).
    virtual void Refresh();
    int RefreshCount() const { return m_refreshes; }

protected:
    // The view's own controls below its text (none for a plain view).
    virtual void BuildContents() {}
    QLabel* Text() const { return m_text; }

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

// Columns: number, value with the category's unit, location in the job's display units, data
// layer, text.
class CVXDFMResultsView : public CVXDFMView {
public:
    CVXDFMResultsView();
    void Refresh() override;
    // Shows the result of the row in the views (through the application's service).
    void ActivateRow(int row);
    // Forgets the result shown.
    void ClearResult();
    QTableWidget* Table() const { return m_table; }

protected:
    void BuildContents() override;

private:
    QTableWidget* m_table = nullptr;
    QPushButton* m_clear = nullptr;
    std::vector<CVXDFMResult> m_results;
};
