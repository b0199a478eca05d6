#pragma once
// The texts of the document, its template and the recovery: those with an id come from the
// program's string table, the others are below.

#include <QString>

#include <cstdint>

inline constexpr uint32_t IDR_VWKTYPE = 129;
inline constexpr uint32_t IDS_FILTER_OPEN_WORKFILES = 20185;
inline constexpr uint32_t IDS_FILTER_SAVE_WORKFILE = 20186;
inline constexpr uint32_t IDS_FILTER_EDIF = 20187;
inline constexpr uint32_t IDS_FILTER_PALVERO = 20188;
inline constexpr uint32_t IDS_WORKFILE_EXT = 20189;
inline constexpr uint32_t IDS_FILTER_ALL = 20190;
inline constexpr uint32_t IDS_NOT_NATIVE_FORMAT = 20191;
inline constexpr uint32_t IDS_SAVE_AS_EXT = 20194;
inline constexpr uint32_t IDS_HAS_BEEN_CHANGED = 20195;
inline constexpr uint32_t IDS_FILTER_UCAM = 20232;
inline constexpr uint32_t IDS_PROPERTIES = 20256;
inline constexpr uint32_t IDS_FILTER_ODB = 20291;
inline constexpr uint32_t IDS_FILTER_ORBOTECH = 20293;
inline constexpr uint32_t IDS_MERGE_JOB = 20377;

// The string-table text of id (empty when the table has none).
QString DocStr(uint32_t id);

// Texts without a string id.
namespace DocText {
QString FormatExtension(int format);     // ".VWK", ".JOB", ".EDF", ".TAR", ".OBU"
QString FormatName(int format);          // "Palvero", "ODB++", "Orbotech backup", ...
QString SavingNotAvailable();            // "Saving in the %1 format is not available."
QString AlreadyExists();                 // "%1 already exists.\nDo you want to replace it?"
QString RevertQuestion();                // "Do you wish to revert to the saved '%s'?"
QString Autosaving();                    // "Autosaving ..."
QString BackupFailed();                  // "Unable to create Backup copy"
QString ChooseDirectory();               // "Please choose a proper directory to save the recovered files"
QString RecoverBrowseTitle();            // "Directory for saving Recovered Files"
QString RecoverTargetExists(const QString& target);
QString RecoverFailed(const QString& shortName);
QString RecoverFileLost(const QString& shortName);
QString RecoverAllLost();                // "Recovered files will be lost. Are you sure?"
} // namespace DocText
