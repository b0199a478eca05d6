#pragma once
// The import library's interface to the program: one CVXImportListNode per file of an import
// session, recognition, and the loading of layer files into a job.

#include "vxip/vxinputsink.h"
#include "vxip/vxloadflavor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class CVXJob;
class CVXDataLayer;
struct appinfo_struct;
class VXFileText;

enum ImportDestination : int {
    IMPDEST_HOLES_ROUTS = 0,
    IMPDEST_UNASSIGNED = 1,
    IMPDEST_PHYSICAL_LAYERS = 2,  // placed by the library
    IMPDEST_PHYSICAL_LAYER = 3,   // onto a given physical layer
};

inline constexpr int NEW_DEFAULT_APERTURE_TABLE = -4;
inline constexpr int NEW_DEFAULT_DRILL_TABLE = -3;
inline constexpr int NEW_DEFAULT_PROBE_TABLE = -2;

// The four compared number-format values, plus absolute or incremental (not compared).
class CVXProgrammableDataFormat {
public:
    int units = 0;             // 0 inch, 1 mm
    int intDigits = 2;
    int decDigits = 4;
    int zeroSuppression = 1;   // 0 none, 1 leading omitted, 2 trailing omitted
    bool incremental = false;

    bool SameNumbers(const CVXProgrammableDataFormat& o) const
    {
        return units == o.units && intDigits == o.intDigits && decDigits == o.decDigits &&
               zeroSuppression == o.zeroSuppression;
    }
    VXNumberFormat ToNumberFormat() const { return {units, intDigits, decDigits, zeroSuppression, incremental}; }
    static CVXProgrammableDataFormat From(const VXNumberFormat& f)
    {
        CVXProgrammableDataFormat p;
        p.units = f.units, p.intDigits = f.intDigits, p.decDigits = f.decDigits;
        p.zeroSuppression = f.zeroSuppression, p.incremental = f.incremental;
        return p;
    }
    friend bool operator==(const CVXProgrammableDataFormat&, const CVXProgrammableDataFormat&) = default;
};

class CVXDataLayerLoadParams {
public:
    CVXProgrammableDataFormat GetLoadPDF() const { return m_pdf; }
    void SetLoadPDF(const CVXProgrammableDataFormat& pdf) { m_pdf = pdf; m_havePdf = true; m_guess = false; }
    bool HasLoadPDF() const { return m_havePdf; }
    // A format recognition guessed: shown, and replaced by any format set afterwards, but the
    // reader guesses again rather than take it as stated.
    void SetGuessedPDF(const CVXProgrammableDataFormat& pdf) { m_pdf = pdf; m_havePdf = true; m_guess = true; }
    bool IsGuessedPDF() const { return m_guess; }
    void Reset() { *this = CVXDataLayerLoadParams(); }
    // The record kept with an imported layer ("mm 3.5 leading-zero absolute") and back.
    QString ToText() const;
    static CVXDataLayerLoadParams FromText(const QString& text);

private:
    CVXProgrammableDataFormat m_pdf;
    bool m_havePdf = false;
    bool m_guess = false;
};

class CVXImportListNode;

// The tool-table import assistant as this library reaches it: the assistant is a subsystem of
// the program, so it installs itself here rather than being linked.
class IVXToolReportAssistant {
public:
    virtual ~IVXToolReportAssistant() = default;
    // The converter file of the first memorised format whose keywords all occur in the report's
    // first 64 KiB, and the flavour it makes (12 or 13); empty when none matches.
    virtual QString MatchMemorisedFormat(const QByteArray& head, unsigned* flavor) = 0;
    // 1 when the report names aperture shapes.
    virtual int FileContainsShapeNames(const QString& reportFile, CVXJob* job) = 0;
    // Converts the report with the converter into a native tool-list file; the flavour made, 0
    // on failure.
    virtual unsigned CmdLineNonInteractive(CVXJob* job, const QString& converter, const QString& reportFile,
                                           const QString& outputFile) = 0;
    // Runs the wizard: 12325 after Finish (outputFile and converter filled), 0 after Cancel.
    virtual int GetFormatForLoad(CVXJob* job, const QString& reportFile, QString* outputFile, QString* converter,
                                 unsigned* toolCount, unsigned* unknownShapes, unsigned* flavor) = 0;
};
void VXSetToolReportAssistant(IVXToolReportAssistant* assistant);
IVXToolReportAssistant* VXGetToolReportAssistant();

// Dialogs the library shows; the program installs its own, tests a scripted one.
class IVXImportDialogs {
public:
    virtual ~IVXImportDialogs() = default;
    // The number format of a layer file; false for Cancel.
    virtual bool EditFormat(CVXImportListNode& node) = 0;
};
void VXSetImportDialogs(IVXImportDialogs* dialogs);

class CVXImportListNode {
public:
    CVXImportListNode(CVXJob* job, const QString& path);
    // For a reload: everything from the layer's import record.
    explicit CVXImportListNode(CVXDataLayer* layer);
    CVXImportListNode(const CVXImportListNode& other);
    CVXImportListNode& operator=(const CVXImportListNode& other);
    CVXImportListNode(CVXImportListNode&&) noexcept;
    CVXImportListNode& operator=(CVXImportListNode&&) noexcept;
    ~CVXImportListNode();

