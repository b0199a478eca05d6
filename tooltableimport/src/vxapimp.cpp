// The library's entry points and the assistant as the import library reaches it.

#include "vxai/vxapimp.h"

#include "vxai/vxaistrings.h"
#include "vxai/vxalasheet.h"
#include "vxai/vxtoollistparser.h"
#include "vxaitext.h"
#include "vxconverterparse.h"
#include "vxkeywordmatch.h"
#include "vxwizardpages.h"

#include "vx/messagebox.h"
#include "vx/ui.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxarchive.h"
#include "vxdb/vxcomponent.h"
#include "vxdb/vxjob.h"
#include "vxip/vxinputs.h"
#include "vxuz/vxcompress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstring>
#include <typeinfo>
#include <vector>

using namespace vxai;

namespace {

// The text doubles as the marker for "no file" in the interactive entry point's path arguments, so
// it is compared as well as shown.
const QString& NotSaved()
{
    return LoadAssistantStr(IDS_ALA_NOT_SAVED);
}

bool IsFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Whether the file name (not its folders) has a period.
bool NameHasPeriod(const QString& path)
{
    // Looking at the whole path would go wrong for "/jobs.v2/format": the folder has a period, but
    // the name still lacks an extension.
    return QFileInfo(path).fileName().contains(u'.');
}

// Where the assistant reports when a call came without a job.
const CVXObject& Reporter(CVXJob* job)
{
    // A plain object stands in for the missing job, so a message can be given either way. It is
    // static because the function returns a reference to it.
    static const CVXObject standalone;
    return job ? static_cast<const CVXObject&>(*job) : standalone;
}

// The wizard's outcome as the entry point returns it.
int ApplySheetResult(int result, const CVXALAPropertySheet& sheet, const CVXToolListParser& parser,
                     const QString& defaultOutputFile, QString& outputFile, QString& converterFile,
                     unsigned& toolCount, unsigned& unknownShapeCount, unsigned& flavor)
{
    if (result == kApimpFinished) {
        QString memorized;
        sheet.GetConverterFile(memorized);
        // A memorised format replaces the caller's converter path only if the file can be found,
        // as given or under prependDirPath; otherwise the caller's value stays. The path is passed
        // on as the sheet holds it, without the prefix.
        if (sheet.IsMemorized()) {
            if (!memorized.isEmpty() && (IsFile(memorized) || IsFile(prependDirPath(memorized))))
                converterFile = memorized;
        } else {
            converterFile = NotSaved();
        }
        QString saved;
        sheet.GetOutputFile(saved);
        // The file chosen in the wizard wins over the default one. If neither exists, outputFile
        // and the three numbers keep the values they came in with.
        bool set = true;
        if (IsFile(saved))
            outputFile = saved;
        else if (IsFile(defaultOutputFile))
            outputFile = defaultOutputFile;
        else
            set = false;
        if (set) {
            // A file can exist although nothing was converted, for instance an empty default file
            // made beforehand, so the counts are taken from the sheet only after a conversion and
            // are 0 otherwise.
            toolCount = sheet.IsConverted() ? sheet.GetToolCount() : 0;
            unknownShapeCount = sheet.IsConverted() ? sheet.GetUnknownShapeCount() : 0;
            flavor = unsigned(parser.GetListType());
        }
        return kApimpFinished;
    }
    outputFile = NotSaved();
    // Cancel is reported as 0 and clears the converter path as well. Any other outcome passes
    // through unchanged and leaves converterFile alone.
    if (result == vx::IDCANCEL) {
        converterFile = NotSaved();
        return 0;
    }
    return result;
}

// Reads a batch converter file: the name as given, else with ".CNV" when it has no extension.
// A converter that is named but cannot be read converts nothing: the default format would make a
// table of wrong tools. False with the reason in error (left empty when the engine has said why).
bool ReadBatchConverter(CVXToolListParser& parser, const QString& converter, QString& error)
{
    // No converter named is not an error: the parser goes on with its default format.
    if (converter.isEmpty())
        return true;
    QString path = converter;
    // The extension is tried only for a name without a period: "format" may become "format.CNV",
    // while "format.v2" is taken exactly as given.
    if (!IsFile(path) && !NameHasPeriod(converter)) {
        const QString withExtension = WithExtension(converter, LoadAssistantStr(IDS_ALA_CNV_EXTENSION));
        if (IsFile(withExtension))
            path = withExtension;
    }
    QFile file(path);
    // IsFile comes first, so that a device or pipe is never opened here.
    if (!IsFile(path) || !file.open(QIODevice::ReadOnly)) {
        const QString reason = QFileInfo(path).isDir() ? QStringLiteral("it is a folder")
                               : QFileInfo::exists(path) ? file.errorString()
                                                         : QStringLiteral("No such file or directory");
        error = FormatAssistantStr(IDS_ALA_CANNOT_READ_CONVERTER, converter, reason);
        return false;
    }
    // The file was opened only to learn whether it can be read; the parser opens it again by its
    // path.
    file.close();
    // A file that is no converter, or that fails while read, is reported by the engine.
    return parser.ReadConverterFile(path);
}

// What a batch conversion left out, or why it failed, said through the job.
void ReportBatch(CVXJob* job, const QString& failure, const QString& notes)
{
    // A failure takes precedence over notes, and two empty texts say nothing. That keeps a
    // converter error the engine has already reported from being told twice.
    if (!failure.isEmpty())
        Reporter(job).Warn(failure, nullptr, 2, 0);
    else if (!notes.isEmpty())
        Reporter(job).Warn(notes, nullptr, 1, 0);
}

// The batch road; exceptions stay inside (a missing job leaves the flavour untouched).
void RunBatch(CVXJob* job, const QString& converter, const QString& pattern, const QString& output,
              unsigned& flavor)
{
    try {
        CVXToolListParser parser(job, QString(), 0);
        QString error;
        // Stops before any conversion, so a bad converter leaves no output and flavor keeps its
        // value.
        if (!ReadBatchConverter(parser, converter, error)) {
            ReportBatch(job, error, QString());
            return;
        }
        // flavor is set only after a successful conversion, which lets the caller use its starting
        // value as the sign of failure.
        if (parser.ConvertMatchingFiles(job, pattern, output)) {
            flavor = unsigned(parser.GetListType());
            ReportBatch(job, QString(), parser.GetConversionNotes());
        } else {
            ReportBatch(job, parser.GetConvertError(), QString());
        }
    } catch (const std::bad_cast&) {
    } catch (const CVXException&) {
    }
}

// Decodes by the platform's file name encoding, as these arguments are paths; null becomes an
// empty string.
QString Decode(const char* text)
{
    return text ? QFile::decodeName(text) : QString();
}

// The assistant as the import library calls it.
class ReportAssistant final : public IVXToolReportAssistant {
public:
    QString MatchMemorisedFormat(const QByteArray& head, unsigned* flavor) override
    {
        return ApimpMatchMemorisedFormat(ApimpConfigFolder(), head, flavor);
    }

