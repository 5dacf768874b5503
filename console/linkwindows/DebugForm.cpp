/*
 * Builds the packet log window and keeps its text in step with TPacketLogLogic. Each logged block
 * or packet is recorded in the logic and arms a single-shot timer. When that timer fires, Repaint
 * compares the log's revision, lines started and clear count with what it last showed, then either
 * rebuilds the whole text or rewrites the last line and appends the new ones. Menu items are
 * actions added both to the pop-up and to the window, so their shortcuts work while the window has
 * the focus. Saving writes the logic's lines, not the widget's text.
 */
#include "DebugForm.h"

#include "MessageBoxes.h"
#include "WholeFile.h"
#include "export/FileDialogs.h"
#include "params/DialogButtons.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// "Courier New" where it is installed, else the system's fixed-pitch font:
// the columns of bytes must line up.
QFont LogFont() {
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    // QFontInfo describes the font actually matched, so a missing Courier New shows up here as a
    // font without fixed pitch.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(8);
    }
    return font;
}

}  // namespace

TDebugForm::TDebugForm(QWidget* parent, IMessageBoxes& boxes, TLogLine logLine, TPacketLogLogic::TClock clock)
    // A tool window of the main window: it stays above it, so a click on the
    // main window does not bury it.
    : QWidget(parent, Qt::Tool), boxes_(boxes), logLine_(std::move(logLine)), log_(std::move(clock)) {
    setObjectName(QStringLiteral("DebugForm"));
    setWindowTitle(QStringLiteral("Передача и прием порта"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 360);
    KeepTitleWhole(*this);

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text keeps no more lines than the logic does, so lines pushed out of the logic by Trim
    // also leave the text, and Repaint can append without deleting anything.
    memo_->setMaximumBlockCount(TPacketLogLogic::kLineLimit);
    memo_->setFont(LogFont());
    QPalette palette = memo_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    memo_->setPalette(palette);
    // The filter lets the window's shortcuts take keys before the text claims them.
    memo_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    AddItem(QStringLiteral("N1"), QStringLiteral("Очистить"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] {
        log_.Clear();
        Repaint();
    });
    popup_->addSeparator();
    auto* modes = new QActionGroup(this);
    const struct {
        const char* name;
        const char* caption;
        Qt::Key key;
        TPacketLogMode mode;
    } modeItems[] = {{"HEX1", "HEX", Qt::Key_H, TPacketLogMode::Hex},
                     {"ASCII1", "ASCII", Qt::Key_A, TPacketLogMode::Ascii},
                     {"Decimal1", "Decimal", Qt::Key_D, TPacketLogMode::Decimal}};
    for (const auto& item : modeItems) {
        QAction* action = AddItem(QString::fromLatin1(item.name), QString::fromLatin1(item.caption),
                                  QKeySequence(Qt::CTRL | item.key), [this, mode = item.mode] { SetMode(mode); });
        action->setCheckable(true);
        // Hex starts checked; the action group keeps only one of the three modes checked.
        action->setChecked(item.mode == TPacketLogMode::Hex);
        modes->addAction(action);
    }
    popup_->addSeparator();
    AddItem(QStringLiteral("N3"), QStringLiteral("Шрифт"), {}, [this] { ChooseFont(); });
    AddItem(QStringLiteral("N4"), QStringLiteral("Цвет"), {}, [this] { ChooseColour(); });
    AddItem(QStringLiteral("N6"), QStringLiteral("Сохранить в файл"), {}, [this] { Save(); });
    // The window's own menu replaces the text's copy and select menu.
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(memo_->mapToGlobal(at)); });

    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(kRepaintMs);
    connect(&repaintTimer_, &QTimer::timeout, this, &TDebugForm::Repaint);
}

