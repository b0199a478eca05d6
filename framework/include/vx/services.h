#pragma once
// What the program's main() installs once the QApplication exists: the delivery of posted
// messages, the widget prompter and the resources compiled in under resourceRoot (the
// executable links the resources object library). Help and the platform dialogs default to
// their Qt implementations.

#include <QString>

namespace vx {

void InstallProgramServices(const QString& resourceRoot = QStringLiteral(":/lumora"));

} // namespace vx
