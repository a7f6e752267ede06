#include "app/progress_form.h"

#include "app/variables.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>


namespace tavrel::app {

QString ProgressForm::progressText(qint32 total, qint32 done) {
    // A total of 0 has no share; the callers' totals always hold a positive constant.
    if (total <= 0) return QStringLiteral("0%");
    done = qBound(0, done, total);
    // The whole part of 100 / total × done. Worked out in whole numbers, since in
    // doubles a whole result can come out a hair below itself (97 of 97 would show
    // 99%); where the share is not whole the two ways agree.
    const qint64 percent = qint64(100) * done / total;
    return QString::number(percent) + QLatin1Char('%');
}

ProgressForm::ProgressForm(QWidget* parent) : ChildWindow(parent) {
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Accessing File . . ."));

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    ProgressBar1 = new QLineEdit(content);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFrame(false);
    ProgressBar1->setReadOnly(true);
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    ProgressBar1->setAlignment(Qt::AlignCenter);
    QFont big = ProgressBar1->font();
    big.setPointSize(28);
    big.setBold(true);
    ProgressBar1->setFont(big);
    QPalette pal = ProgressBar1->palette();
    pal.setColor(QPalette::Text, Qt::red);
    pal.setColor(QPalette::Base, content->palette().color(QPalette::Window));
    ProgressBar1->setPalette(pal);
    ProgressBar1->setMinimumWidth(ProgressBar1->fontMetrics().horizontalAdvance(QStringLiteral("100%")) * 2);
    layout->addWidget(ProgressBar1);
    // Wide enough for the caption.
    content->setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 40);
    setContent(content);
}

ProgressForm::~ProgressForm() { setBusyPointer(false); }

ProgressForm* ProgressForm::showIn(QMdiArea* area) {
    auto* form = new ProgressForm;
    showChildWindow(area, form);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return form;
}

void ProgressForm::showProgress(qint32 done) {
    Variables& v = variables();
    v.ProgressDone = qMin(done, v.ProgressTotal);
    ProgressBar1->setText(progressText(v.ProgressTotal, v.ProgressDone));
    raise();
    ProgressBar1->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressForm::showEvent(QShowEvent* event) {
    ChildWindow::showEvent(event);
    setBusyPointer(true);
}

void ProgressForm::hideEvent(QHideEvent* event) {
    setBusyPointer(false);
    ChildWindow::hideEvent(event);
}

void ProgressForm::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ProgressForm::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void ProgressForm::setBusyPointer(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace tavrel::app
