#include "vxai/vxttashapespage.h"

#include "vx/controlid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The shape column of a word filed under no shape.
const QString& Undefined()
{
    static const QString text = QStringLiteral("Undefined").toUpper();
    return text;
}

} // namespace

// ---- CVXInPlaceList ----------------------------------------------------------------------------

CVXInPlaceList::CVXInPlaceList(QObject* parent) : QStyledItemDelegate(parent)
{
    // A closed drop-down is no longer open, though it is deleted only later.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        if (editor == m_editor)
            m_editor = nullptr;
    });
}

QComboBox* CVXInPlaceList::Editor() const
{
    return qobject_cast<QComboBox*>(m_editor.data());
}

QWidget* CVXInPlaceList::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    vx::SetControlId(combo, IDC_IN_PLACE_LIST);
    combo->addItems(m_choices);
    // Nine rows dropped below the cell, also in styles whose combo popups are menus.
    combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    combo->setMaxVisibleItems(9);
    // Escape in the open drop-down keeps the cell's text; the closed one is the base's business.
    combo->view()->installEventFilter(const_cast<CVXInPlaceList*>(this));
    auto* self = const_cast<CVXInPlaceList*>(this);
    connect(combo, &QComboBox::activated, self, [self, combo] {
        // A drop-down that hides as its editor closes chooses nothing more.
        if (combo == self->Editor())
            self->CommitEditor();
    });
    m_editor = combo;
    return combo;
}

void CVXInPlaceList::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    if (combo->property("vxaiOpened").toBool())
        return;
    combo->setProperty("vxaiOpened", true);
    const qsizetype found = m_choices.indexOf(index.data().toString());
    combo->setCurrentIndex(found >= 0 ? int(found) : std::min<int>(kDefaultChoice, int(m_choices.size()) - 1));
    // Dropped down at once, once the editor stands in its cell.
    QMetaObject::invokeMethod(combo, &QComboBox::showPopup, Qt::QueuedConnection);
}

void CVXInPlaceList::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentText());
}

void CVXInPlaceList::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

void CVXInPlaceList::CommitEditor()
{
    if (QComboBox* combo = Editor()) {
        emit commitData(combo);
        emit closeEditor(combo);
    }
}

bool CVXInPlaceList::eventFilter(QObject* watched, QEvent* event)
{
    // Only the open drop-down is an editor; of its list, only Escape is ours.
    QComboBox* combo = Editor();
    if (!combo)
        return false;
    if (watched == combo)
        return QStyledItemDelegate::eventFilter(watched, event);
    if (watched == combo->view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        combo->hidePopup();
        emit closeEditor(combo, QAbstractItemDelegate::RevertModelCache);
        return true;
    }
    return false;
}

// ---- CVXListCtrl -------------------------------------------------------------------------------

// Words and their shapes; the shape column takes a new text.
class CVXListCtrl::Model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    std::vector<std::pair<QString, QString>> rows;

    void Set(std::vector<std::pair<QString, QString>> r)
    {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const auto& row = rows[size_t(index.row())];
        return index.column() == 0 ? row.first : row.second;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || index.column() != 1 || role != Qt::EditRole)
            return false;
        rows[size_t(index.row())].second = value.toString();
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        return index.column() == 1 ? f | Qt::ItemIsEditable : f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section > 1)
            return {};
        if (role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("Keyword") : QStringLiteral("Shape");
        if (role == CVXALALinesModel::WidestTextRole) {
            int widest = 0;
            for (const auto& row : rows)
                widest = std::max<int>(widest, int((section == 0 ? row.first : row.second).size()));
            return widest;
        }
        return {};
    }
};

CVXListCtrl::CVXListCtrl(QWidget* parent) : CVXTTAListCtrl(parent), m_model(new Model(this)), m_inPlace(new CVXInPlaceList(this))
{
    vx::SetControlId(this, IDC_LIST);
    setModel(m_model);
    setItemDelegateForColumn(1, m_inPlace);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    // A click on a shape opens the drop-down; a click on a word does nothing.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() == 1)
            ShowInPlaceList(index.row());
    });
}