    int FileContainsShapeNames(const QString& reportFile, CVXJob* job) override
    {
        return ApimpFileContainsShapeNames(reportFile, job);
    }

    // One named report: its name is no pattern, whatever characters it holds.
    unsigned CmdLineNonInteractive(CVXJob* job, const QString& converter, const QString& reportFile,
                                   const QString& outputFile) override
    {
        try {
            CVXToolListParser parser(job, QString(), 0);
            QString error;
            if (!ReadBatchConverter(parser, converter, error)) {
                ReportBatch(job, error, QString());
                return 0;
            }
            // Both counts are required by the call but not passed on; only the list type goes back
            // to the caller.
            unsigned unknown = 0, tools = 0;
            if (parser.ConvertReportFile(reportFile, outputFile, unknown, tools)) {
                ReportBatch(job, QString(), parser.GetConversionNotes());
                return unsigned(parser.GetListType());
            }
            ReportBatch(job, parser.GetConvertError(), QString());
        } catch (const std::bad_cast&) {
        } catch (const CVXException&) {
        }
        // Reached after a failed conversion or a caught exception, so 0 is this method's answer
        // for "nothing converted".
        return 0;
    }

    int GetFormatForLoad(CVXJob* job, const QString& reportFile, QString* outputFile, QString* converter,
                         unsigned* toolCount, unsigned* unknownShapes, unsigned* flavor) override
    {
        // The conversion's default target: a new empty file of this process's private folder.
        QString target;
        const QString folder = VXCompressPrivateFolder();
        if (!folder.isEmpty()) {
            QTemporaryFile file(folder + QStringLiteral("/toolreport-XXXXXX.tbl"));
            // The file has to outlive the QTemporaryFile object, because the wizard converts into
            // it by name. If there is no folder or the file cannot be made, target stays empty and
            // the wizard runs without a default output file.
            file.setAutoRemove(false);
            if (file.open())
                target = file.fileName();
        }
        QString out;
        QString converterFile = converter && !converter->isEmpty() ? *converter : NotSaved();
        // The wizard works on copies, so the caller's variables stay untouched unless it ends with
        // Finish. Null pointers count as 0.
        unsigned tools = toolCount ? *toolCount : 0, unknown = unknownShapes ? *unknownShapes : 0;
        unsigned made = flavor ? *flavor : 0;
        const int result = ApimpGetFormatForLoad(job, reportFile, out, converterFile, target, ApimpConfigFolder(),
                                                 QString(), tools, unknown, made);
        // The temporary file is kept only if it is the result itself; it then belongs to the
        // caller. After a cancel, or when the user saved under another name, it is deleted here.
        if (!target.isEmpty() && (result != kApimpFinished || out != target))
            QFile::remove(target);
        if (result == kApimpFinished) {
            // The "not saved" marker is turned back into an empty string, so the import library
            // never sees it as a path.
            if (outputFile)
                *outputFile = out == NotSaved() ? QString() : out;
            if (converter)
                *converter = converterFile == NotSaved() ? QString() : converterFile;
            if (toolCount)
                *toolCount = tools;
            if (unknownShapes)
                *unknownShapes = unknown;
            if (flavor)
                *flavor = made;
        }
        return result;
    }
};

// The address is handed to VXSetToolReportAssistant, so the object must outlast the call that
// registers it; a function-local static does.
ReportAssistant& Assistant()
{
    static ReportAssistant assistant;
    return assistant;
}

} // namespace

