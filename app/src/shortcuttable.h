#pragma once
// The program's keyboard shortcuts: the accelerator records the main frame translates keys
// with, kept in the profile and in shortcut files, with the default table and two compatibility
// sets from the accelerator resources.

#include "vx/accelerator.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

inline constexpr uint32_t IDR_ACCEL_DEFAULT = 128;
inline constexpr uint32_t IDR_ACCEL_DOS = 340;
inline constexpr uint32_t IDR_ACCEL_V41 = 341;

class CVXShortcutTable {
public:
    CVXShortcutTable() = default;
    virtual ~CVXShortcutTable() = default;

    // A table holding the shortcuts the main frame uses now.
    static CVXShortcutTable CurrentShortcuts();

    const std::vector<vx::Accel>& Records() const { return m_records; }
    int GetSize() const { return int(m_records.size()); }
    // Later records move up.
    void RemoveAt(int index);
    // The first record of key's key and modifiers (the one that works), or -1.
    int FindKey(const vx::Accel& key) const;
    // Binds a key to a command: the key's records go and one record takes their place, so that
    // the new binding is the one that works.
    void Bind(const vx::Accel& key, uint16_t command);

    // Storing writes the count and the records into data. Loading replaces the records by those
    // of data; damaged data leaves them as they are, answers false and says why in problem.
    bool Serialize(QByteArray& data, bool storing, QString* problem = nullptr);
    // The file read or written now; empty when the table lives in the profile.
    QString GetFileName() const { return m_fileName; }
    // From the file while a file name is set, else from the profile. False when nothing was
    // loaded: no saved shortcuts, or a file that cannot be read or is damaged, which a message
    // names. The records stay as they were then.
    virtual bool Load();
    // To the file while a file name is set (replaced whole only once written), else to the
    // profile. False after a message when the file cannot be written.
    bool Save();
    // The main frame translates keys with these records from the next key on.
    void Install() const;
    void LoadDefaults();
    void ResetToDefaults() { LoadDefaults(); }
    bool LoadFromFile(const QString& path);
    bool SaveToFile(const QString& path);
    void LoadDosCompatible();
    void LoadV41Compatible();
    void Assign(const CVXShortcutTable& other) { m_records = other.m_records; }

private:
    void LoadResource(uint32_t id);

    std::vector<vx::Accel> m_records;
    QString m_fileName;
};

// Where the profile keeps the shortcuts.
QString ShortcutsSection();
QString ShortcutsKey();
