#pragma once
// The wizard's third page, "Shape Keywords" (aperture tables only): every word of the report's
// shape field with the shape the engine files it under, and a drop-down of the shape names to
// file it under another.

#include "vxai/vxalapage.h"
#include "vxai/vxttalistctrl.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

#include <utility>
#include <vector>

class QComboBox;

// The drop-down over a cell of the shape column: Enter or a choice files the word under the
// shape chosen, Escape keeps the cell's text, and leaving it takes what it shows.
class VXAI_EXPORT CVXInPlaceList : public QStyledItemDelegate {
public:
    static constexpr int IDC_IN_PLACE_LIST = 2192;
    // Selected first when the cell's text is none of the choices.
    static constexpr int kDefaultChoice = 9;

    explicit CVXInPlaceList(QObject* parent = nullptr);

    void SetChoices(const QStringList& choices) { m_choices = choices; }
    const QStringList& Choices() const { return m_choices; }
    // The drop-down open now, or null.
    QComboBox* Editor() const;
    // Ends an open drop-down, taking its choice.
    void CommitEditor();

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_choices;
    // A widget pointer: the editor is looked at while it is being destroyed.
    mutable QPointer<QWidget> m_editor;
};

// The keyword list of the page: words and their shapes, the shape column edited in place.
class VXAI_EXPORT CVXListCtrl : public CVXTTAListCtrl {
public:
    static constexpr int IDC_LIST = 2106;

    explicit CVXListCtrl(QWidget* parent = nullptr);

    // Appends every string to the choices of the drop-down.
    void SetChoices(const QStringList& choices);
    // Opens the drop-down over the shape cell of row.
    void ShowInPlaceList(int row);
    CVXInPlaceList* InPlaceList() const { return m_inPlace; }

    void SetRows(std::vector<std::pair<QString, QString>> rows);
    const std::vector<std::pair<QString, QString>>& Rows() const;

private:
    class Model;
    Model* m_model;
    CVXInPlaceList* m_inPlace;
};

class VXAI_EXPORT CVXTTAShapesPage : public CVXALAPage {
public:
    static constexpr int IDD = 1512;

    CVXTTAShapesPage();

    // Rebuilds the list from the report lines of the row range and the engine's keywords.
    void FillKeywords();
    CVXListCtrl* List() const { return m_list; }

    void BuildControls() override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;

private:
    // Files every word that has a shape under it, forward or back.
    void CommitKeywords();

    CVXListCtrl* m_list = nullptr;
};
