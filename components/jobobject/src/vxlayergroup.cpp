/*
 * Turns layer group text such as "L1-L4, !L2" into a sorted set of data layer indices, and turns
 * such a set back into text. A group of style 3 answers from its stored set, while other styles
 * hand their text to a parser built for the call. CheckSyntax and Evaluate share one Parse pass,
 * in which a small lexer walks the text and each term is added to or taken from a running set.
 * Parse delivers its set only on success. Layers are numbered from 1 in the text but from 0 in the
 * sets.
 */
#include "vxdb/vxlayergroup.h"

#include <algorithm>

#include "vxdb/vxjob.h"

// The binary search relies on m_layers being sorted and free of duplicates, which Add and Remove
// keep true.
bool CVXLayerSet::Contains(int layer) const
{
    return std::binary_search(m_layers.begin(), m_layers.end(), layer);
}

// Inserting at the lower bound keeps the order, and a layer already present is left alone.
// FabricateText also needs this order to find runs of neighbouring layers.
void CVXLayerSet::Add(int layer)
{
    auto it = std::lower_bound(m_layers.begin(), m_layers.end(), layer);
    if (it == m_layers.end() || *it != layer)
        m_layers.insert(it, layer);
}

void CVXLayerSet::Remove(int layer)
{
    auto it = std::lower_bound(m_layers.begin(), m_layers.end(), layer);
    if (it != m_layers.end() && *it == layer)
        m_layers.erase(it);
}

CVXLayerGroup::CVXLayerGroup(const QString& text, int style, int flags) : m_text(text), m_style(style), m_flags(flags) {}

// Style 3 stores the layer index itself, so later evaluation does not depend on the text. When
// there is no layer to name, the text falls back to the number, so index 4 reads L5.
CVXLayerGroup::CVXLayerGroup(CVXJob* job, int dataLayer, int style) : m_style(style)
{
    const CVXDataLayer* d = job ? job->GetNthDataLayer(dataLayer) : nullptr;
    m_text = d ? d->GetStrShortText() : QStringLiteral("L%1").arg(dataLayer + 1);
    if (style == 3)
        m_set.Add(dataLayer);
}

// Returns the number of layers in out. Text that does not parse gives 0 and an empty set, just
// like a group that matches nothing, and no message is shown because the error text stays in the
// local err.
int CVXLayerGroup::Evaluate(CVXJob* job, CVXLayerSet& out) const
{
    out.Clear();
    if (m_style == 3) {
        out = m_set;
        return out.GetCount();
    }
    CVXLayerGroupParser parser(job, *this, m_flags | 2);
    QString err;
    if (!parser.Evaluate(out, &err)) {
        out.Clear();
        return 0;
    }
    return out.GetCount();
}

// The group's own flags are joined with the caller's. Flag 1 accepts empty text, flag 2 holds back
// the warning, and flag 4 drops absent or blank layers from the result.
CVXLayerGroupParser::CVXLayerGroupParser(CVXJob* job, const CVXLayerGroup& group, int flags)
    : m_job(job), m_text(group.GetText()), m_flags(flags | group.GetFlags())
{
}

// A null set makes Parse check the text without delivering a result; flag 1 still decides whether
// empty text passes.
int CVXLayerGroupParser::CheckSyntax()
{
    QString err;
    return Parse(nullptr, &err) ? 1 : 0;
}

int CVXLayerGroupParser::Evaluate(CVXLayerSet& out, QString* err)
{
    QString message;
    out.Clear();
    if (Parse(&out, &message))
        return 1;
    out.Clear();
    // A caller that passes err receives the message there and no warning appears. Otherwise the
    // job warns, unless flag 2 is set.
    if (err)
        *err = message;
    else if (!(m_flags & 2) && m_job)
        m_job->Warn(message, nullptr, 2);
    return 0;
}

