#pragma once
// What every component library reports about itself at start-up, the data model's module
// entry points and its file-name helpers.

#include <QString>

#include <cstdint>

struct appinfo_struct {
    QString name;
    QString version;
    int32_t build = 0;
};

void JobObject_component_init(appinfo_struct* info, int);
void show_getdata_help(int helpId);
// Script run-time errors: recorded only (there is no script engine).
void vxb_error(int code);
int vxb_last_error();

// '/' is the only separator.
QString VXChangeFNameExt(const QString& path, const QString& ext);
bool IsDirectory(const QString& path);
bool FileExists(const QString& path);
QString VXGetFNameFromPath(const QString& path);
QString VXStripFNameExt(const QString& name);
bool HasTrailingSlash(const QString& path);
QString prependDirPath(const QString& name);
