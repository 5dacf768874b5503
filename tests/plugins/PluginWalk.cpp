#include "PluginWalk.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

#include <deque>

namespace {

// Commands that close the windows the others act on, start polling or take
// the controller away (restarts, power-off) run last, in this order, so that
// every other command still finds its windows and the controller answering.
const QStringList kLast = {
    QStringLiteral("N34"),
    QStringLiteral("dxBarLargeButton1"),
    QStringLiteral("dxBarSubItemToggleSim"),
    QStringLiteral("dxBarButtonReboot"),
    QStringLiteral("dxBarButtonColdReset"),
    QStringLiteral("dxBarButtonRestart"),
    QStringLiteral("dxBarButtonPowerOff"),
};
// Dialogs a command needs accepted to do its work: the password (also the
// one the start-up asks) and the interval of the events windows.
const QStringList kAccepted = {QStringLiteral("TPswRecordDlgTC65"), QStringLiteral("TTimeIntervalDialog")};

constexpr int kAnswerMs = 50;
constexpr int kStepMs = 150;

QString Describe(const QWidget* w) {
    return QStringLiteral("%1\t%2\t%3")
        .arg(QLatin1String(w->metaObject()->className()), w->objectName(), w->windowTitle());
}

// Presses what an operator presses to go on: "Да" or "OK" in a box, the
// default button of a dialog that must be accepted; everything else is
// cancelled.
void Answer(QWidget* widget) {
    if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        for (const auto button : {QMessageBox::Yes, QMessageBox::Ok})
            if (QAbstractButton* b = box->button(button)) {
                b->click();
                return;
            }
        box->reject();
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (!dialog) {
        widget->close();
        return;
    }
    if (kAccepted.contains(QLatin1String(dialog->metaObject()->className()))) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isDefault() && button->isEnabled()) {
                button->click();
                return;
            }
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
                ok->click();
                return;
            }
        dialog->accept();
        return;
    }
    dialog->reject();
}

// Answers the dialog or box that is open, once, from the event queue (not
// inside the caller's timer call); returns it, or nullptr when none waits.
QWidget* AnswerOpenDialog(QApplication& app) {
    QWidget* open = QApplication::activeModalWidget();
    if (!open)
        for (QWidget* w : app.topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible())
                open = w;
    if (!open || open->property("walkAnswered").toBool())
        return nullptr;
    open->setProperty("walkAnswered", true);
    QMetaObject::invokeMethod(
        open,
        [open = QPointer<QWidget>(open)] {
            if (open)
                Answer(open);
        },
        Qt::QueuedConnection);
    return open;
}

QMainWindow* VisibleMainWindow(QApplication& app) {
    for (QWidget* w : app.topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible())
            return main;
    return nullptr;
}

// The main window is up with a station loaded and nothing modal open.
bool StationLoaded(QApplication& app) {
    QMainWindow* main = VisibleMainWindow(app);
    if (!main || QApplication::activeModalWidget())
        return false;
    // The route command is enabled once a station is loaded.
    auto* route = main->findChild<QAction*>(QStringLiteral("dxBarButton1"));
    return route && route->isEnabled();
}

class TWalker : public QObject {
public:
    TWalker(QApplication* app, QString recordPath, bool run)
        : QObject(app), app_(app), recordPath_(std::move(recordPath)), run_(run) {
        answerTimer_.setInterval(kAnswerMs);
        connect(&answerTimer_, &QTimer::timeout, this, &TWalker::AnswerDialogs);
        answerTimer_.start();
        stepTimer_.setSingleShot(true);
        stepTimer_.setInterval(kStepMs);
        connect(&stepTimer_, &QTimer::timeout, this, [this] {
            // Run from the event queue, never inside the timer's own call,
            // so that the answering timer keeps firing in a command's loops.
            QMetaObject::invokeMethod(this, &TWalker::Step, Qt::QueuedConnection);
        });
        stepTimer_.start();
        current_ = QJsonObject{{"name", "start"}};
    }

    void Note(const QString& note) { notes_.append(note); }

private:
    QMainWindow* MainWindow() const { return VisibleMainWindow(*app_); }

