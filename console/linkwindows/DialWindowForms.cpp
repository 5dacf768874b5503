/*
 * Builds the two dial-up dialogs and TQtDialWindowsUi, which opens, updates and closes them on
 * calls from TDialWindowsLogic. Each form gets a cancel callback that leads back to the logic, and
 * Esc also calls it; reject is empty, so the frame's own close does nothing. The UI registers
 * itself with the logic when it is built and removes itself when it is destroyed. A form is owned
 * by a unique_ptr while open and handed to deleteLater when it closes.
 */
#include "DialWindowForms.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A dialog frame with a title and no border icons.
constexpr Qt::WindowFlags kDialogFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

}  // namespace

// ---------------------------------------------------------------- attempt

TAttemptForm::TAttemptForm(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {
    setObjectName(QStringLiteral("Form9"));
    setWindowFlags(kDialogFrame);
    setWindowTitle(QStringLiteral("Процедура связи через модем"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Попытка №1 из 4-х"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    GaugeS1 = new QProgressBar(this);
    GaugeS1->setObjectName(QStringLiteral("GaugeS1"));
    GaugeS1->setValue(0);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setFixedSize(32, 32);
    image->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Отмена"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { onCancel_(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(image);
    bottom->addStretch();
    bottom->addWidget(SpeedButton1);
    layout->addWidget(Label1);
    layout->addWidget(GaugeS1);
    layout->addStretch();
    layout->addLayout(bottom);
    setMinimumWidth(360);
}

void TAttemptForm::Show(const TAttemptView& view) {
    Label1->setText(view.Label);
    // A gauge of no length stays empty rather than busy.
    GaugeS1->setRange(0, std::max(1, view.GaugeMax));
    GaugeS1->setValue(std::min(view.GaugeProgress, GaugeS1->maximum()));
}

void TAttemptForm::keyPressEvent(QKeyEvent* event) {
    // The key is not passed on to QDialog, so Esc does nothing but cancel.
    if (event->key() == Qt::Key_Escape) {
        onCancel_();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- wait

TWaitForm::TWaitForm(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {
    setObjectName(QStringLiteral("WaitForm"));
    setWindowFlags(kDialogFrame);
    setWindowTitle(QStringLiteral("Ожидание"));
    auto* layout = new QVBoxLayout(this);
    txtState = new QTextEdit(this);
    txtState->setObjectName(QStringLiteral("txtState"));
    txtState->setReadOnly(true);
    txtState->setFrameStyle(QFrame::NoFrame);
    txtState->setStyleSheet(QStringLiteral("background-color: silver;"));
    txtState->setFixedHeight(48);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Not auto-default, so Enter does not press the cancel button when the button has the focus.
    btnCancel->setAutoDefault(false);
    // The cancel acts as the button goes down, not when it comes up: a
    // hang-up may be waiting on it.
    connect(btnCancel, &QPushButton::pressed, this, [this] { onCancel_(); });
    layout->addWidget(txtState);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
    setMinimumWidth(280);
}

void TWaitForm::Show(const TWaitView& view) {
    txtState->setPlainText(view.Text);
    // Each line centred, as the memo shows it.
    txtState->selectAll();
    txtState->setAlignment(Qt::AlignCenter);
    txtState->moveCursor(QTextCursor::Start);
    btnCancel->setVisible(view.CancelVisible);
    btnCancel->setEnabled(view.CancelEnabled);
}

void TWaitForm::keyPressEvent(QKeyEvent* event) {
    // Esc clicks the cancel button while it is there; other keys do nothing.
    if (event->key() == Qt::Key_Escape && btnCancel->isVisible() && btnCancel->isEnabled())
        onCancel_();
}

// ---------------------------------------------------------------- the pair

TQtDialWindowsUi::TQtDialWindowsUi(TDialWindowsLogic& logic, QWidget* mainWindow)
    : logic_(logic), mainWindow_(mainWindow) {
    // From here on the logic opens and closes the windows through this object.
    logic_.SetUi(this);
}

// Removes this object from the logic so the logic cannot call it after it is gone.
TQtDialWindowsUi::~TQtDialWindowsUi() { logic_.SetUi(nullptr); }

void TQtDialWindowsUi::Present(QDialog& form, bool centreOnMainWindow) {
    form.adjustSize();
    // adjustSize first, so the fixed size is the size the layout asks for.
    form.setFixedSize(form.size());  // a dialog frame: not resized
    QRect area;
    // The wait window is centred on the main window and the attempt window on the primary screen's
    // free area; with neither, the form stays where the platform puts it.
    if (centreOnMainWindow && mainWindow_)
        area = mainWindow_->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        form.move(area.center() - form.rect().center());
    form.winId();  // the native window exists, so it can name its transient parent
    if (mainWindow_ && mainWindow_->windowHandle() && form.windowHandle())
        form.windowHandle()->setTransientParent(mainWindow_->windowHandle());
    form.show();
    form.raise();
    form.activateWindow();
}

void TQtDialWindowsUi::OpenAttemptWindow(const TAttemptView& view) {
    // A new form replaces any open one, and the unique_ptr destroys the old one at once.
    attempt_ = std::make_unique<TAttemptForm>([this] { logic_.AttemptCancel(); });
    attempt_->Show(view);
    Present(*attempt_, false);
}

void TQtDialWindowsUi::UpdateAttemptWindow(const TAttemptView& view) {
    if (attempt_)
        attempt_->Show(view);
}

void TQtDialWindowsUi::CloseAttemptWindow() {
    // The cancel that closes it runs inside its own handler: delete later.
    if (!attempt_)
        return;
    attempt_->hide();
    // release leaves attempt_ null, so later updates are dropped, and deleteLater destroys the
    // form only after the handler that may be running in it returns.
    attempt_.release()->deleteLater();
}

void TQtDialWindowsUi::OpenWaitWindow(const TWaitView& view) {
    wait_ = std::make_unique<TWaitForm>([this] { logic_.WaitCancel(); });
    wait_->Show(view);
    Present(*wait_, true);
}

void TQtDialWindowsUi::UpdateWaitWindow(const TWaitView& view) {
    if (wait_)
        wait_->Show(view);
}

void TQtDialWindowsUi::CloseWaitWindow() {
    if (!wait_)
        return;
    wait_->hide();
    // Released and deleted later for the same reason as the attempt window.
    wait_.release()->deleteLater();
}
