#pragma once
// The program's command line: the framework's (a plain argument is the workfile to open) plus
// the workfile option, the demo job and the script options, whose arguments are consumed so that
// they are not taken for files.

#include "vx/application.h"

class IVXAppServices;

class CVXCommandLineInfo : public vx::CommandLineInfo {
public:
    explicit CVXCommandLineInfo(IVXAppServices* app = nullptr);

    void ParseParam(const QString& param, bool isFlag, bool isLast) override;

    // `--demo=FOLDER`: a new job made of the folder's layer files.
    QString m_strDemoFolder;
    bool m_bRunScript = false;
    bool m_bCompileScript = false;
    QString m_strScriptName;
    // 0 none, 1 the next plain argument is the workfile, 2 it is the script name.
    int m_nNextPlain = 0;
    IVXAppServices* m_pApp;

private:
    bool ParseFlag(const QString& flag);
    bool ParsePlainParam(const QString& param);
};
