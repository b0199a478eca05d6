/*
 * Gathers the name, version and build of the program, its platform and its component libraries,
 * and hands them out by number or as title texts. The getters call Fill first, so the first
 * question asked of the table runs the component initialisations and later ones read the stored
 * records. The free functions at the end forward to the single table that ProgramComponents makes
 * on its first call. The LUMORA_HAVE macros decide at build time whether a library reports for
 * itself or gets a fixed record.
 */
#include "componenttable.h"

#include "foundation/stringcache.h"

#include "vxai/vxapimp.h"
#include "vxip/vxinputs.h"
#include "vxuz/vxcompress.h"
#ifdef LUMORA_HAVE_VXGD45D
#include "vxgd/getdata.h"
#endif

#include <QCoreApplication>

#ifdef LUMORA_HAVE_VXJE45D
void JobEdit_component_init(appinfo_struct* info, int);
#endif
#ifdef LUMORA_HAVE_VXRS45D
void RepairStation_component_init(appinfo_struct* info, int);
#endif
#ifdef LUMORA_HAVE_VXCE45D
void contour_component_init(appinfo_struct* info, int);
#endif

namespace {

// The record of a library that is not part of this build yet.
ComponentInitFunction Standing(const char* name)
{
    // The closure keeps the pointer and not the characters, so name must outlive the table; the
    // string literals passed below do.
    return [name](appinfo_struct* info, int) {
        info->name = QString::fromLatin1(name);
        info->version = QStringLiteral("1.0.6");
        info->build = kComponentBuild;
    };
}

} // namespace

ComponentInfoTable::ComponentInfoTable(QString appTitle, QString appVersion, std::vector<ComponentInitFunction> inits,
                                       std::function<void()> afterInit)
    : m_appTitle(std::move(appTitle)), m_appVersion(std::move(appVersion)), m_inits(std::move(inits)),
      m_afterInit(std::move(afterInit))
{
}

void ComponentInfoTable::Fill()
{
    if (m_filled)
        return;
    // m_lastIndex follows the newest record, so the count is m_lastIndex + 1, and 0 while it still
    // holds its initial -1.
    auto append = [this](const appinfo_struct& info) {
        m_records.push_back(Record{info.name, info.version, QString::number(info.build)});
        m_lastIndex = int(m_records.size()) - 1;
    };
    appinfo_struct info;
    info.name = m_appTitle;
    info.version = m_appVersion;
    info.build = kComponentBuild;
    append(info);
    info.name = LoadStr(20351);
    info.version = QStringLiteral("1.0.6");
    info.build = kComponentBuild;
    append(info);
    // Each component gets the record as the previous one left it and overwrites what it reports.
    for (const ComponentInitFunction& init : m_inits) {
        // The order of m_inits fixes the numbers scripts use: the program is 1, the platform 2,
        // and the first initialisation fills record 3.
        init(&info, 12);
        append(info);
    }
    if (m_afterInit)
        m_afterInit();
    // Set last, so Filled() still answers false while the initialisations and m_afterInit run.
    m_filled = true;
}

// With the eight initialisations of ProgramComponents the count is 10.
int ComponentInfoTable::GetComponentCount()
{
    Fill();
    return m_lastIndex + 1;
}

const ComponentInfoTable::Record* ComponentInfoTable::At(int n)
{
    Fill();
    // With ten records m_lastIndex is 9: 1 and 10 pass, 0 and 11 raise the error.
    if (n < 1 || n > m_lastIndex + 1) {
        vxb_error(kScriptErrorIndex);
        return nullptr;
    }
    // The pointer stays valid because records are added in Fill alone, which does its work once.
    return &m_records[size_t(n - 1)];
}

QString ComponentInfoTable::GetComponentName(int n)
{
    const Record* r = At(n);
    return r ? r->name : QString();
}

QString ComponentInfoTable::GetComponentVersion(int n)
{
    const Record* r = At(n);
    return r ? r->version : QString();
}

QString ComponentInfoTable::GetComponentBuild(int n)
{
    const Record* r = At(n);
    return r ? r->build : QString();
}

QString ComponentInfoTable::GetProductTitle()
{
    Fill();
    // front() needs at least one record; Fill appends the program's own before anything else.
    return m_records.front().name + LoadStr(20006);
}

QString ComponentInfoTable::GetProductVersionLine()
{
    Fill();
    return FormatStr(20007, m_records.front().version, m_records.front().build);
}

ComponentInfoTable& ProgramComponents()
{
    static ComponentInfoTable table(
        QStringLiteral("Lumora"), QStringLiteral(LUMORA_VERSION),
        {
            JobObject_component_init,
#ifdef LUMORA_HAVE_VXJE45D
            JobEdit_component_init,
#else
            Standing("Editing Library"),
#endif
#ifdef LUMORA_HAVE_VXRS45D
            RepairStation_component_init,
#else
            Standing("Repair Station"),
#endif
            inputs_component_init,
            Apimp_component_init,
            Compress_component_init,
#ifdef LUMORA_HAVE_VXCE45D
            contour_component_init,
#else
            Standing("Contour Component"),
#endif
#ifdef LUMORA_HAVE_VXGD45D
            getdata_component_init,
#else
            Standing("Dynamic Dialogs"),
#endif
        },
        [] {
#ifdef LUMORA_HAVE_VXGD45D
            // Runs as afterInit, so getdata_component_init has already been called when the help
            // function is handed over.
            GetdataHelpInit(show_getdata_help);
#endif
        });
    return table;
}

int GetComponentCount() { return ProgramComponents().GetComponentCount(); }
QString GetComponentName(int n) { return ProgramComponents().GetComponentName(n); }
QString GetComponentVersion(int n) { return ProgramComponents().GetComponentVersion(n); }
QString GetComponentBuild(int n) { return ProgramComponents().GetComponentBuild(n); }
QString GetProductTitle() { return ProgramComponents().GetProductTitle(); }
QString GetProductVersionLine() { return ProgramComponents().GetProductVersionLine(); }