    // Windows of their own beside the main window that are no dialogs (the
    // packet log, a tool window of the main window).
    QList<QWidget*> OwnWindows() const {
        QList<QWidget*> windows;
        for (QWidget* w : app_->topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMainWindow*>(w) && !qobject_cast<QDialog*>(w) &&
                !qobject_cast<QMenu*>(w) && w->isWindow() &&
                (w->windowType() == Qt::Window || w->windowType() == Qt::Tool))
                windows.append(w);
        return windows;
    }

    QList<QMdiSubWindow*> Children() const {
        QMainWindow* main = MainWindow();
        QMdiArea* area = main ? main->findChild<QMdiArea*>() : nullptr;
        return area ? area->subWindowList(QMdiArea::CreationOrder) : QList<QMdiSubWindow*>();
    }

    void AnswerDialogs() {
        if (QWidget* open = AnswerOpenDialog(*app_))
            dialogs_.append(Describe(open));
    }

    // The commands as an operator finds them: the menus left to right with
    // their sub-menus, then the tool bars (the side bar's too) with their
    // drop-downs.
    void Collect() {
        QMainWindow* main = MainWindow();
        for (QAction* top : main->menuBar()->actions())
            if (top->menu())
                CollectMenu(top->menu());
        for (QToolBar* bar : main->findChildren<QToolBar*>())
            for (QAction* action : bar->actions()) {
                if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
                    continue;
                Add(action);
                if (action->menu())
                    CollectMenu(action->menu());
            }
        for (const QString& name : kLast)
            for (auto it = queue_.begin(); it != queue_.end(); ++it)
                if ((*it)->objectName() == name) {
                    QPointer<QAction> last = *it;
                    queue_.erase(it);
                    queue_.push_back(last);
                    break;
                }
    }

    void CollectMenu(QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            if (action->menu() && action->menu()->menuAction() == action) {
                CollectMenu(action->menu());  // a sub-menu: its items are the commands
                continue;
            }
            Add(action);
            if (action->menu())
                CollectMenu(action->menu());
        }
    }

    void Add(QAction* action) {
        if (!seen_.contains(action)) {
            seen_.insert(action);
            queue_.push_back(action);
        }
    }

    void Step() {
        if (!started_) {
            if (!StationLoaded(*app_)) {
                stepTimer_.start();
                return;
            }
            started_ = true;
            Collect();
        }
        Finish();
        QPointer<QAction> next = NextCommand();
        if (!next) {
            End();
            return;
        }
        const QAction& a = *next;
        current_ = QJsonObject{
            {"name", a.objectName()}, {"text", a.text()}, {"enabled", a.isEnabled()}, {"visible", a.isVisible()}};
        const bool run = run_ && a.isEnabled() && a.isVisible();
        current_["triggered"] = run;
        if (run_ && !a.isEnabled())
            waiting_.append(next);
        childrenBefore_ = Children();
        windowsBefore_ = OwnWindows();
        if (run) {
            next->trigger();
            if (QMainWindow* main = MainWindow())
                if (QMdiArea* area = main->findChild<QMdiArea*>(); area && area->activeSubWindow())
                    current_["active"] = area->activeSubWindow()->windowTitle();
        }
        stepTimer_.start();
    }

    // A command disabled when its turn came runs as soon as another one
    // enables it ("Стоп" once something runs); otherwise the next in line.
    QPointer<QAction> NextCommand() {
        for (qsizetype i = 0; i < waiting_.size(); ++i)
            if (waiting_[i] && waiting_[i]->isEnabled() && waiting_[i]->isVisible())
                return waiting_.takeAt(i);
        while (!queue_.empty()) {
            QPointer<QAction> next = queue_.front();
            queue_.pop_front();
            if (next)
                return next;
        }
        return nullptr;
    }

    // The record of the command before: what opened while it ran.
    void Finish() {
        QJsonArray opened;
        for (QMdiSubWindow* child : Children())
            if (!childrenBefore_.contains(child))
                opened.append(child->windowTitle());
        for (QWidget* window : OwnWindows())
            if (!windowsBefore_.contains(window))
                opened.append(window->windowTitle());
        current_["opened"] = opened;
        current_["dialogs"] = QJsonArray::fromStringList(dialogs_);
        current_["notes"] = QJsonArray::fromStringList(notes_);
        record_.append(QJsonDocument(current_).toJson(QJsonDocument::Compact));
        dialogs_.clear();
        notes_.clear();
    }

    void End() {
        // What the packet log showed at the end of the walk.
        for (QWidget* window : app_->topLevelWidgets())
            if (window->objectName() == QLatin1String("DebugForm"))
                if (auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
                    record_.append(QJsonDocument(QJsonObject{{"name", "packetLog"}, {"text", memo->toPlainText()}})
                                       .toJson(QJsonDocument::Compact));
        // The test takes the record for the whole walk: one that does not go
        // in whole is said on standard error, which the test shows, and none
        // is left behind.
        const QByteArray record = record_.join('\n') + '\n';
        QSaveFile file(recordPath_);
        if (!file.open(QIODevice::WriteOnly) || file.write(record) != record.size() || !file.flush() || !file.commit())
            qCritical("the walk's record %s was not written: %s", qPrintable(recordPath_),
                      qPrintable(file.errorString()));
        if (QMainWindow* main = MainWindow())
            main->close();
    }

    QApplication* app_;
    QString recordPath_;
    bool run_;
    QTimer answerTimer_;
    QTimer stepTimer_;
    bool started_ = false;
    std::deque<QPointer<QAction>> queue_;
    QSet<QAction*> seen_;
    QList<QPointer<QAction>> waiting_;
    QList<QMdiSubWindow*> childrenBefore_;
    QList<QWidget*> windowsBefore_;
    QJsonObject current_;
    QStringList dialogs_;
    QStringList notes_;
    QByteArrayList record_;
};

