#pragma once
// What the archive tests share: small archives written with libarchive's writer, and a cache
// folder of the test's own for what the unpacking writes.

#include "vxuz/vxcompress.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string>
#include <vector>

// The private unpacking folder lives under the cache location: point it into a folder of the
// test. Register once per test program with ::testing::AddGlobalTestEnvironment.
class CompressCacheEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->path()));
    }
    void TearDown() override
    {
        Compress_component_shutdown();
        m_dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

struct ArchiveMember {
    ArchiveMember(std::string n, std::string d, int t = AE_IFREG, std::string l = {})
        : name(std::move(n)), data(std::move(d)), type(t), link(std::move(l)) {}
    std::string name;
    std::string data;
    int type;
    std::string link; // the target of an AE_IFLNK member
};

enum class ArchiveKind { Tar, TarGz, Zip, Gz };

// Writes the members into dir/fileName as an archive of that kind; returns its path.
inline QString MakeArchive(const QTemporaryDir& dir, const QString& fileName, ArchiveKind kind,
                           const std::vector<ArchiveMember>& members)
{
    const QString path = dir.filePath(fileName);
    archive* a = archive_write_new();
    switch (kind) {
    case ArchiveKind::Tar: archive_write_set_format_pax_restricted(a); break;
    case ArchiveKind::TarGz:
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
        break;
    case ArchiveKind::Zip: archive_write_set_format_zip(a); break;
    case ArchiveKind::Gz:
        archive_write_set_format_raw(a);
        archive_write_add_filter_gzip(a);
        break;
    }
    EXPECT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const ArchiveMember& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.c_str());
        archive_entry_set_filetype(e, m.type);
        archive_entry_set_perm(e, 0644);
        if (m.type == AE_IFLNK)
            archive_entry_set_symlink(e, m.link.c_str());
        else
            archive_entry_set_size(e, static_cast<la_int64_t>(m.data.size()));
        archive_write_header(a, e);
        if (m.type == AE_IFREG)
            archive_write_data(a, m.data.data(), m.data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return path;
}
