#pragma once
// Edit controls for a length held in nanometres and shown in a job's units.

#include <QLineEdit>
#include <QPointer>

class CVXJob;
class QLabel;

class CVXDistEditCtrl : public QLineEdit {
public:
    explicit CVXDistEditCtrl(QWidget* parent = nullptr);

    // Shows nm in units (0 inch, 1 mm, 2 mil); the job receives the checks' warnings.
    void InitInclUnits(CVXJob* job, int units, int nm);
    void SetNM(int nm);
    // Shows the same length in other units (an edited, readable text is taken first).
    void SetUnits(int units);
    int GetUnits() const { return m_units; }
    // An optional label that shows the units' abbreviation.
    void SetUnitsLabel(QLabel* label);
    // The length in nm. Until the user edits the text this is exactly the length given, whatever
    // the units shown; an edited text is parsed and checked (false after a warning, *out as it
    // was).
    bool GetNM(int* out) const;
    bool IsEdited() const { return m_edited; }

protected:
    // Refuses negative lengths in GetNM.
    bool m_positiveOnly = false;

private:
    void Show();
    bool ParseText(int* out, bool warn) const;

    CVXJob* m_job = nullptr;
    int m_units = 1;
    int m_nm = 0;
    bool m_edited = false;
    QPointer<QLabel> m_unitsLabel;
};

class CVXPositiveDistEditCtrl : public CVXDistEditCtrl {
public:
    explicit CVXPositiveDistEditCtrl(QWidget* parent = nullptr) : CVXDistEditCtrl(parent) { m_positiveOnly = true; }
};
