#pragma once
// The table of the components the program is built from: one record (name, version, build) for
// the program, one for the platform and one per component library, filled once on first use by
// calling each library's initialisation in a fixed order.

#include "vxdb/vxcomponent.h"

#include <QString>

#include <functional>
#include <vector>

using ComponentInitFunction = std::function<void(appinfo_struct*, int)>;

class ComponentInfoTable {
public:
    struct Record {
        QString name;
        QString version;
        QString build; // the build number in decimal
    };

    // afterInit runs once after the last component (the dynamic dialogs get their help function).
    ComponentInfoTable(QString appTitle, QString appVersion, std::vector<ComponentInitFunction> inits,
                       std::function<void()> afterInit = {});

    int GetComponentCount();
    // n from 1 to the count; any other n raises scripting error 201 and gives an empty text.
    QString GetComponentName(int n);
    QString GetComponentVersion(int n);
    QString GetComponentBuild(int n);
    QString GetProductTitle();
    QString GetProductVersionLine();
    bool Filled() const { return m_filled; }

private:
    void Fill();
    const Record* At(int n);

    QString m_appTitle;
    QString m_appVersion;
    std::vector<ComponentInitFunction> m_inits;
    std::function<void()> m_afterInit;
    bool m_filled = false;
    int m_lastIndex = -1;
    std::vector<Record> m_records;
};

inline constexpr int kComponentBuild = 2000092217;
inline constexpr int kScriptErrorIndex = 201;

// The program's own table: the data model, editing, repair station, import, tool-table import
// assistant, compression, contour and dynamic dialogs, in that order.
ComponentInfoTable& ProgramComponents();
int GetComponentCount();
QString GetComponentName(int n);
QString GetComponentVersion(int n);
QString GetComponentBuild(int n);
QString GetProductTitle();
QString GetProductVersionLine();