namespace {
// A cursor over text held by reference, so the text must outlive it. Skip does not test for the
// end, so Parse peeks first. Peek returns a null character at the end, which starts no term, so a
// lone "!" is a syntax error.
class Lexer {
public:
    explicit Lexer(const QString& t) : m_t(t) {}
    void SkipSeparators(bool commas)
    {
        while (m_i < m_t.size() && (m_t[m_i].isSpace() || (commas && m_t[m_i] == QLatin1Char(','))))
            ++m_i;
    }
    bool AtEnd() const { return m_i >= m_t.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : m_t[m_i]; }
    void Skip() { ++m_i; }
    qsizetype Pos() const { return m_i; }
    void Rewind(qsizetype p) { m_i = p; }
    QString Rest() const { return m_t.mid(m_i, 20); }
    // Takes ASCII letters only and raises them to upper case, so "l3" and "L3" read alike. Any
    // other letter yields an empty word, which Parse rejects.
    QString Letters()
    {
        const qsizetype start = m_i;
        while (m_i < m_t.size() && m_t[m_i].isLetter() && m_t[m_i].unicode() < 128)
            ++m_i;
        return m_t.mid(start, m_i - start).toUpper();
    }
    // -1 when no digits; caps absurd lengths.
    int Number()
    {
        SkipSeparators(false);
        int v = -1;
        while (m_i < m_t.size() && m_t[m_i] >= QLatin1Char('0') && m_t[m_i] <= QLatin1Char('9')) {
            const int d = m_t[m_i].unicode() - '0';
            // Digits past this point are consumed but ignored, so the value never exceeds 1000009
            // and cannot overflow an int.
            v = v < 0 ? d : (v > 100000 ? v : v * 10 + d);
            ++m_i;
        }
        return v;
    }
    // Expects the opening quote to be skipped already. There is no escape, so the next quote ends
    // the name; without one the position stays put.
    bool Quoted(QString* out)
    {
        const qsizetype close = m_t.indexOf(QLatin1Char('"'), m_i);
        if (close < 0)
            return false;
        *out = m_t.mid(m_i, close - m_i);
        m_i = close + 1;
        return true;
    }

private:
    const QString& m_t;
    qsizetype m_i = 0;
};
} // namespace

bool CVXLayerGroupParser::Parse(CVXLayerSet* out, QString* err)
{
    CVXLayerSet set;
    Lexer lx(m_text);
    // Both texts go in through one arg call, so a "%2" typed in the group text is not taken for a
    // placeholder.
    const auto fail = [&](const QString& at) {
        *err = QStringLiteral("Syntax error in layer group \"%1\" at \"%2\".").arg(m_text, at);
        return false;
    };
    // Without a job, quoted names, P terms and property words match nothing, while L terms, * and
    // ALL still give indices.
    const auto layer = [this](int i) { return m_job ? m_job->GetNthDataLayer(i) : nullptr; };
    lx.SkipSeparators(true);
    if (lx.AtEnd()) {
        // Text made up only of blanks and commas counts as empty too.
        if (m_flags & 1) {
            if (out)
                out->Clear();
            return true;
        }
        *err = QStringLiteral("The layer group is empty.");
        return false;
    }
    while (!lx.AtEnd()) {
        bool negate = false;
        // Each "!" flips the sense, so "!!L2" adds the layer again.
        while (lx.Peek() == QLatin1Char('!')) {
            negate = !negate;
            lx.Skip();
            lx.SkipSeparators(false);
        }
        // Kept from before the term is read, so an error quotes the start of the term and not the
        // spot where reading stopped.
        const QString at = lx.Rest();
        CVXLayerSet term;
        const QChar c = lx.Peek();
        if (c == QLatin1Char('*')) {
            lx.Skip();
            for (int i = 0; i < kVXDataLayerSlots; ++i)
                term.Add(i);
        } else if (c == QLatin1Char('"')) {
            lx.Skip();
            QString name;
            if (!lx.Quoted(&name))
                return fail(at);
            // The comparison is exact, including case, and every layer that shares the name is
            // taken.
            for (int i = 0; i < kVXDataLayerSlots; ++i)
                if (const CVXDataLayer* d = layer(i); d && !d->IsBlank() && d->GetName() == name)
                    term.Add(i);
        } else if (c.isLetter()) {
            const QString word = lx.Letters();
            if (word == QLatin1String("L") || word == QLatin1String("P")) {
                const int n = lx.Number();
                if (n < 0)
                    return fail(at);
                int m = n;
                // Blanks may stand before a hyphen, as in "L2 - L5". With no hyphen they must be
                // given back: in "L2 L5" the blank is the separator that the check at the end of
                // the loop looks for.
                const qsizetype afterNumber = lx.Pos();
                lx.SkipSeparators(false);
                if (lx.Peek() != QLatin1Char('-'))
                    lx.Rewind(afterNumber);
                if (lx.Peek() == QLatin1Char('-')) {
                    lx.Skip();
                    lx.SkipSeparators(false);
                    // The second letter is optional, so "L2-5" equals "L2-L5". In "L2-P5" the P is
                    // not skipped, Number finds no digits, and the term fails.
                    if (lx.Peek().toUpper() == word[0])
                        lx.Skip();
                    m = lx.Number();
                    if (m < 0)
                        return fail(at);
                }
                if (word == QLatin1String("L")) {
                    // L numbers start at 1 and a reversed range is an error. "L2-L4" gives indices
                    // 1, 2 and 3.
                    if (n < 1 || m > kVXDataLayerSlots || m < n)
                        return fail(at);
                    for (int i = n; i <= m; ++i)
                        term.Add(i - 1);
                } else {
                    // P numbers are slot numbers and start at 0, unlike L numbers.
                    if (n < 0 || m >= kVXPhysicalLayerSlots || m < n)
                        return fail(at);
                    for (int i = 0; i < kVXDataLayerSlots; ++i) {
                        const CVXDataLayer* d = layer(i);
                        if (!d || d->IsBlank())
                            continue;
                        // One match within the range is enough, so the search stops there.
                        for (int p = n; p <= m; ++p)
                            if (d->IsExplicitlyOnNthPhysicalLayer(p)) {
                                term.Add(i);
                                break;
                            }
                    }
                }
            } else if (word == QLatin1String("ALL")) {
                for (int i = 0; i < kVXDataLayerSlots; ++i)
                    term.Add(i);
            } else if (word == QLatin1String("NONE")) {
            } else if (word == QLatin1String("VISIBLE") || word == QLatin1String("EDITABLE") ||
                       word == QLatin1String("HIDDEN") || word == QLatin1String("PADS") ||
                       word == QLatin1String("DRILLS") || word == QLatin1String("PROBES") ||
                       word == QLatin1String("PARTS") || word == QLatin1String("UNASSIGNED")) {
                for (int i = 0; i < kVXDataLayerSlots; ++i) {
                    const CVXDataLayer* d = layer(i);
                    if (!d || d->IsBlank())
                        continue;
                    bool take = false;
                    if (word == QLatin1String("VISIBLE"))
                        take = d->GetViewState() != kVXViewHidden;
                    else if (word == QLatin1String("EDITABLE"))
                        take = d->GetViewState() == kVXViewEditable;
                    else if (word == QLatin1String("HIDDEN"))
                        take = d->GetViewState() == kVXViewHidden;
                    else if (word == QLatin1String("PADS"))
                        take = d->GetKind() == 0;
                    else if (word == QLatin1String("DRILLS"))
                        take = d->GetKind() == 1;
                    else if (word == QLatin1String("PROBES"))
                        take = d->GetKind() == 2;
                    else if (word == QLatin1String("PARTS"))
                        take = d->GetKind() == 3;
                    else
                        take = !d->IsOnAnyPhysicalLayer();
                    if (take)
                        term.Add(i);
                }
            } else {
                return fail(at);
            }
        } else {
            return fail(at);
        }
        // Terms apply from left to right: "L1-L3, !L2" leaves indices 0 and 2, while "!L2, L1-L3"
        // leaves 0, 1 and 2.
        for (int i : term.Layers()) {
            if (negate)
                set.Remove(i);
            else
                set.Add(i);
        }
        const qsizetype before = lx.Pos();
        lx.SkipSeparators(true);
        // Terms are separated by a comma or a blank.
        if (!lx.AtEnd() && lx.Pos() == before)
            return fail(lx.Rest());
    }
    // Filtering waits until the whole set is known, because L ranges, * and ALL also pick blank
    // slots.
    if (m_flags & 4) {
        CVXLayerSet used;
        for (int i : set.Layers())
            if (const CVXDataLayer* d = layer(i); d && !d->IsBlank())
                used.Add(i);
        set = used;
    }
    if (out)
        *out = set;
    return true;
}

