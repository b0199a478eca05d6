/*
 * Holds an editable list of accelerator records and moves it between the main frame, the
 * resources, the profile and shortcut files. Load and Save work on the file named by m_fileName,
 * or on the profile when that is empty; LoadFromFile and SaveToFile set the name for a single
 * call. Changes stay in the table until Install hands the records to the frame.
 */
#include "shortcuttable.h"

#include "savefile.h"
#include "shortcutfile.h"

#include "foundation/stringcache.h"
#include "vx/application.h"
#include "vx/frame.h"
#include "vx/messagebox.h"
#include "vx/profile.h"
#include "vx/resources.h"

#include <QFile>

#include <algorithm>

namespace {

// Leaves out FNOINVERT, so a record that Bind stored with that flag still matches a freshly
// pressed key without it.
constexpr uint8_t kKeyFlags = vx::FVIRTKEY | vx::FSHIFT | vx::FCONTROL | vx::FALT;

void Report(const QString& text)
{
    MessageBoxText(text, vx::MB_OK | vx::MB_ICONEXCLAMATION);
}

} // namespace

QString ShortcutsSection()
{
    return QStringLiteral("Shortcuts");
}

QString ShortcutsKey()
{
    return QStringLiteral("Table");
}

// A copy, so edits do not reach the frame before Install. Without a main window the table is
// empty.
CVXShortcutTable CVXShortcutTable::CurrentShortcuts()
{
    CVXShortcutTable table;
    if (vx::MDIFrameWnd* frame = vx::MainWnd())
        table.m_records = frame->GetAccelerators().Records();
    return table;
}

// An index out of range is ignored. Later records move down by one, so indexes taken earlier are
// no longer valid.
void CVXShortcutTable::RemoveAt(int index)
{
    if (index >= 0 && index < GetSize())
        m_records.erase(m_records.begin() + index);
}

int CVXShortcutTable::FindKey(const vx::Accel& key) const
{
    for (int i = 0; i < GetSize(); ++i) {
        const vx::Accel& r = m_records[size_t(i)];
        if ((r.fVirt & kKeyFlags) == (key.fVirt & kKeyFlags) && r.key == key.key)
            return i;
    }
    return -1;
}

// Drops all records with this key before adding the new one, so a key runs one command while a
// command may have several keys. If Ctrl+K ran 300, binding it to 400 leaves only the record for
// 400.
void CVXShortcutTable::Bind(const vx::Accel& key, uint16_t command)
{
    std::erase_if(m_records, [&](const vx::Accel& r) {
        return (r.fVirt & kKeyFlags) == (key.fVirt & kKeyFlags) && r.key == key.key;
    });
    m_records.push_back(vx::Accel{uint8_t(key.fVirt | vx::FNOINVERT), key.key, command});
}

// When loading, m_records is replaced only after all the data has been read, so damaged data
// leaves the table as it was.
bool CVXShortcutTable::Serialize(QByteArray& data, bool storing, QString* problem)
{
    if (storing) {
        data = WriteShortcutRecords(m_records);
        return true;
    }
    std::optional<std::vector<vx::Accel>> records = ReadShortcutRecords(data, problem);
    if (!records)
        return false;
    m_records = std::move(*records);
    return true;
}

// False means that the records are unchanged. A profile without saved shortcuts is an ordinary
// case and gives no message, unlike a file that can not be opened or damaged data.
bool CVXShortcutTable::Load()
{
    QByteArray data;
    QString problem;
    if (!m_fileName.isEmpty()) {
        QFile file(m_fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            Report(QStringLiteral("Can not open the shortcut file %1: %2.").arg(m_fileName, file.errorString()));
            return false;
        }
        data = file.readAll();
        if (!Serialize(data, false, &problem)) {
            Report(QStringLiteral("The shortcut file %1 can not be loaded: %2.").arg(m_fileName, problem));
            return false;
        }
        return true;
    }
    const std::optional<QByteArray> saved = vx::AppProfile().GetProfileBinary(ShortcutsSection(), ShortcutsKey());
    if (!saved)
        return false;
    data = *saved;
    if (!Serialize(data, false, &problem)) {
        Report(QStringLiteral("The keyboard shortcuts saved in %1 can not be loaded: %2. The default shortcuts are used.")
                   .arg(vx::AppProfile().FileName(), problem));
        return false;
    }
    return true;
}

bool CVXShortcutTable::Save()
{
    QByteArray data;
    Serialize(data, true);
    if (m_fileName.isEmpty()) {
        vx::AppProfile().WriteProfileBinary(ShortcutsSection(), ShortcutsKey(), data);
        vx::AppProfile().Flush();
        return true;
    }
    // The old file stays until the new one is whole.
    QString error;
    if (!WriteFileAtomically(m_fileName, data, &error)) {
        Report(QStringLiteral("The shortcut file %1 can not be saved: %2.").arg(m_fileName, error));
        return false;
    }
    return true;
}

void CVXShortcutTable::Install() const
{
    if (vx::MDIFrameWnd* frame = vx::MainWnd())
        frame->SetAccelerators(vx::AcceleratorTable(m_records));
}

// Replaces all the records; an id without an accelerator table leaves the list empty.
void CVXShortcutTable::LoadResource(uint32_t id)
{
    const std::vector<vx::Accel>* records = vx::Resources().Accelerators(id);
    m_records = records ? *records : std::vector<vx::Accel>();
}

void CVXShortcutTable::LoadDefaults()
{
    LoadResource(IDR_ACCEL_DEFAULT);
}

// The name is cleared whether or not the load succeeds; if it stayed, the next Save would write to
// this file instead of the profile.
bool CVXShortcutTable::LoadFromFile(const QString& path)
{
    m_fileName = path;
    const bool loaded = Load();
    m_fileName.clear();
    return loaded;
}

bool CVXShortcutTable::SaveToFile(const QString& path)
{
    m_fileName = path;
    const bool saved = Save();
    m_fileName.clear();
    return saved;
}

void CVXShortcutTable::LoadDosCompatible()
{
    LoadResource(IDR_ACCEL_DOS);
}

void CVXShortcutTable::LoadV41Compatible()
{
    LoadResource(IDR_ACCEL_V41);
}