// Runs one command once a station is loaded, answers what comes up, and
// closes the main window once (the window retries a refused close itself)
// as soon as the file at closePath exists.
class TCloser : public QObject {
public:
    TCloser(QApplication* app, QString command, QString closePath)
        : QObject(app), app_(app), command_(std::move(command)), closePath_(std::move(closePath)) {
        timer_.setInterval(kAnswerMs);
        connect(&timer_, &QTimer::timeout, this, &TCloser::Tick);
        timer_.start();
    }

private:
    // Commands and the close run from the event queue: a command serves
    // events until its request ends, and the timer must go on meanwhile.
    void Tick() {
        AnswerOpenDialog(*app_);
        if (!commandRun_ && StationLoaded(*app_)) {
            commandRun_ = true;
            if (QPointer<QAction> action = VisibleMainWindow(*app_)->findChild<QAction*>(command_))
                QMetaObject::invokeMethod(
                    this, [action] { action ? action->trigger() : void(); }, Qt::QueuedConnection);
        }
        QMainWindow* main = VisibleMainWindow(*app_);
        if (!closeAsked_ && main && QFile::exists(closePath_)) {
            closeAsked_ = true;
            QMetaObject::invokeMethod(
                this, [main = QPointer<QMainWindow>(main)] { main ? void(main->close()) : void(); },
                Qt::QueuedConnection);
        }
    }

    QApplication* app_;
    QString command_;
    QString closePath_;
    QTimer timer_;
    bool commandRun_ = false;
    bool closeAsked_ = false;
};

QPointer<TWalker>& Walker() {
    static QPointer<TWalker> walker;
    return walker;
}

}  // namespace

void StartWalk(void* application, const std::string& recordPath, bool run) {
    Walker() = new TWalker(static_cast<QApplication*>(application), QString::fromStdString(recordPath), run);
}

void WalkNote(const std::string& note) {
    if (Walker())
        Walker()->Note(QString::fromStdString(note));
}

void StartCloser(void* application, const std::string& command, const std::string& closePath) {
    new TCloser(static_cast<QApplication*>(application), QString::fromStdString(command),
                QString::fromStdString(closePath));
}