void Apimp_component_init(appinfo_struct* info, int)
{
    // info is optional: without it only the description is skipped, and the assistant is still
    // registered.
    if (info) {
        info->name = LoadAssistantStr(IDS_ALA_COMPONENT_NAME);
        info->version = QStringLiteral("1.0.6");
        info->build = 2000092217;
    }
    VXSetToolReportAssistant(&Assistant());
}

int ApimpGetFormatForLoad(CVXJob* job, const QString& reportFile, QString& outputFile, QString& converterFile,
                          const QString& defaultOutputFile, const QString& configDirectory, const QString&,
                          unsigned& toolCount, unsigned& unknownShapeCount, unsigned& flavor)
{
    // Set before anything can throw, so an early failure returns 0 together with the marker and
    // not with the caller's old path.
    outputFile = NotSaved();
    int result = 0;
    try {
        CVXToolListParser parser(job, configDirectory, 1);
        // Only 12 and 13 are taken over as the list type; any other incoming value leaves the
        // parser's own.
        if (flavor == 12 || flavor == 13)
            parser.SetListType(int(flavor));
        if (!converterFile.isEmpty() && converterFile != NotSaved()) {
            QString name = converterFile;
            if (!IsFile(name) && !NameHasPeriod(name)) {
                const QString ext = LoadAssistantStr(IDS_ALA_CNV_EXTENSION);
                name = WithExtension(converterFile, ext);
                // Three places are tried in turn: the name as given, the name with the extension,
                // and the same under prependDirPath. A name with a period is used only as given.
                if (!IsFile(name))
                    name = WithExtension(prependDirPath(converterFile), ext);
            }
            // A converter that cannot be read leaves the engine's defaults.
            parser.ReadConverterFile(name);
        }
        CVXALAPropertySheet sheet(job, &parser, LoadAssistantStr(IDS_ALA_SHEET_CAPTION));
        sheet.SetReportFile(reportFile);
        sheet.SetDefaultOutFile(defaultOutputFile);
        sheet.SetConverterFile(converterFile);
        std::unique_ptr<WizardPages> pages = AddWizardPages(sheet, job, parser);
        const int ended = sheet.DoModal();
        // The pages go while the sheet and the parser they work with still exist. The outcome is
        // read from those two alone.
        pages.reset();
        result = ApplySheetResult(ended, sheet, parser, defaultOutputFile, outputFile, converterFile, toolCount,
                                  unknownShapeCount, flavor);
    } catch (const std::bad_cast&) {
        Reporter(job).Warn(LoadAssistantStr(IDS_ALA_BAD_CAST), nullptr, 2, 0);
    } catch (const CVXException& e) {
        // Catch order matters from here on: std::bad_alloc is itself a std::exception, so it has
        // to be caught first to be passed on to the caller instead of ending in the general
        // message.
        vx::MessageBox(e.message(), vx::MB_OK);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        vx::MessageBox(QStringLiteral("Internal application error."), vx::MB_OK);
    }
    return result;
}

