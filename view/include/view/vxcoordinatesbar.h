#pragma once
// The docking bar "Coordinates and Selection Summary": the active job's marked counts and its
// current location as absolute, user (from the user origin) and relative (from the relative
// reference point, with the distance) coordinates, in the job's display units, each value
// rounded to the job's precision for the units.

#include "foundation/vxdlg.h"
#include "vx/controlbar.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class CVXJob;

inline constexpr uint32_t ID_COORDINATES_BAR = 208;
inline constexpr int IDD_COORDINATES_BAR = 208;
// Controls of the bar, top to bottom.
inline constexpr int IDC_SELECTED_DATA_LABEL = 1140;
inline constexpr int IDC_SELECTION_TEXT = 1144;
inline constexpr int IDC_USER_LABEL = 1143;
inline constexpr int IDC_USER_TEXT = 1146;
inline constexpr int IDC_ABSOLUTE_LABEL = 1142;
inline constexpr int IDC_ABSOLUTE_TEXT = 1147;
inline constexpr int IDC_RELATIVE_LABEL = 1141;
inline constexpr int IDC_RELATIVE_TEXT = 1145;

// The bar's texts for a job.
struct VXCoordinateTexts {
    QString absoluteLabel, userLabel, relativeLabel;
    QString absolute, user, relative, selection;
    bool operator==(const VXCoordinateTexts&) const = default;
};
VXCoordinateTexts VXFormatCoordinateTexts(const CVXJob& job);
// The distance shown for a relative offset: along an axis or a diagonal exactly, else the
// hypotenuse.
double VXRelativeDistance(double dx, double dy);

// The bar's inside (dialog 208): the labels and texts, with context help by control.
class CVXCoordinatesDlg : public QWidget, public vx::DialogCore {
public:
    explicit CVXCoordinatesDlg(QWidget* parent = nullptr);

    void BuildControls() override;
    void DoDataExchange(vx::DataExchange& dx) override;

    QString m_strAbsolute;
    QString m_strRelative;
    QString m_strSelection;
    QString m_strUser;

    bool OnContextMenu(QWidget* clicked, QPoint globalPos) override;
    bool OnHelpInfo(const vx::HelpInfo& info) override;

protected:
    bool event(QEvent* event) override;
};

class CVXCoordinatesBar : public vx::ControlBar {
public:
    CVXCoordinatesBar(const QString& title, QWidget* parent);

    // All texts from the job; nothing without one.
    void UpdateCoordinateText(CVXJob* job);
    // The same, touching the controls only when a text differs from what the bar shows; the
    // program's idle step calls it so that no change of marks, units or location goes unseen.
    void RefreshCoordinateText(CVXJob* job);
    // Empties the four texts; the labels keep theirs.
    void ClearCoordinateText();
    CVXCoordinatesDlg* Dialog() const { return m_pDialog; }
    // The text of a control of the bar.
    QString ControlText(int id) const;

private:
    void Show(const VXCoordinateTexts& texts);

    CVXCoordinatesDlg* m_pDialog = nullptr;
    // What the controls show; empty after clearing.
    std::optional<VXCoordinateTexts> m_shown;
};
