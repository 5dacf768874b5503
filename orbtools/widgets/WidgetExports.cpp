// Exports that work on the host's widgets. Widgets live on the thread of
// the host's QApplication, so the work runs there: called from another
// thread, the caller waits for it. A host without a QApplication gets a
// failure and a line on standard error, never a window.
#include "OrbToolsHost.h"
#include "exports/CConventions.h"
#include "widgets/DebugDataSetWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QThread>

#include <cstdio>

using namespace orb;

namespace {

// The family's modal results of a window.
constexpr int32_t kModalOk = 1;
constexpr int32_t kModalCancel = 2;

// Runs work on the application's thread and waits for it there; false
// without a QApplication or when the work failed.
template <typename F>
bool OnApplicationThread(const char* exportName, F work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app)) {
        std::fprintf(stderr, "liborbtools: %s needs the host's QApplication\n", exportName);
        return false;
    }
    bool done = false;
    // No exception may reach the application's event loop.
    const auto guarded = [&] {
        done = Guarded(false, [&] {
            work();
            return true;
        });
    };
    if (QThread::currentThread() == app->thread())
        guarded();
    else
        QMetaObject::invokeMethod(app, guarded, Qt::BlockingQueuedConnection);
    return done;
}

}  // namespace

extern "C" {

ORB_API bool AutoFillDefault(QLineEdit* edit, uint8_t upperCase, const char* defaultText) noexcept {
    return Guarded(false, [&] {
        const auto text = TextIn(defaultText);
        if (!edit || !text)
            return false;
        const QString fill = QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
        return OnApplicationThread("AutoFillDefault", [&] {
            const bool wasEmpty = edit->text().isEmpty();
            const QString value = wasEmpty ? fill : edit->text();
            const QString shown = upperCase ? value.toUpper() : value;
            if (shown != edit->text())
                edit->setText(shown);
            if (wasEmpty)
                edit->selectAll();
        });
    });
}

ORB_API int32_t ShowDebugDataSet(QAbstractItemModel* dataSet) noexcept {
    return Guarded(-1, [&] {
        if (!dataSet)
            return -1;
        int32_t result = -1;
        const bool shown = OnApplicationThread("ShowDebugDataSet", [&] {
            TDebugDataSetWindow window(dataSet);
            result = window.exec() == QDialog::Accepted ? kModalOk : kModalCancel;
        });
        return shown ? result : -1;
    });
}

}  // extern "C"