    // Members the dialogs read and write directly.
    bool m_bInclude = false;
    LoadFlavor m_nLoadFlavor = LF_AUTOMATIC;
    bool m_bLayerFileConfident = false;
    int m_nToolsRead = 0;
    int m_nToolsDefined = 0;
    int m_nToolTableNum = -1;
    bool m_bImported = false;
    int m_nLoadContext = 0;
    int m_nPhysLayer = 0;
    QString m_strStatus = QStringLiteral("Not imported");
    CVXDataLayerLoadParams m_params;

    bool Recognize();
    bool GetIsConfidentInLoadParamsGuess() const { return m_bLayerFileConfident; }
    bool OkForImport();
    bool IsLyrImportFileType() const { return m_nLoadFlavor >= 1 && m_nLoadFlavor <= 11; }
    bool IsToolTableType() const { return m_nLoadFlavor >= 12 && m_nLoadFlavor <= 14; }
    bool IsDrillOrRout() const { return m_nLoadFlavor == LF_NCDRILL || m_nLoadFlavor == LF_NCROUT; }
    bool GetNeedsTools() const;
    bool IsLoadFailure() const { return m_loadFailed; }
    QString GetImportErrorStr() const { return m_error; }

    QString GetFilenameText() const;
    QString GetFullFilename() const { return m_path; }
    QString GetFiletypeText() const;
    QString GetFileparamsText() const;
    QString GetConverterFileText() const { return m_converter; }
    // The native tool-list file the assistant's wizard converted a report into (DoFormat); empty
    // when none.
    QString GetConvertedFile() const { return m_convertedFile; }

    bool DoFormat();
    void SetLoadFlavor(unsigned flavor);
    QString GetToolListName() const;
    // The table at slot was made for this file ("New Default ..." in Assign Tools): while the file
    // uses it, the codes the file selects that it lacks are added to it as undefined tools.
    void SetToolTableMadeForFile(int slot) { m_madeTableSlot = slot; }
    void SetImportDestination(int d) { m_destination = d; }
    int GetImportDestination() const { return m_destination; }

    bool ImportToolTableFile();
    // Non-zero on success.
    int ImportLyrTypeFile(int destination, int physLayer);
    bool Import();
    void SetIsImported(bool on);
    bool Unload(QList<int>* contextsOut, int flag);

    // After a reload, the results sheet's Cancel puts back the layers (and the table they made)
    // as they were before the first reload of the session; its OK keeps the reloaded ones. Both
    // act once for the node and its copies. True when something was put back.
    bool RestoreLayersBeforeReload();
    void KeepReloadedLayers();

    void SaveBackupNode();
    const CVXImportListNode* GetBackupNode() const { return m_backup.get(); }
    CVXImportListNode* GetBackupNode() { return m_backup.get(); }
    CVXJob* GetJobRef() const { return m_job; }
    void AddTempFileToDelete(const QString& path);

    // For a file that came out of an archive: the archive and the member it was.
    void SetArchiveSource(const QString& archivePath, const QString& member);
    QString GetArchivePath() const { return m_archivePath; }
    QString GetArchiveMember() const { return m_archiveMember; }
    // The member of the archive extracted again (for a reload): it is read from there and
    // deleted with the node.
    void SetExtractedFile(const QString& path);

    // The two halves of ImportLyrTypeFile, for importing several files at once: ParseForImport
    // reads and parses the file into a load buffer of the node's own, only reading the job, so that
    // files can be parsed on threads of their own (without progress, which needs the user
    // interface; a set stop flag ends the parse as a halt does); CommitParsed then puts the buffer
    // into the job. Both 1 on success, else 0 with the error in GetImportErrorStr. A drill or rout
    // file whose number format is guessed also reads the extents of the job's layers (which
    // brings them up to date): parse it on the thread that commits.
    int ParseForImport(bool showProgress, const std::atomic<bool>* stop = nullptr);
    int CommitParsed(int destination, int physLayer);

private:
    struct TempFile;
    struct Retained;
    struct Parsed;
    bool ReadFile(VXFileText* text, QString* err) const;
    int Fail(const QString& why);
    // Layers and table get back what Unload(…, 1) set aside.
    void RestoreAll(Retained& retained);
    std::shared_ptr<Parsed> m_parsed;

    CVXJob* m_job = nullptr;
    QString m_path;
    QString m_archivePath;
    QString m_archiveMember;
    int m_destination = IMPDEST_PHYSICAL_LAYERS;
    bool m_loadFailed = false;
    QString m_error;
    QString m_converter;
    QString m_convertedFile;
    bool m_toolSizes = false;
    // The number format was chosen in the format dialog.
    bool m_userFormat = false;
    bool m_createdList = false;
    int m_madeTableSlot = -1;
    // A native tool-list file (read whole at recognition).
    bool m_native = false;
    std::vector<std::shared_ptr<TempFile>> m_temps;
    std::shared_ptr<CVXImportListNode> m_backup;
    // Layers emptied by Unload(…, 1): their slots, and their objects kept until the reload ends.
    std::vector<int> m_retainedSlots;
    std::shared_ptr<Retained> m_retained;
    // What the first successful reload of the session replaced, for a Cancel of the results.
    std::shared_ptr<Retained> m_beforeReload;
};

// A class, not an alias, so that the data model can declare it ahead.
class CVXImportNodeArray : public std::vector<CVXImportListNode> {
public:
    using std::vector<CVXImportListNode>::vector;
};

class CVXInputs {
public:
    static QString GetInputFlavorStrFrFlavor(unsigned flavor);
    // Deletes the temporary files still registered (at exit).
    static void DeleteTempFiles();
};

void inputs_component_init(appinfo_struct* info, int);
