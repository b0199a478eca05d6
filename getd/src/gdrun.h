#pragma once
// One run of a dialog built from item records: the run's own record of each field, the pages,
// the dialog or property sheet, the result, and the services the dialog uses while it is open
// (refresh, header text, printout, units, help).

#include "gdtemplate.h"
#include "vxgd/getdata.h"

#include "vxdb/vxlayergroup.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CVXStatusLine;
class QPainter;
class QPrinter;
class QWidget;

namespace vxgd {

class CVXDialog;
class CVXPropertySheet;

// The field class of an item's control.
enum ControlClass {
    CC_INTEGER = 0,
    CC_FLOAT = 1,
    CC_FILENAME = 2,
    CC_TEXT = 3,
    CC_RADIO = 4,
    CC_CHECKBOX = 5,
    CC_LISTBOX = 6,
    CC_COMBOBOX = 7,
    CC_DISTANCE = 8,
    AUXBUTTON_CTRL = 9,
};

bool IsValidKind(int kind);
bool IsFileKind(int kind);
bool IsToggleKind(int kind); // GD_CHAR_TOGGLE, GD_SHORT_TOGGLE
bool IsDistanceKind(int kind); // GD_DISTANCE, GD_AREA
// Whether two choices are the library's no/yes or off/on pair (case and trailing blanks aside).
bool IsCheckBoxPair(const QString& first, const QString& second);

// A programming error of the caller: the message (and whom to tell) in a box, then the end of
// the program. Tests swap the end for a recorder; the callers then give up what they were doing.
void InternalError(const QString& message);
using InternalErrorExit = std::function<void(const QString& message)>;
InternalErrorExit SetInternalErrorExit(InternalErrorExit exit);

// The current local time as the date field shows it, "dd/mm/yy hh:mm"; the clock is a seam.
QString CurrentDateText();
using GetdataClock = std::function<QDateTime()>;
GetdataClock SetGetdataClock(GetdataClock clock);
// The library's own auxiliary function of date fields: writes CurrentDateText into the QString.
int CurrentTimeAux(CVXJob* job, GetdataItem* items, void* value);

// The help function given to GetdataHelpInit (null: none).
GetdataHelpFunc& HelpFunction();

class CVXGetdata;

class CVXSetupItem {
public:
    CVXGetdata* run = nullptr;
    GetdataItem* items = nullptr;
    GetdataItem* item = nullptr;
    int m_nItemType = GD_TEXT;
    bool readOnly = false;
    bool printBreak = false;
    void* value = nullptr;
    int valueSize = 0;
    QString label;            // the run's copy, with the mnemonic '&'
    QString page;
    QString browseExtension;  // file kinds: the extension of param's text; empty: none
    QString prompt;
    QStringList choices;      // the run's copies, radio choices with their mnemonics
    int controlId = -1;
    int labelId = 0;
    int controlClass = CC_TEXT;
    bool deleteAfterOk = false;

    int Param() const { return item ? item->param.Number() : 0; }
    // Distance and area fields: the units of param (0 to 2) and its format code.
    int ItemUnits() const;
    int FormatCode() const;
    int ChoiceCount() const { return int(choices.size()); }
    // The caller's label without the mnemonic the run added.
    QString CallerLabel() const { return item ? item->label : QString(); }
    CVXJob* Job() const;
};

// The caller's variable as it was before the run, restored by Cancel.
struct VariableSnapshot {
    QByteArray bytes;
    QString text;
    std::optional<CVXLayerGroup> group;
};

// Repeating groups of labels: the first index i from which labels repeat with a period p >= 2
// (labels i .. i+p-1 equal labels i+p .. i+2p-1, i+p being the first repeat of label i).
struct RepeatingGroup {
    int start = -1;
    int period = 0;
};
RepeatingGroup FindRepeatingGroup(const QStringList& labels);
// Gives the fields of a repeating group pages of five periods each ("Page 1", ...) and the
// fields before it the page "Setup", as long as they are on the default page. False when the
// labels hold no group (nothing changes).
bool SplitRepeatingGroups(const QStringList& labels, QStringList& pages, const QString& general,
                          const QString& setup, const QString& pageWord);

// The small fixed dialogs the run shows: Units, the print destination and the print file.
class ISmallDialogs {
public:
    virtual ~ISmallDialogs() = default;
    // units in and out; answers the dialog's result (1 OK, 2 Cancel).
    virtual int Units(int& units, QWidget* parent) = 0;
    // destination 0 printer, 1 text file.
    virtual int PrintDestination(int& destination, QWidget* parent) = 0;
    virtual int PrintFile(const QString& defaultName, QString& path, QWidget* parent) = 0;
};
ISmallDialogs& SmallDialogs();

// Called with the printer after the print dialog was accepted (tests print to PDF).
using PrinterSetup = std::function<void(QPrinter&)>;
PrinterSetup SetPrinterSetup(PrinterSetup setup);

class CVXGetdata {
public:
    CVXGetdata(CVXJob* job, int helpId, GetdataItem* items, int nItems);
    ~CVXGetdata();
    CVXGetdata(const CVXGetdata&) = delete;
    CVXGetdata& operator=(const CVXGetdata&) = delete;