// Writes P terms first and L terms for what remains. For the set 0, 1, 2, 4, with physical layer 2
// holding exactly 0 and 1, the text is "P2, L3, L5". An empty set needs a word of its own, since
// Parse refuses empty text unless flag 1 is set.
QString CVXReverseLayerGroupParser::FabricateText(CVXJob* job, const CVXLayerSet& set, int)
{
    if (set.IsEmpty())
        return QStringLiteral("NONE");
    QStringList parts;
    CVXLayerSet rest = set;
    if (job) {
        for (int p = 1; p < kVXPhysicalLayerSlots; ++p) {
            CVXLayerSet on;
            for (int i = 0; i < kVXDataLayerSlots; ++i) {
                const CVXDataLayer* d = job->GetNthDataLayer(i);
                if (!d->IsBlank() && d->IsExplicitlyOnNthPhysicalLayer(p))
                    on.Add(i);
            }
            if (on.IsEmpty())
                continue;
            // A P term is used only if all its layers are in the set, or reading it back would add
            // strangers. The test uses the full set, not the rest, so P terms may overlap, but
            // each must cover at least one layer not yet written.
            bool all = true;
            bool needed = false;
            for (int i : on.Layers()) {
                all = all && set.Contains(i);
                needed = needed || rest.Contains(i);
            }
            if (all && needed && on.GetCount() > 1) {
                parts << QStringLiteral("P%1").arg(p);
                for (int i : on.Layers())
                    rest.Remove(i);
            }
        }
    }
    // Joins neighbouring indices from k to e into one range, so 2, 3, 4, 7 becomes "L3-L5, L8".
    const auto& v = rest.Layers();
    for (size_t k = 0; k < v.size();) {
        size_t e = k;
        while (e + 1 < v.size() && v[e + 1] == v[e] + 1)
            ++e;
        if (e > k)
            parts << QStringLiteral("L%1-L%2").arg(v[k] + 1).arg(v[e] + 1);
        else
            parts << QStringLiteral("L%1").arg(v[k] + 1);
        k = e + 1;
    }
    return parts.join(QStringLiteral(", "));
}
