#pragma once
// The library's entry points. The program calls only Apimp_component_init, at start-up; the others
// are the assistant's interface for programs that load the library. The C++ functions keep their
// mangled names; the two plain entries are extern "C", found by dlsym under their bare names.

#include "vxai/vxaiexport.h"

#include <QString>

class CVXJob;
struct appinfo_struct;

// Result of ApimpGetFormatForLoad after Finish.
inline constexpr int kApimpFinished = 12325;

// Fills the record (name, version, build) and installs the assistant for the import library.
VXAI_EXPORT void Apimp_component_init(appinfo_struct* info, int);

// The wizard road: works out a report's format, converts it and can memorise the format.
// converterFile and outputFile use "not saved" for no file. 12325 after Finish, 0 after Cancel.
VXAI_EXPORT int ApimpGetFormatForLoad(CVXJob* job, const QString& reportFile, QString& outputFile,
                                      QString& converterFile, const QString& defaultOutputFile,
                                      const QString& configDirectory, const QString& unused, unsigned& toolCount,
                                      unsigned& unknownShapeCount, unsigned& flavor);

// The batch road: converts every report that matches the pattern with the converter file into
// the output file; flavour becomes the list type on success and is untouched otherwise.
VXAI_EXPORT void ApimpCmdLineNonInteractive(CVXJob* job, char* converterFile, char* inputPattern, char* outputFile,
                                            unsigned& flavor, unsigned char unused);

// How much of a file the shape-name scan reads: a tool report is small, and recognition runs the
// scan on every file it does not know (a huge or endless file must not stall it).
inline constexpr qint64 kApimpShapeScanBytes = qint64(4) << 20;

// 1 when the text file names aperture shapes in its first kApimpShapeScanBytes bytes, else 0.
VXAI_EXPORT int ApimpFileContainsShapeNames(const QString& file, CVXJob* job);

// Asks for a report file; path holds room for 256 bytes, in and out. Answers path.
VXAI_EXPORT char* get_cptr_in_apr_fname_fr_user(char* path);

extern "C" {
// The batch road on the application's active job: the flavour made, 0 on failure or without a job.
VXAI_EXPORT int ApimpCmdLineNonInteractive(const char* converterFile, const char* inputPattern,
                                           const char* outputFile, int unused);
// Does nothing.
VXAI_EXPORT void ApimpCmdLineInteractive();
}

// The folder of the memorised formats when no caller names one: the application's configuration
// folder.
VXAI_EXPORT QString ApimpConfigFolder();

// The converter file of the first memorised format whose keywords all occur as whole words (case
// ignored) in head, and the list type its converter makes; empty when none matches.
VXAI_EXPORT QString ApimpMatchMemorisedFormat(const QString& configDirectory, const QByteArray& head,
                                              unsigned* flavor);