void ApimpCmdLineNonInteractive(CVXJob* job, char* converterFile, char* inputPattern, char* outputFile,
                                unsigned& flavor, unsigned char)
{
    RunBatch(job, Decode(converterFile), Decode(inputPattern), Decode(outputFile), flavor);
}

extern "C" int ApimpCmdLineNonInteractive(const char* converterFile, const char* inputPattern,
                                          const char* outputFile, int)
{
    IVXAppServices* app = VXGetProcessAppServices();
    CVXJob* job = app ? app->GetActiveJob() : nullptr;
    // The C entry point has no job argument and uses the application's active one. Without it
    // nothing runs, and the answer is 0, the same as for a failed conversion.
    if (!job)
        return 0;
    unsigned flavor = 0;
    RunBatch(job, Decode(converterFile), Decode(inputPattern), Decode(outputFile), flavor);
    return int(flavor);
}

extern "C" void ApimpCmdLineInteractive() {}

int ApimpFileContainsShapeNames(const QString& file, CVXJob* job)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        // An unreadable file gives 0 just like a file without shape names; the two differ only in
        // the warning.
        Reporter(job).WarnOpenFail(file, nullptr, 2, 0);
        return 0;
    }
    const CVXToolListParser parser(job, QString(), 1);
    QStringList keywords;
    for (const auto& entry : parser.GetKeywordTable())
        keywords << entry.second;
    // Built once from the second part of each keyword entry and then used for each line.
    const KeywordMatcher matcher(keywords);

    // The text is taken a line at a time through a window of 16 KiB: a line longer than that is
    // tested in pieces of the window's size. The window slides over a larger read buffer. Only
    // the file's head is read (kApimpShapeScanBytes): the rest of a huge file, or of a device
    // without end, is left unread.
    constexpr qsizetype kWindow = 16'384;
    constexpr qsizetype kBuffer = 1 << 20;
    // Text between pos and end is read but not yet tested. A refill starts when less than one
    // window of it is left.
    std::vector<char> buffer(size_t(kBuffer + kWindow));
    qsizetype pos = 0, end = 0;
    qint64 total = 0;
    bool atEnd = false;
    for (;;) {
        if (end - pos < kWindow && !atEnd) {
            // The untested rest moves to the front, so a line that straddles two reads is still
            // seen in one piece.
            std::memmove(buffer.data(), buffer.data() + pos, size_t(end - pos));
            end -= pos;
            pos = 0;
            while (end < kBuffer && !atEnd) {
                // Limits each read both to the space left below kBuffer and to what remains of the
                // scan limit, so total never goes beyond kApimpShapeScanBytes.
                const qint64 n = in.read(buffer.data() + end, std::min<qint64>(kBuffer - end, kApimpShapeScanBytes - total));
                if (n < 0) {
                    Reporter(job).WarnReadFail(file, nullptr, 2, 0);
                    return 0;
                }
                total += n;
                if (n == 0 || total >= kApimpShapeScanBytes)
                    atEnd = true;
                end += qsizetype(n);
            }
        }
        if (pos >= end)
            return 0;
        // Shorter than kWindow only at the end of the text, because the refill above has topped up
        // the buffer in all other cases.
        const qsizetype window = std::min(kWindow, end - pos);
        const char* w = buffer.data() + pos;
        const void* lf = std::memchr(w, '\n', size_t(window));
        // A CR ends a line only if the window holds no LF. Text with CR alone is therefore split
        // at each CR, while in "A\r\nB" the first piece is "A\r".
        const void* cr = lf ? nullptr : std::memchr(w, '\r', size_t(window));
        const char* stop = static_cast<const char*>(lf ? lf : cr);
        const qsizetype length = stop ? qsizetype(stop - w) : window;
        if (matcher.Matches(std::string_view(w, size_t(length))))
            return 1;
        // Steps over the line end as well, so an empty line still moves pos by one and the loop
        // cannot stall. A line of 20,000 bytes is taken as 16,384 and then 3,616.
        pos += stop ? length + 1 : length;
    }
}

