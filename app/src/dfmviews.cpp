#include "dfmviews.h"

#include <QLabel>
#include <QVBoxLayout>

CVXDFMView::CVXDFMView(const QString& name)
{
    setObjectName(name);
}

bool CVXDFMView::Create(QWidget* parent)
{
    if (m_text)
        return false;
    if (parent)
        setParent(parent);
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    Refresh();
    m_refreshes = 0;
    return true;
}

void CVXDFMView::Refresh()
{
    ++m_refreshes;
    if (m_text)
        m_text->setText(QStringLiteral("No DFM results in this job."));
}
