// The Errors page's rows: filling them from a file's load results, formatting and saving them.
#include "import/vximpresults.h"

#include "vxip/vxinputs.h"

#include "foundation/stringcache.h"
#include "foundation/vxlayeriter.h"
#include "import/vximportcommon.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <QSaveFile>

namespace {

// Type id of the child that closes a result list; the walk in VXFillImpRsltRows stops there and
// shows nothing after it.
constexpr int kEndOfResults = 7;

// A null result gives a row with just the layer and the text for severity 0; its other fields keep
// their defaults.
VXImpRsltRow MakeRow(const CVXResult* result, const QString& layer)
{
    VXImpRsltRow row;
    row.layer = layer;
    if (!result) {
        row.severity = CVXResult::GetStrForSeverity(0);
        return row;
    }
    // The image number is held between 0 and 2, so a severity of 5 takes image 2, while the
    // severity text is not clamped here.
    row.image = std::clamp(result->GetSeverity(), 0, 2);
    row.severity = result->GetSeverityAsString();
    row.description = result->GetStrText();
    row.type = result->GetResultTypeID();
    // Types 1 and 2 carry a line number and only type 2 has data text; other rows leave these
    // fields empty.
    if (row.type == 1 || row.type == 2)
        row.line = QString::number(result->GetLineNumber());
    if (row.type == 2)
        row.data = result->GetDataText();
    return row;
}

} // namespace

int VXImpRsltListKindFor(unsigned flavor)
{
    switch (flavor) {
    case LF_GERBER: case LF_DPF: case LF_NCDRILL: case LF_NCROUT: case LF_QUEST: case LF_FLAVOR_9: case LF_FLAVOR_10:
        return IMPRSLT_CNC;
    case LF_HPGL: case LF_DXF: case LF_DWG:
        return IMPRSLT_LAYERLOAD;
    default:
        return IMPRSLT_NONE;
    }
}

// Walks the job's data layers, keeps those filled by this file's load, and turns the children of
// their result root into rows up to the end marker. Returns false, with rows empty, when there is
// no job, no list kind or no match.
bool VXFillImpRsltRows(CVXImportListNode& node, int listKind, std::vector<VXImpRsltRow>* rows, bool* anyLine)
{
    rows->clear();
    if (anyLine)
        *anyLine = false;
    CVXJob* job = node.GetJobRef();
    if (!job || listKind == IMPRSLT_NONE)
        return false;
    // A layer file answers only for the kind its flavour maps to, so LF_DXF asked for IMPRSLT_CNC
    // stops here. Files of other types skip this test.
    if (node.IsLyrImportFileType() && VXImpRsltListKindFor(node.m_nLoadFlavor) != listKind)
        return false;
    const int rootType = listKind == IMPRSLT_CNC ? 5 : 4;
    CVXDataLayerIterator layers(job, false, 3, false, -1);
    while (layers.Next()) {
        CVXDataLayer* layer = layers.GetCurrentLayer();
        // The context number ties a layer to one load; without this test, layers from other loads
        // in the same job would be listed too.
        if (!layer || layer->GetLoadResultsContextNum() != node.m_nLoadContext)
            continue;
        CVXResult* root = layer->GetLoadResults();
        if (!root || root->GetResultTypeID() != rootType)
            continue;
        CVXResult* end = nullptr;
        // The root holds the cursor of the walk, so it has to be rewound before reading.
        root->SetAtFirstElement();
        while (CVXResult* child = root->GetCurElAndIncrementList()) {
            if (child->GetResultTypeID() == kEndOfResults) {
                end = child;
                break;
            }
            rows->push_back(MakeRow(child, layer->GetStrShortText()));
            if (child->GetResultTypeID() == 1 && anyLine)
                *anyLine = true;
        }
        if (rows->empty()) {
            // The layer's results say so from now on; the end marker stays last. The new
            // result's parent is the root whether or not the walk met a marker.
            std::unique_ptr<CVXResult> marker;
            if (end) {
                // The cursor must stand on the marker before TakeCurrentChild. No child gave a
                // row, so the marker comes first and the loop stops at i = 0.
                root->SetAtFirstElement();
                for (int i = 0; i < root->GetChildCount() && root->GetChild(i) != end; ++i)
                    root->GetCurElAndIncrementList();
                marker = root->TakeCurrentChild();
            }
            // This result stays in the root, so a later fill meets it as an ordinary child and
            // doesn't add another.
            auto ok = std::make_unique<CVXResult>(LoadStr(20323), root, 0);
            CVXResult* added = root->AppendChild(std::move(ok));
            if (marker)
                root->AppendChild(std::move(marker));
            rows->push_back(MakeRow(added, QString()));
        }
    }
    return !rows->empty();
}

