// Saving and restoring a form's placement in the per-user registry store.
// The form is the host's widget, so the work runs on its application's
// thread under the window guard.
#include "OrbToolsHost.h"
#include "RegistryStore.h"
#include "core/FormLayout.h"
#include "core/LibraryState.h"
#include "exports/CConventions.h"
#include "widgets/WindowGuard.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace orb;

namespace {

// The value's name: the form's object name, its class name when it has none.
QString FormName(const QWidget& form) {
    return form.objectName().isEmpty() ? QString::fromLatin1(form.metaObject()->className()) : form.objectName();
}

TFormBounds BoundsOf(const QWidget& form) {
    return {form.pos().x(), form.pos().y(), form.size().width(), form.size().height()};
}

// Bounds a window can be shown at: a size, and a place on some screen.
bool OnSomeScreen(const TFormBounds& bounds) {
    if (bounds.width <= 0 || bounds.height <= 0)
        return false;
    const QRect wanted(bounds.left, bounds.top, bounds.width, bounds.height);
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(wanted))
            return true;
    return false;
}

void Restore(QWidget& form, const QString& keyPath) {
    const QString name = FormName(form);
    if (!State().RestoredForms.FirstTime(name.toStdString()))
        return;
    const QString text = TRegistryStore().ReadString(TRegistryRoot::CurrentUser, keyPath, name).value_or(QString());
    const auto layout = ParseLayoutText(text.toStdString(), BoundsOf(form));
    if (!layout)
        return;
    if (layout->maximized) {
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
        return;
    }
    const TFormBounds& b = layout->bounds;
    if (OnSomeScreen(b)) {
        form.move(b.left, b.top);
        form.resize(b.width, b.height);
    }
}

}  // namespace

extern "C" {

ORB_API bool SaveFormLayout(QWidget* form, const char* keyPath) noexcept {
    return Guarded(false, [&] {
        const auto path = TextIn(keyPath);
        if (!form || !path)
            return false;
        bool saved = false;
        RunWithWindows([&] {
            const bool maximized = form->windowState() & Qt::WindowMaximized;
            saved = TRegistryStore().WriteString(TRegistryRoot::CurrentUser, QString::fromStdString(std::string(*path)),
                                                 FormName(*form),
                                                 QString::fromStdString(LayoutText(maximized, BoundsOf(*form))));
        });
        return saved;
    });
}

ORB_API bool RestoreFormLayout(QWidget* form, const char* keyPath) noexcept {
    return Guarded(false, [&] {
        const auto path = TextIn(keyPath);
        if (!form || !path)
            return false;
        return RunWithWindows([&] { Restore(*form, QString::fromStdString(std::string(*path))); });
    });
}

}  // extern "C"
