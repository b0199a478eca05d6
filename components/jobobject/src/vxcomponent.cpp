/*
 * Provides the component's name and version, help and script error calls that reach one
 * process-wide service or value, and helpers for paths that use '/' as separator.
 */
#include "vxdb/vxcomponent.h"

#include <QDir>
#include <QFileInfo>

#include "vxdb/vxappservices.h"

namespace {
int g_lastScriptError = 0;
}

void JobObject_component_init(appinfo_struct* info, int)
{
    if (!info)
        return;
    info->name = QStringLiteral("Job Data Model");
    info->version = QStringLiteral("1.0.6");
    info->build = 2000092217;
}

void show_getdata_help(int helpId)
{
    if (IVXAppServices* s = VXGetProcessAppServices())
        s->ShowHelp(helpId);
}

// Keeps only the latest code; reading it does not clear it.
void vxb_error(int code) { g_lastScriptError = code; }
int vxb_last_error() { return g_lastScriptError; }

// A dot counts only behind the first character of the last path part: "a.b/c" and "dir/.cap" have
// no extension, so the new one is appended. An empty ext removes the old one.
QString VXChangeFNameExt(const QString& path, const QString& ext)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A leading dot names the file; it is no extension.
    const QString base = dot > slash + 1 ? path.left(dot) : path;
    QString e = ext;
    if (!e.isEmpty() && !e.startsWith(QLatin1Char('.')))
        e.prepend(QLatin1Char('.'));
    return base + e;
}

bool IsDirectory(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

QString VXGetFNameFromPath(const QString& path)
{
    // Without a slash the search gives -1, so the whole path is returned.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString VXStripFNameExt(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? name.left(dot) : name;
}

bool HasTrailingSlash(const QString& path) { return path.endsWith(QLatin1Char('/')); }

// Empty and absolute names come back unchanged. Others go below the default directory or, if there
// is none, the current one.
QString prependDirPath(const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    QString dir;
    if (IVXAppServices* s = VXGetProcessAppServices())
        dir = s->GetDefaultDirectory(0);
    if (dir.isEmpty())
        dir = QDir::currentPath();
    if (!HasTrailingSlash(dir))
        dir += QLatin1Char('/');
    return dir + name;
}
