#pragma once
// The frame's status bar: panes by indicator id. Pane 0 (id 0) is the message pane, an ordinary
// widget so that menu prompts cover it; the other panes are permanent labels as wide as their
// indicator's string. A widget may be laid over the message pane (the progress window).

#include <QList>
#include <QStatusBar>

#include <cstdint>

class QLabel;
class QStackedWidget;

namespace vx {

inline constexpr uint32_t AFX_IDW_STATUS_BAR = 0xE801;
inline constexpr uint32_t AFX_IDS_IDLEMESSAGE = 57345;

class StatusBar : public QStatusBar {
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Replaces the panes. False when an id other than 0 has no string to size its pane by.
    bool SetIndicators(const QList<uint32_t>& ids);
    int PaneCount() const { return int(m_ids.size()); }
    uint32_t PaneId(int index) const;
    // Sets the text; update paints it at once, also inside a loop that does not return to the
    // event loop.
    void SetPaneText(int index, const QString& text, bool update = true);
    QString GetPaneText(int index) const;
    QLabel* Pane(int index) const;
    // Lays widget over pane 0 (the only pane that takes one); null shows the pane's text again.
    void SetPaneWidget(int index, QWidget* widget);
    QWidget* PaneWidget() const { return m_overlay; }

    // The message pane's text while the program waits for input.
    static QString IdleText();

private:
    QList<uint32_t> m_ids;
    QList<QLabel*> m_panes;
    QStackedWidget* m_stack;
    QLabel* m_message;
    QWidget* m_overlay = nullptr;
};

} // namespace vx