QAction* TDebugForm::AddItem(const QString& name, const QString& caption, const QKeySequence& shortcut,
                             std::function<void()> run) {
    QAction* action = popup_->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // The window's own keys: they must not reach the main window's commands.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Added to the window too, so the shortcut works when the pop-up is not open.
    addAction(action);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

QAction* TDebugForm::Item(const QString& name) const { return findChild<QAction*>(name); }

bool TDebugForm::eventFilter(QObject* watched, QEvent* event) {
    // The text would take Ctrl+C and Ctrl+A for copy and select-all; in
    // this window they clear the log and switch to characters.
    if (watched == memo_ && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->modifiers() | key->key());
        for (const QAction* action : popup_->actions())
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
                // Ignoring the override and returning true keeps the text from claiming the key,
                // so the key goes on to the matching action.
                event->ignore();
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void TDebugForm::LogRawData(const QByteArray& bytes, TRawDirection direction) {
    log_.LogRawData(bytes, direction);
    ScheduleRepaint();
}

void TDebugForm::LogPacket(const TLinkPacket& packet, TPacketDirection direction) {
    log_.LogPacket(packet, direction);
    ScheduleRepaint();
}

void TDebugForm::ScheduleRepaint() {
    // Only the first block of a burst starts the timer; later blocks join that repaint instead of
    // delaying it.
    if (!repaintTimer_.isActive())
        repaintTimer_.start();
}

void TDebugForm::Repaint() {
    // Stopped so that a direct call does not leave a second repaint pending.
    repaintTimer_.stop();
    // Nothing was recorded since the last repaint.
    if (shown_.Revision == log_.Revision())
        return;
    const QStringList& lines = log_.Lines();
    const uint64_t started = log_.LinesStarted();
    // If 12 lines were started and 10 are kept, firstKept is 2, so lines[0] is line number 2.
    const qint64 firstKept = qint64(started) - lines.size();  // the number of the first line kept
    // The text is rebuilt after a clear, or when every line it shows has been trimmed from the
    // log, so none of them is left to continue from.
    if (shown_.Clears != log_.Clears() || (firstKept > 0 && qint64(shown_.Started) <= firstKept)) {
        memo_->setPlainText(lines.join(u'\n'));
    } else {
        // Only what changed is laid out again: the line that was last may
        // have grown, then come the new ones; the text drops its first lines
        // by itself beyond the limit.
        if (shown_.Started > 0) {
            // Selects the whole last block and replaces it, because raw blocks may have been
            // joined to that line. With 11 lines shown and firstKept 2, this is lines[8], and the
            // appending starts at lines[9].
            QTextCursor cursor(memo_->document()->lastBlock());
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(lines[qsizetype(qint64(shown_.Started) - 1 - firstKept)]);
        }
        for (qsizetype i = qsizetype(qint64(shown_.Started) - firstKept); i < lines.size(); ++i)
            memo_->appendPlainText(lines[i]);
    }
    // Remembers the log's state so the next repaint knows what the text already holds.
    shown_ = {log_.Revision(), started, log_.Clears()};
    // Keeps the newest lines in view.
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

void TDebugForm::SetMode(TPacketLogMode mode) { log_.SetMode(mode); }

void TDebugForm::ChooseFont() {
    bool ok = false;
    // A cancelled dialog leaves the font as it was.
    const QFont font = QFontDialog::getFont(&ok, memo_->font(), this);
    if (ok)
        memo_->setFont(font);
}

void TDebugForm::ChooseColour() {
    // A cancelled colour dialog returns an invalid colour.
    const QColor colour = QColorDialog::getColor(memo_->palette().color(QPalette::Base), this);
    if (!colour.isValid())
        return;
    QPalette palette = memo_->palette();
    palette.setColor(QPalette::Base, colour);
    memo_->setPalette(palette);
}

void TDebugForm::Save() {
    const QString path =
        AskSaveFileName(this, QString(), QString(), QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*)"));
    if (!path.isEmpty())
        SaveAs(path);
}

void TDebugForm::SaveAs(const QString& path) {
    QString error;
    if (SaveTo(path, error))
        return;
    // The failure goes both to a message box and, when a callback was given, to the operator's
    // log.
    boxes_.ShowError(error);
    if (logLine_)
        logLine_(error);
}

bool TDebugForm::SaveTo(const QString& path, QString& error) const {
    QByteArray text;
    // Each line, including the last, ends with a newline and is written as UTF-8.
    for (const QString& line : log_.Lines())
        text += line.toUtf8() + '\n';
    QString problem;
    if (SaveWholeFile(path, text, problem, TFileRights::OwnerOnly))
        return true;
    error = FileWriteFailureText(path, problem);
    return false;
}
