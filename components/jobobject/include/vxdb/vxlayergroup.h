#pragma once
// Layer groups: a text naming data layers ("L1-L4, P2, !\"Silk\"") and its evaluation.

#include <QString>

#include <vector>

class CVXJob;

// Ordered data-layer numbers without duplicates.
class CVXLayerSet {
public:
    int GetCount() const { return int(m_layers.size()); }
    int GetAt(int i) const { return m_layers[size_t(i)]; }
    bool IsEmpty() const { return m_layers.empty(); }
    bool Contains(int layer) const;
    void Add(int layer);
    void Remove(int layer);
    void Clear() { m_layers.clear(); }
    const std::vector<int>& Layers() const { return m_layers; }
    int operator[](int i) const { return m_layers[size_t(i)]; }
    friend bool operator==(const CVXLayerSet&, const CVXLayerSet&) = default;

private:
    std::vector<int> m_layers;
};

class CVXLayerGroup {
public:
    // Flags: 1 an empty text is an empty set without error, 2 syntax errors silently,
    // 4 only layers that hold data. Style: 2 text, 3 layer set.
    CVXLayerGroup() = default;
    CVXLayerGroup(const QString& text, int style = 2, int flags = 0);
    CVXLayerGroup(CVXJob* job, int dataLayer, int style = 2);

    const QString& GetText() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    const QString& GetSecondText() const { return m_text2; }
    void SetSecondText(const QString& text) { m_text2 = text; }
    int GetStyle() const { return m_style; }
    void SetStyle(int s) { m_style = s; }
    int GetFlags() const { return m_flags; }
    void SetFlags(int f) { m_flags = f; }
    CVXLayerSet& GetLayerSet() { return m_set; }
    const CVXLayerSet& GetLayerSet() const { return m_set; }
    // Number of layers (0 = nothing or an error).
    int Evaluate(CVXJob* job, CVXLayerSet& out) const;

private:
    QString m_text;
    QString m_text2;
    int m_style = 2;
    int m_flags = 0;
    CVXLayerSet m_set;
};

class CVXLayerGroupParser {
public:
    CVXLayerGroupParser(CVXJob* job, const CVXLayerGroup& group, int flags = 0);
    // 1 valid, 0 not.
    int CheckSyntax();
    // 1 OK, 0 error. A syntax error is reported through the job's Warn unless flag 2 is set or
    // err is given.
    int Evaluate(CVXLayerSet& out, QString* err = nullptr);

private:
    bool Parse(CVXLayerSet* out, QString* err);
    CVXJob* m_job;
    QString m_text;
    int m_flags;
};

class CVXReverseLayerGroupParser {
public:
    // "L3-L7, L9"; "P" tokens for whole physical layers; "NONE" for the empty set.
    static QString FabricateText(CVXJob* job, const CVXLayerSet& set, int = 0);
};
