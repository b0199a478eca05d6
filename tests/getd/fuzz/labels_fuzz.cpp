// Label sets (one per line) through the group split and the mnemonics: pages keep their count
// and names, every position lies inside its label, no label gets a second '&', and the library
// chooses as the literal steps do.

#include "gdmnemonics.h"
#include "gdrun.h"
#include "mnemonics_reference.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    const QStringList labels = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
    if (labels.size() > 600)
        return 0;

    QStringList pages(labels.size(), QStringLiteral("General"));
    if (labels.size() > 1 && !labels[0].isEmpty())
        pages[0] = labels[0].left(1) == QStringLiteral("#") ? QStringLiteral("Own") : pages[0];
    const QStringList before = pages;
    const bool split = vxgd::SplitRepeatingGroups(labels, pages, QStringLiteral("General"), QStringLiteral("Setup"),
                                                  QStringLiteral("Page"));
    Check(pages.size() == labels.size());
    if (!split)
        Check(pages == before);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        Check(pages[i] == before[i] || pages[i] == QStringLiteral("Setup") || pages[i].startsWith(QStringLiteral("Page ")));
    }

    std::vector<vxgd::MnemonicEntry> entries;
    for (const char* b : {"&OK", "&Cancel", "&Help", "&Print..."})
        entries.push_back({QString::fromLatin1(b), -1});
    for (const QString& l : labels)
        entries.push_back({l, -1});
    std::vector<vxgd::MnemonicEntry> reference = entries;
    vxgd::AssignMnemonics(entries);
    for (const vxgd::MnemonicEntry& e : entries) {
        Check(e.position >= -1 && e.position < e.label.size());
        if (e.label.contains(u'&')) {
            Check(e.position == e.label.indexOf(u'&'));
            Check(vxgd::InsertMnemonic(e.label, e.position) == e.label);
        } else {
            Check(vxgd::InsertMnemonic(e.label, e.position).count(u'&') == (e.position >= 0 ? 1 : 0));
        }
    }
    // The literal steps are slow; compare on the smaller sets.
    if (labels.size() <= 60) {
        gdtest::ReferenceAssignMnemonics(reference);
        for (size_t i = 0; i < entries.size(); ++i)
            Check(entries[i].position == reference[i].position);
    }
    return 0;
}