void CVXListCtrl::SetChoices(const QStringList& choices)
{
    m_inPlace->SetChoices(m_inPlace->Choices() + choices);
}

void CVXListCtrl::ShowInPlaceList(int row)
{
    const QModelIndex index = m_model->index(row, 1);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    edit(index);
}

void CVXListCtrl::SetRows(std::vector<std::pair<QString, QString>> rows)
{
    m_inPlace->CommitEditor();
    m_model->Set(std::move(rows));
    FitColumns();
    // The drop-down takes the cell's width: room for the longest shape name and the arrow.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& choice : m_inPlace->Choices())
        widest = std::max(widest, metrics.horizontalAdvance(choice));
    setColumnWidth(1, std::max(columnWidth(1), widest + 48));
}

const std::vector<std::pair<QString, QString>>& CVXListCtrl::Rows() const
{
    return m_model->rows;
}

// ---- CVXTTAShapesPage --------------------------------------------------------------------------

CVXTTAShapesPage::CVXTTAShapesPage()
    : CVXALAPage(IDD, QStringLiteral("Tool Table Assistant -- Shape Keywords"), nullptr)
{
}

void CVXTTAShapesPage::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    m_list = new CVXListCtrl(this);
    m_list->SetFixedFont();
    layout->addWidget(m_list);
}

bool CVXTTAShapesPage::OnInitDialog()
{
    CopyLines();
    m_list->SetChoices(Parser().GetShapeNames());
    if (Parser().GetListType() == 12)
        FillKeywords();
    return CVXALAPage::OnInitDialog();
}

bool CVXTTAShapesPage::OnSetActive()
{
    // Only aperture tables have shapes: the wizard passes over the page for any other.
    if (Parser().GetListType() != 12)
        return false;
    SetWizardButtons(vx::PSWIZB_BACK | vx::PSWIZB_NEXT);
    FillKeywords();
    return CVXALAPage::OnSetActive();
}

void CVXTTAShapesPage::FillKeywords()
{
    CVXToolListParser& parser = Parser();
    const int k = parser.GetShapeColumn() - 1;
    const auto [first, last] = KeywordRange(int(m_lines.size()), parser.GetStartRow(), parser.GetTrailingRows());
    QStringList words;
    for (int i = first; i < last; ++i) {
        CVXALAListNode& node = m_lines[size_t(i)];
        node.Split();
        if (k >= 0 && k < node.GetFieldCount()) {
            const QStringView word = node.GetFieldView(k);
            if (!word.isEmpty())
                words << word.toString();
        }
    }
    // Byte order and case kept: RND and rnd are two words.
    std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::vector<std::pair<QString, QString>> rows;
    rows.reserve(size_t(words.size()));
    for (const QString& word : std::as_const(words)) {
        QString shape;
        rows.emplace_back(word, parser.FindShapeForKeyword(word, shape) ? shape.toUpper() : Undefined());
    }
    m_list->SetRows(std::move(rows));
}

void CVXTTAShapesPage::CommitKeywords()
{
    m_list->InPlaceList()->CommitEditor();
    UpdateData(true);
    CVXToolListParser& parser = Parser();
    if (parser.GetListType() != 12)
        return;
    for (const auto& [word, shape] : m_list->Rows()) {
        // A word left as the engine files it keeps its place (and its case) in the table.
        QString filed;
        if (shape != Undefined() && !(parser.FindShapeForKeyword(word, filed) && filed.toUpper() == shape))
            parser.SetShapeKeyword(shape, word);
    }
}

int CVXTTAShapesPage::OnWizardNext()
{
    CommitKeywords();
    return 0;
}

int CVXTTAShapesPage::OnWizardBack()
{
    CommitKeywords();
    return 0;
}
