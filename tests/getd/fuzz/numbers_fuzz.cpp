// Typed text through the fields of every numeric kind and unit: the exchange either accepts a
// value that lies inside the variable's range (and equals what the text says) or refuses and
// leaves the variable as it was. UBSan watches the conversions.

#include "gddialog.h"
#include "gdfields.h"
#include "gdrun.h"

#include "vxdb/vxdrawobj.h"

#include <QApplication>
#include <QLineEdit>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Types one fuzzer-made text into thirteen numeric fields of a single page and aborts as soon as a
// field breaks the contract. The page, its run and the variables are built once and live for the
// whole process, so each input starts from whatever values the earlier ones stored. For every
// field the text goes into the edit, one exchange runs, and the outcome is judged against a
// separate integer parser or against range and finiteness checks.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Variables {
    uint8_t uchar = 7;
    uint16_t ushort = 7;
    uint32_t ulong = 7;
    int16_t shortValue = 7;
    int8_t charValue = 7;
    float floatValue = 7;
    double doubleValue = 7;
    int32_t distance[3] = {7, 7, 7};
    int32_t area[3] = {7, 7, 7};
};

// The items hold addresses inside v and the page is initialised with the run, so a Harness must
// stay where it was built. Members are destroyed in reverse, which takes the page down before the
// run, and the run before the records and variables.
struct Harness {
    Variables v;
    GetdataItem items[13];
    std::unique_ptr<vxgd::CVXGetdata> run;
    std::unique_ptr<vxgd::CVXDialog> page;

    Harness()
    {
        const auto item = [](void* value, int kind, int param) {
            GetdataItem i;
            i.value = value;
            i.kind = uint8_t(kind);
            i.param = param;
            i.label = QStringLiteral("V");
            return i;
        };
        items[0] = item(&v.uchar, GD_UCHAR, 3);
        items[1] = item(&v.ushort, GD_USHORT, 5);
        items[2] = item(&v.ulong, GD_ULONG, 10);
        items[3] = item(&v.shortValue, GD_SHORT, 5);
        items[4] = item(&v.charValue, GD_CHAR, 3);
        items[5] = item(&v.floatValue, GD_FLOAT, 36);
        items[6] = item(&v.doubleValue, GD_DOUBLE, 36);
        // Param takes the values 36, 136 and 236, so distance and area are each tried with three
        // settings.
        for (int u = 0; u < 3; ++u) {
            items[7 + u] = item(&v.distance[u], GD_DISTANCE, u * 100 + 36);
            items[10 + u] = item(&v.area[u], GD_AREA, u * 100 + 36);
        }
        run = std::make_unique<vxgd::CVXGetdata>(nullptr, 0, items, 13);
        Check(run->BuildSetupItems());
        auto templ = std::make_unique<vxgd::CVXDlgTemplate>(run->Buttons(), false, QStringLiteral("Fuzz"));
        templ->SetLabelWidth(1);
        for (auto& s : run->SetupItems())
            templ->AddField(s, false);
        templ->Finish();
        page = std::make_unique<vxgd::CVXDialog>();
        page->Initialise(run.get(), std::move(templ), -1);
        // The dialog is never run, so its window is requested here for the loop to have edits to
        // type into.
        page->EnsureWindow();
    }
};

// Blanks, an optional sign, digits, blanks; unsigned kinds take no minus.
bool ParseInteger(const QString& text, long long& out, bool allowMinus)
{
    const QByteArray b = text.toUtf8();
    qsizetype s = 0, e = b.size();
    while (s < e && (b[s] == ' ' || b[s] == '\t'))
        ++s;
    while (e > s && (b[e - 1] == ' ' || b[e - 1] == '\t'))
        --e;
    const char* p = b.constData() + s;
    const char* end = b.constData() + e;
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no plus at all and no minus for an
    // unsigned type. A second sign, as in "+-5", therefore fails below.
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || (negative && !allowMinus))
        return false;
    unsigned long long magnitude = 0;
    auto [ptr, ec] = std::from_chars(p, end, magnitude, 10);
    // Trailing characters, as in "12a", leave ptr short of end. The bound of 2^62 keeps the cast
    // and the negation inside long long.
    if (ec != std::errc() || ptr != end || magnitude > (1ULL << 62))
        return false;
    out = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps references to argc and argv, so both must outlive it.
        static int argc = 1;
        static char name[] = "vxgd_numbers_fuzz";
        static char* argv[] = {name, nullptr};
        auto* a = new QApplication(argc, argv);
        // On Unix the application's constructor adopts the environment's locale, so the numeric
        // part is set back to "C" after it.
        std::setlocale(LC_NUMERIC, "C");
        return a;
    }();
    (void)app;
    static Harness h;
    if (size > 400)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const long long ranges[5][2] = {{0, 255}, {0, 65535}, {0, 4294967295LL}, {-32768, 32767}, {-128, 127}};
    for (int i = 0; i < 13; ++i) {
        vxgd::CVXFieldCtrl* field = h.page->Field(h.run->SetupItems()[size_t(i)].controlId);
        Check(field != nullptr);
        auto* edit = qobject_cast<QLineEdit*>(field->Widget());
        Check(edit != nullptr);
        // Four bytes cover more than the one- and two-byte kinds, so a refusal must leave the
        // adjoining bytes alone as well.
        const QByteArray before(static_cast<const char*>(h.items[i].value), i == 6 ? 8 : 4);
        edit->setText(text);
        // setText does not emit textEdited, so the signal a typing user would cause is sent by
        // hand.
        emit edit->textEdited(text);
        vx::DataExchange dx(h.page.get(), true);
        field->Exchange(dx);
        const bool unchanged = QByteArray(static_cast<const char*>(h.items[i].value), i == 6 ? 8 : 4) == before;
        if (i < 5) {
            long long n = 0;
            // The edit limits the digits it takes; compare with what it holds.
            const bool valid = ParseInteger(edit->text(), n, i != 2) && n >= ranges[i][0] && n <= ranges[i][1];
            Check(valid != dx.Failed());
            if (dx.Failed()) {
                Check(unchanged);
                continue;
            }
            long long now = 0;
            // Reading through the typed member keeps width and sign: a stored -5 in charValue
            // comes back as -5, not 251.
            switch (i) {
            case 0: now = h.v.uchar; break;
            case 1: now = h.v.ushort; break;
            case 2: now = h.v.ulong; break;
            case 3: now = h.v.shortValue; break;
            default: now = h.v.charValue; break;
            }
            Check(now == n);
        } else if (i == 5) {
            Check(dx.Failed() ? unchanged : std::isfinite(h.v.floatValue));
        } else if (i == 6) {
            Check(dx.Failed() ? unchanged : std::isfinite(h.v.doubleValue));
        } else if (i < 10) {
            // An accepted distance is checked against the coordinate limit only, not against the
            // number typed.
            Check(dx.Failed() ? unchanged : std::llabs(h.v.distance[i - 7]) <= kVXCoordLimit);
        } else if (dx.Failed()) {
            Check(unchanged);
        }
    }
    return 0;
}
