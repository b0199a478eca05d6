/*
 * Holds the program's editing flags and default directories in memory and keeps them in the
 * application profile. LoadStartupSettings fills the memory copy, the getters read only that copy,
 * and the Save functions update both places. SetDefaultDirectory changes memory alone, so its
 * effect ends with the session. Directories are checked against the disk before they are accepted.
 */
#include "foundation/vxsettings.h"

#include "foundation/vxprofilekeys.h"
#include "vx/profile.h"
#include "vxdb/vxcomponent.h"

#include <QDir>
#include <QStandardPaths>

#include <array>

namespace {

struct PathKindInfo {
    const char* filterName;
    const char* key;
};

// Indexed directly by path kind, so the order of the rows must follow the kind numbers.
constexpr std::array<PathKindInfo, PATH_KIND_COUNT> kPathKinds = {{
    {"Job Files", "JOB-PATH"},
    {"Export Files", "EXPORT-PATH"},
    {"Lumora-Basic Script Files", "SCRIPT-PATH"},
    {"Zorizura Files", "ZORIZURA-PATH"},
    {"Dizade Files", "DIZADE-PATH"},
    {"Vudizuv Files", "VUDIZUV-PATH"},
    {"Palvero Files", "PALVERO-PATH"},
}};

// The initial values match the defaults that LoadStartupSettings passes to ReadFlag, so the
// getters give the same answers before loading as with an empty profile.
struct Settings {
    bool rtDblClickZoom = false;
    bool autoMaximize = false;
    bool leftClickSelect = true;
    std::array<QString, PATH_KIND_COUNT> filterNames;
    std::array<QString, PATH_KIND_COUNT> directories;
};

Settings& TheSettings()
{
    static Settings settings;
    return settings;
}

bool ValidKind(int kind)
{
    return kind >= 0 && kind < PATH_KIND_COUNT;
}

// Only a stored 1 means on; any other number, such as 2, reads as off.
bool ReadFlag(const char* key, int defaultValue)
{
    return vx::AppProfile().GetProfileInt(SettingsSection(), QString::fromLatin1(key), defaultValue) == 1;
}

void WriteFlag(const char* key, bool on)
{
    vx::AppProfile().WriteProfileInt(SettingsSection(), QString::fromLatin1(key), on ? 1 : 0);
}

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

bool RtDblClickZoom() { return TheSettings().rtDblClickZoom; }
bool AutoMaximize() { return TheSettings().autoMaximize; }
bool LeftClickSelect() { return TheSettings().leftClickSelect; }

void SaveRtDblClickZoom(bool on)
{
    WriteFlag("RTDBLCLICKZOOM", on);
    TheSettings().rtDblClickZoom = on;
}

void SaveAutoMaximize(bool on)
{
    WriteFlag("AUTOMAXIMIZE", on);
    TheSettings().autoMaximize = on;
}

void SaveLeftClickSelect(bool on)
{
    WriteFlag("LEFTCLICKSELECT", on);
    TheSettings().leftClickSelect = on;
}

bool LoadStartupSettings(const std::function<bool()>& buildCommandTable)
{
    Settings& s = TheSettings();
    s.rtDblClickZoom = ReadFlag("RTDBLCLICKZOOM", 0);
    s.autoMaximize = ReadFlag("AUTOMAXIMIZE", 0);
    s.leftClickSelect = ReadFlag("LEFTCLICKSELECT", 1);
    // The flags are already loaded here, so the callback can read them. A missing callback counts
    // as success, and the directories are loaded even when the callback fails.
    const bool built = buildCommandTable ? buildCommandTable() : true;
    for (int kind = 0; kind < PATH_KIND_COUNT; ++kind)
        LoadDefaultDirectory(kind, &s.filterNames[size_t(kind)], &s.directories[size_t(kind)]);
    return built;
}

int GetPathKindCount()
{
    return PATH_KIND_COUNT;
}

int GetPathKind(int position)
{
    return ValidKind(position) ? position : -1;
}

QString PathKindFilterName(int kind)
{
    return ValidKind(kind) ? QString::fromLatin1(kPathKinds[size_t(kind)].filterName) : QString();
}

// Reads the profile, not the copy in memory, and either output may be null. An invalid kind leaves
// both outputs untouched.
void LoadDefaultDirectory(int kind, QString* filterName, QString* directory)
{
    if (!ValidKind(kind))
        return;
    const QString documents = DocumentsFolder();
    if (filterName)
        *filterName = PathKindFilterName(kind);
    QString path = vx::AppProfile().GetProfileString(SettingsSection(), QString::fromLatin1(kPathKinds[size_t(kind)].key),
                                                     documents);
    // A stored directory that no longer exists is replaced in the result only; the profile entry
    // stays as it was.
    if (!IsDirectory(path))
        path = documents;
    if (directory)
        *directory = path;
}

// The reference points into the shared settings, so a later set or save of the same kind changes
// the text behind it.
const QString& GetDefaultDirectory(int kind)
{
    static const QString none;
    return ValidKind(kind) ? TheSettings().directories[size_t(kind)] : none;
}

void SetDefaultDirectory(int kind, const QString& path)
{
    QString found;
    if (ValidKind(kind) && ValidateDirectory(path, &found))
        TheSettings().directories[size_t(kind)] = found;
}

// Stores the directory that was found, which may be the parent of the given path. When neither
// exists, memory and profile both keep their old values.
void SaveDefaultDirectory(int kind, const QString& path)
{
    QString found;
    if (!ValidKind(kind) || !ValidateDirectory(path, &found))
        return;
    QString inUse;
    if (ValidateDirectory(found, &inUse))
        TheSettings().directories[size_t(kind)] = inUse;
    vx::AppProfile().WriteProfileString(SettingsSection(), QString::fromLatin1(kPathKinds[size_t(kind)].key), found);
}

// Accepts the path itself or, failing that, its parent, but climbs no further. If /jobs/old
// exists, the file path /jobs/old/a.job gives /jobs/old. On failure found is not written.
bool ValidateDirectory(const QString& path, QString* found)
{
    if (!path.isEmpty() && IsDirectory(path)) {
        *found = path;
        return true;
    }
    const QString parent = ParentDirectory(path);
    if (!parent.isEmpty() && IsDirectory(parent)) {
        *found = parent;
        return true;
    }
    return false;
}

// Cuts at the last forward slash. "/data/jobs" gives "/data", while "/data" and a name without a
// slash both give an empty string.
QString ParentDirectory(const QString& path)
{
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? QString() : path.left(at);
}
