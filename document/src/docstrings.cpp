/*
 * Supplies the document's texts, either from the string table by id or as literals. Some literals
 * are complete, some are filled in here, and others are templates whose placeholders the caller
 * has to fill.
 */
#include "document/docstrings.h"

#include "foundation/stringcache.h"

QString DocStr(uint32_t id)
{
    return LoadStr(id);
}

namespace DocText {

// Formats 2 and 6 share .JOB, so the format can't be told from the extension alone. Any unknown
// number, as well as 0 and 1, gives the extension of the program's own workfile.
QString FormatExtension(int format)
{
    switch (format) {
    case 2:
    case 6:
        return QStringLiteral(".JOB");
    case 3:
        return QStringLiteral(".EDF");
    case 4:
        return QStringLiteral(".TAR");
    case 5:
        return QStringLiteral(".OBU");
    default:
        return QStringLiteral(".VWK");
    }
}

QString FormatName(int format)
{
    switch (format) {
    case 2:
        return QStringLiteral("Palvero");
    case 3:
        return QStringLiteral("EDIF");
    case 4:
        return QStringLiteral("ODB++");
    case 5:
        return QStringLiteral("Orbotech backup");
    case 6:
        return QStringLiteral("UCAM");
    default:
        return QStringLiteral("Tarvelon");
    }
}

// The caller fills %1 through QString::arg, as OnSaveDocument does with the format name.
QString SavingNotAvailable() { return QStringLiteral("Saving in the %1 format is not available."); }
QString AlreadyExists() { return QStringLiteral("%1 already exists.\nDo you want to replace it?"); }
// The placeholder is %s, which QString::arg doesn't replace, unlike the %1 in the neighbouring
// texts.
QString RevertQuestion() { return QStringLiteral("Do you wish to revert to the saved '%s'?"); }
QString Autosaving() { return QStringLiteral("Autosaving ..."); }
QString BackupFailed() { return QStringLiteral("Unable to create Backup copy"); }
QString ChooseDirectory() { return QStringLiteral("Please choose a proper directory to save the recovered files"); }
QString RecoverBrowseTitle() { return QStringLiteral("Directory for saving Recovered Files"); }
// Filled in here, so the caller gets finished text and must not call arg on it again.
QString RecoverTargetExists(const QString& target)
{
    return QStringLiteral("File \"%1\" already exists. Save to a different name").arg(target);
}
QString RecoverFailed(const QString& shortName) { return QStringLiteral("Unable to recover file \"%1\"").arg(shortName); }
QString RecoverFileLost(const QString& shortName)
{
    return QStringLiteral("The recovered file \"%1\" will be lost. Are you sure?").arg(shortName);
}
QString RecoverAllLost() { return QStringLiteral("Recovered files will be lost. Are you sure?"); }

} // namespace DocText