char* get_cptr_in_apr_fname_fr_user(char* path)
{
    if (!path)
        return nullptr;
    // One byte of the buffer is kept for the closing zero. The limit applies to the encoded name,
    // in which a character outside ASCII can take several bytes.
    constexpr int kMaxPath = 255;
    // path is both input and output: the proposal is decoded here, before the answer overwrites
    // it.
    const QString given = QFile::decodeName(path);
    vx::FileDialogRequest request;
    request.mode = vx::FileDialogRequest::Open;
    request.title = FormatAssistantStr(IDS_ALA_OPEN_REPORT_TITLE, LoadAssistantStr(IDS_ALA_ASSISTANT_NAME));
    request.filters = QStringList{QStringLiteral("All Files (*)")};
    request.defaultSuffix = QStringLiteral("rep");
    request.mustExist = true;
    if (IsFile(given))
        request.ProposePath(QFileInfo(given).absoluteFilePath());
    const vx::FileDialogResult chosen = vx::GetUi().FileDialog(request);
    QByteArray result;
    if (chosen.accepted && !chosen.paths.isEmpty()) {
        result = QFile::encodeName(chosen.paths.first());
        // The caller's buffer holds 256 bytes: a longer path is refused, never cut.
        if (result.size() > kMaxPath) {
            vx::MessageBox(FormatAssistantStr(IDS_ALA_OPEN_PATH_TOO_LONG, kMaxPath),
                           vx::MB_OK | vx::MB_ICONEXCLAMATION);
            result.clear();
        }
    }
    // After a cancel or a refused path, result is empty: nothing is copied, and the caller gets
    // its own pointer back holding an empty string.
    std::memcpy(path, result.constData(), size_t(result.size()));
    path[result.size()] = '\0';
    return path;
}

QString ApimpConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

// Goes through the memorised entries in file order and returns the converter path of the first one
// that passes each test. An entry that fails at any step is skipped, so a deleted or damaged
// converter does not hide a later match. An empty result means no format matched, and flavor is
// then untouched.
QString ApimpMatchMemorisedFormat(const QString& configDirectory, const QByteArray& head, unsigned* flavor)
{
    QString folder = configDirectory;
    if (!folder.isEmpty() && !HasTrailingSlash(folder))
        folder += u'/';
    QFile file(folder + LoadAssistantStr(IDS_ALA_FORMAT_FILE_NAME));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = SplitLatin1Lines(file.readAll());
    const std::string_view text(head.constData(), size_t(head.size()));
    QStringList shapeNames;
    for (const QString& line : lines) {
        QString keywords, path;
        if (!SplitFormatEntry(line, keywords, path))
            continue;
        QStringList words;
        CVXToolListParser::SplitKeywordsSorted(keywords, words);
        // An entry without keywords has nothing to compare with the report, so it is not allowed
        // to match.
        if (words.isEmpty())
            continue;
        std::vector<bool> found;
        // Only the yes or no of MarkFound counts here; the flags in found are not used afterwards.
        if (!KeywordMatcher(words).MarkFound(text, found))
            continue;
        // No file name can hold a zero character, so such an entry names no converter.
        if (path.contains(QChar(0)))
            continue;
        // A path written on another system may separate its parts with '\'.
        path.replace(u'\\', u'/');
        // Relative paths count from the configuration folder, not from the process's working
        // directory.
        if (QDir::isRelativePath(path))
            path = folder + path;
        // Only a regular file can be a converter (never a device or a pipe).
        QFile converter(path);
        if (!QFileInfo(path).isFile() || !converter.open(QIODevice::ReadOnly))
            continue;
        // The names are fetched for the first entry that gets this far and reused for later ones,
        // so a report without a keyword match never builds a parser.
        if (shapeNames.isEmpty())
            shapeNames = CVXToolListParser(nullptr, QString(), 0).GetShapeNames();
        const ConverterParse parse = ParseConverterText(converter.readAll(), shapeNames);
        if (!parse.isConverter)
            continue;
        // The type comes from the converter's own content, so the caller learns what kind of list
        // the report makes without converting it.
        if (flavor)
            *flavor = unsigned(OutputListType(parse));
        return path;
    }
    return {};
}
