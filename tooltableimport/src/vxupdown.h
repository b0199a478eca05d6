#pragma once
// An up-down control beside an edit that holds a whole number: its arrows and the edit's Up and
// Down keys step the number within a range. The edit stays an ordinary edit, so what the user
// types is read (and refused) by the page's data exchange.

#include <QWidget>

class QLineEdit;

namespace vxai {

class UpDown : public QWidget {
public:
    // id 0: a control without an id of its own.
    UpDown(QLineEdit* buddy, int id, int minimum, int maximum, QWidget* parent);

    void SetRange(int minimum, int maximum);
    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    // One step up (+1) or down (-1); a text that is no number starts from the range's low end.
    void Step(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_buddy;
    int m_min;
    int m_max;
};

// An edit with its up-down control in one row, for a page's layout.
QWidget* EditWithUpDown(QLineEdit* edit, UpDown* upDown);

} // namespace vxai