    void SetHeaderLines(int nLines, GetdataHeaderFunc func);
    void SetCallerButton(GetdataButtonFunc func, void* data, const QString& label);

    // The dialog's or sheet's result (1 OK, 2 Cancel, ...); 0 when the run could not be built.
    int DoModal(const QString& caption, int focusItem);
    // 1 OK or Yes, -1 Cancel or Abort, 0 anything else.
    static int MapResult(int result);

    // Builds the setup items, splits groups and assigns mnemonics; false after an internal
    // error.
    bool BuildSetupItems();
    std::vector<CVXSetupItem>& SetupItems() { return m_setup; }
    bool IsSinglePage() const { return m_singlePage; }
    bool HasUnits() const { return m_hasUnits; }
    bool HasInit() const { return m_hasInit; }
    bool CanPrint() const { return m_canPrint; }
    GetdataButtons Buttons() const;
    // The mnemonics of the fields first..last-1 (one page), the buttons' letters reserved.
    void AssignPageMnemonics(size_t first, size_t last);
    // The templates of the pages (one for a lone dialog); holdsFocus marks the focus field's.
    struct PageTemplate {
        std::unique_ptr<CVXDlgTemplate> templ;
        bool holdsFocus = false;
    };
    std::vector<PageTemplate> BuildTemplates(int focusItem);

    CVXJob* Job() const { return m_job; }
    CVXStatusLine& StatusLine() { return *m_statusLine; }
    GetdataItem* Items() const { return m_items; }
    int HelpId() const { return m_helpId; }
    int DisplayUnits() const { return m_displayUnits; }
    void SetDisplayUnits(int units) { m_displayUnits = units; }
    QString Caption() const { return m_caption; }
    int HeaderLineCount() const { return m_nHeaderLines; }
    // The header lines, each followed by a newline; false when the run has none.
    bool HeaderText(QString& text);
    const QString& CallerButtonLabel() const { return m_buttonLabel; }
    void CallCallerButton();

    CVXDialog* Dialog() const { return m_dialog.get(); }
    CVXPropertySheet* Sheet() const { return m_sheet.get(); }
    const std::vector<std::unique_ptr<CVXDialog>>& Pages() const { return m_pages; }
    // The lone dialog or every page.
    std::vector<CVXDialog*> AllPages() const;
    // The window the small dialogs and message boxes go over.
    QWidget* Window() const;

    // Reloads every field of every page that has a window; during a data exchange the reload
    // waits for its end.
    int RefreshAll();
    void RequestRefreshAll();
    void FlushPendingRefresh();
    bool InAnyExchange() const;

    // Every caller variable back as before the run.
    void RestoreSnapshots();
    void DeleteMarkedFiles();

    // Print (button 99, F11): destination, then printer or text file.
    void PrintDialog();
    // Units (button 98, Ctrl+U).
    void Units();
    // Help (button 9 or 96, F1, What's This?).
    void Help();

    // The invalid-answer message of a callback, naming the field.
    static void ReportInvalidAnswer(const CVXSetupItem& item);

private:
    bool BuildSetupItem(GetdataItem& item, CVXSetupItem& out);
    void CallBuildTimeCallback(CVXSetupItem& item);
    void CreateDialogs(int focusItem);
    bool PrintToFile();
    bool PrintToPrinter();

    CVXJob* m_job;
    std::unique_ptr<CVXStatusLine> m_statusLine;
    GetdataItem* m_items;
    int m_nItems;
    int m_helpId;
    std::vector<CVXSetupItem> m_setup;
    std::vector<VariableSnapshot> m_snapshots;
    bool m_singlePage = true;
    bool m_hasUnits = false;
    bool m_hasInit = false;
    bool m_canPrint = true;
    int m_displayUnits = 0;
    int m_nHeaderLines = 0;
    GetdataHeaderFunc m_headerFunc = nullptr;
    GetdataButtonFunc m_buttonFunc = nullptr;
    void* m_buttonData = nullptr;
    QString m_buttonLabel;
    QString m_caption;
    bool m_refreshPending = false;
    std::vector<std::unique_ptr<CVXDialog>> m_pages;
    std::unique_ptr<CVXDialog> m_dialog;
    std::unique_ptr<CVXPropertySheet> m_sheet;
};

} // namespace vxgd
