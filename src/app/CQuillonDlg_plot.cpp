// The plot window: opened by F10 and the receive area's "绘图...", fed with
// the reads of each show, the same that feed the receive area, so the port
// is read once and drawing never holds up reading.
#include "CQuillonDlg.h"

#include "CPlotDlg.h"
#include "CRecvView.h"
#include "RecvBatch.h"

#include <QShortcut>

namespace quillon {

void CQuillonDlg::installPlotKey() {
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, &CQuillonDlg::OnPlot);
    connect(m_editRecv, &CRecvView::plotRequested, this, &CQuillonDlg::OnPlot);
}

void CQuillonDlg::OnPlot() {
    if (!m_dlgPlot) {
        m_dlgPlot = new CPlotDlg(this);
        // From now on the receive worker's reads come with each show.
        m_requests.setReadsWanted(true);
    }
    m_dlgPlot->ShowBeside(*this);
}

void CQuillonDlg::FeedPlot(const RecvBatch& batch) {
    if (m_dlgPlot) m_dlgPlot->TakeReads(batch, m_editRecv->choices().encoding);
}

}  // namespace quillon