namespace {

// A field right-aligned in at least width characters, never cut.
void AppendField(QString& out, const QString& text, int width)
{
    // "12" at width 6 gets four spaces in front; a text of seven characters goes in whole and
    // pushes the rest of the line right.
    if (text.size() < width)
        out.resize(out.size() + width - text.size(), u' ');
    out += text;
}

// With no field too long a line has 74 characters: 6 + 8 + 48 + 6 and three gaps of two.
// IMPRSLT_CNC adds a gap and the data, making 82.
void AppendLine(QString& out, const VXImpRsltRow& row, int listKind)
{
    AppendField(out, row.severity, 6);
    out += QLatin1String("  ");
    AppendField(out, row.layer, 8);
    out += QLatin1String("  ");
    AppendField(out, row.description, 48);
    out += QLatin1String("  ");
    AppendField(out, row.line, 6);
    if (listKind == IMPRSLT_CNC) {
        out += QLatin1String("  ");
        AppendField(out, row.data, 6);
    }
}

} // namespace

QString VXFormatImpRsltLine(const VXImpRsltRow& row, int listKind)
{
    QString line;
    AppendLine(line, row, listKind);
    return line;
}

bool VXSaveImpRsltRows(const QString& path, const QString& header, const std::vector<VXImpRsltRow>& rows,
                       int listKind, QString* error)
{
    // QSaveFile replaces the target only at commit, so a failed save leaves an existing file as it
    // was. The error pointer is written on failure and must not be null.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // The whole list as one text, made without a format string per field, then written at once.
    QString text;
    text.reserve(qsizetype(rows.size()) * 100 + header.size() + 4);
    if (!header.isEmpty())
        text += header + QLatin1String("\r\n\r\n");
    for (const VXImpRsltRow& row : rows) {
        AppendLine(text, row, listKind);
        text += QLatin1String("\r\n");
    }
    const QByteArray bytes = text.toLatin1();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- model

void CVXImpRsltListModel::Reset(int listKind, std::vector<VXImpRsltRow> rows, bool lineColumn)
{
    // The reset covers all three members, since the kind and the line flag change the number of
    // columns as well as their texts.
    beginResetModel();
    m_kind = listKind;
    m_rows = std::move(rows);
    m_lineColumn = lineColumn;
    endResetModel();
}

int CVXImpRsltListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CVXImpRsltListModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(ColumnCaptions().size());
}

// The one source for the column count and the headers: five columns for IMPRSLT_CNC, otherwise
// four with a line column or three without. The order must match the one in data().
QStringList CVXImpRsltListModel::ColumnCaptions() const
{
    if (m_kind == IMPRSLT_CNC)
        return {QString(), QStringLiteral("Layer"), QStringLiteral("Description"), QStringLiteral("Block"),
                QStringLiteral("Data")};
    if (m_lineColumn)
        return {QString(), LoadStr(20258), QStringLiteral("Line"), LoadStr(61459)};
    return {QString(), LoadStr(20258), LoadStr(61459)};
}

QVariant CVXImpRsltListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const VXImpRsltRow& row = m_rows[size_t(index.row())];
    if (index.column() == 0)
        return role == Qt::DecorationRole ? QVariant(VXImportStatusIcon(row.image)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    if (m_kind == IMPRSLT_CNC) {
        // Column 0 is the icon, so column 3, "Block", reads texts[2], the row's line.
        const QString* texts[] = {&row.layer, &row.description, &row.line, &row.data};
        return index.column() <= 4 ? *texts[index.column() - 1] : QString();
    }
    if (index.column() == 1)
        return row.layer;
    // With the line column, 2 is the line and 3 the description; without it, 2 is the description.
    if (m_lineColumn)
        return index.column() == 2 ? row.line : row.description;
    return row.description;
}

QVariant CVXImpRsltListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return ColumnCaptions().value(section);
}
