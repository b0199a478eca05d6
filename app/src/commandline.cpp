/*
 * Each argument is offered first to this program's own options, and what they do not recognise
 * goes on to the framework's parser. Some flags take their value from the following plain
 * argument, which m_nNextPlain remembers between calls, so arguments must be parsed in
 * command-line order.
 */
#include "commandline.h"

#include "foundation/stringcache.h"
#include "vx/messagebox.h"

CVXCommandLineInfo::CVXCommandLineInfo(IVXAppServices* app) : m_pApp(app)
{
}

void CVXCommandLineInfo::ParseParam(const QString& param, bool isFlag, bool isLast)
{
    const bool handled = isFlag ? ParseFlag(param) : ParsePlainParam(param);
    if (!handled)
        vx::CommandLineInfo::ParseParam(param, isFlag, isLast);
}

bool CVXCommandLineInfo::ParseFlag(const QString& flag)
{
    // The lower-cased copy is for matching only; values are cut from the original text.
    const QString lower = flag.toLower();
    if (lower == u"wk" || lower == u"wk!") {
        m_nNextPlain = 1;
        return true;
    }
    if (lower.startsWith(u"-demo=")) {
        // Skips the 6 characters of "-demo=". One dash has already been removed, so --demo=Jobs
        // arrives as "-demo=Jobs" and gives "Jobs".
        m_strDemoFolder = flag.mid(6);
        m_nShellCommand = FileNew;
        return true;
    }
    if (lower.startsWith(u"wk!")) {
        // The path keeps its case: a lower-cased path would name another file here.
        m_strFileName = flag.mid(3);
        m_nShellCommand = FileOpen;
        return true;
    }
    if (lower == u"memdebug" || lower == u"memdebug!") {
        MessageBoxText(QStringLiteral("ZUL - the -MEMDEBUG! command line flag is not yet implemented"));
        return true;
    }
    if (lower == u"nobanner" || lower == u"nobanner!") {
        MessageBoxText(QStringLiteral("ZUL - the -NOBANNER! command line flag is not yet implemented"));
        return true;
    }
    if (lower == u"vxbsyms" || lower.startsWith(u"vxbsyms!"))
        return true;
    if (lower.startsWith(u"vxbcompile!")) {
        m_bCompileScript = true;
        // The prefix is 11 characters long, so "vxbcompile!a.bas" gives "a.bas", while the bare
        // flag waits for the next plain argument.
        if (flag.size() > 11)
            m_strScriptName = flag.mid(11);
        else
            m_nNextPlain = 2;
        return true;
    }
    if (lower == u"vxb" || lower == u"vxb!") {
        m_bRunScript = true;
        m_nNextPlain = 2;
        return true;
    }
    if (lower.startsWith(u"vxb!")) {
        m_bRunScript = true;
        m_strScriptName = flag.mid(4);
        return true;
    }
    return false;
}

bool CVXCommandLineInfo::ParsePlainParam(const QString& param)
{
    const int expected = m_nNextPlain;
    // The expectation is cleared at once, so it applies to one plain argument and later ones reach
    // the framework.
    m_nNextPlain = 0;
    if (expected == 1) {
        m_strFileName = param;
        m_nShellCommand = FileOpen;
        return true;
    }
    if (expected == 2) {
        m_strScriptName = param;
        return true;
    }
    return false;
}
