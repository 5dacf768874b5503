// Message boxes with the family's captions and the two pickers. Each runs
// under the window guard; where no window can be shown a box says what it
// would have said on standard error and returns 0, a picker returns false.
#include "OrbTools.h"
#include "core/HelpArchive.h"
#include "core/MessageBoxType.h"
#include "exports/CConventions.h"
#include "widgets/WindowGuard.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

using namespace orb;

namespace {

// The length is passed explicitly because a string_view need not end in a NUL.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// TBoxIcon::None, and any value the switch does not name, fall through to NoIcon.
QMessageBox::Icon BoxIcon(TBoxIcon icon) {
    switch (icon) {
    case TBoxIcon::Error: return QMessageBox::Critical;
    case TBoxIcon::Question: return QMessageBox::Question;
    case TBoxIcon::Warning: return QMessageBox::Warning;
    case TBoxIcon::Information: return QMessageBox::Information;
    case TBoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The role that places a button where the platform expects it.
QMessageBox::ButtonRole Role(int32_t result) {
    // Results meaning go-ahead take the accept role, No keeps its own role, Cancel and Abort
    // reject; any other id gets ActionRole.
    switch (result) {
    case kIdOk:
    case kIdYes:
    case kIdRetry:
    case kIdTryAgain:
    case kIdContinue: return QMessageBox::AcceptRole;
    case kIdNo: return QMessageBox::NoRole;
    case kIdCancel:
    case kIdAbort: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
    }
}

int32_t ShowBox(uintptr_t owner, std::string_view caption, std::string_view text, const TBoxLayout& layout) {
    // Stays kBoxNotShown unless the box actually ran.
    int32_t result = kBoxNotShown;
    const bool shown = RunWithWindows([&] {
        // The box starts with no buttons; the layout's buttons are added in order below.
        QMessageBox box(BoxIcon(layout.icon), FromUtf8(caption), FromUtf8(text), QMessageBox::NoButton,
                        owner ? QWidget::find(static_cast<WId>(owner)) : nullptr);
        // Maps each added button back to its result id for the lookup after exec.
        std::map<QAbstractButton*, int32_t> results;
        for (size_t i = 0; i < layout.buttons.size(); ++i) {
            QPushButton* button =
                box.addButton(QString::fromUtf8(ButtonText(layout.buttons[i])), Role(layout.buttons[i]));
            results[button] = layout.buttons[i];
            // defaultButton is an index into buttons. An index past the end sets no default.
            if (i == layout.defaultButton) {
                box.setDefaultButton(button);
                button->setFocus();
            }
            // escape is a result id, not an index: the button carrying that id becomes the escape
            // button.
            if (layout.escape == layout.buttons[i])
                box.setEscapeButton(button);
        }
        box.exec();
        // clickedButton is null when the box closed without a button, as with a window close. The
        // result is then the layout's escape id, or kBoxNotShown when there is none.
        const auto pressed = results.find(box.clickedButton());
        result = pressed != results.end() ? pressed->second : layout.escape.value_or(kBoxNotShown);
    });
    // With no window possible, the message goes to standard error as "caption: text" so it is not
    // lost.
    if (!shown)
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
    return shown ? result : kBoxNotShown;
}

// A caption or text that TextIn rejects, or a type DecodeBoxType cannot decode, returns
// kBoxNotShown without showing anything.
int32_t FamilyBox(uintptr_t owner, const char* caption, const char* text, uint32_t type) {
    return Guarded(kBoxNotShown, [&] {
        const auto captionText = TextIn(caption);
        const auto messageText = TextIn(text);
        const auto layout = DecodeBoxType(type);
        if (!captionText || !messageText || !layout)
            return kBoxNotShown;
        return ShowBox(owner, *captionText, *messageText, *layout);
    });
}

// The help archive beside the running program.
std::string ProgramFolder() {
    // The directory of the resolved executable, with no trailing separator; ShowHelpPage appends
    // '/' and the file name.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath().toStdString();
}

// The host name chosen last in this process, offered first next time.
std::mutex lastComputerLock;
// Read and written only in SelectComp, always under lastComputerLock.
QString lastComputer;

}  // namespace

extern "C" {

ORB_API int32_t ORXMessageBox(uintptr_t owner, const char* caption, const char* text, uint32_t type) noexcept {
    return FamilyBox(owner, caption, text, type);
}

ORB_API int32_t ORXConfirmBox(uintptr_t owner, const char* text, uint8_t withCancel) noexcept {
    // Yes and No, plus Cancel when withCancel is nonzero, with the question icon.
    return FamilyBox(owner, "Подтверждение", text, (withCancel ? kBoxYesNoCancel : kBoxYesNo) | kBoxIconQuestion);
}

ORB_API int32_t ORXErrorBox(uintptr_t owner, const char* text) noexcept {
    return FamilyBox(owner, "Ошибка", text, kBoxOk | kBoxIconError);
}

ORB_API int32_t ORXWarningBox(uintptr_t owner, const char* text) noexcept {
    return FamilyBox(owner, "Предупреждение", text, kBoxOk | kBoxIconWarning);
}

ORB_API void ShowHelpPage(const char* helpFile, const char* page, const char* anchor) noexcept {
    Guarded(false, [&] {
        const auto file = TextIn(helpFile);
        const auto pageName = TextIn(page);
        const auto anchorName = TextIn(anchor);
        // An empty help file name is refused, just like a null one.
        if (!file || !pageName || !anchorName || file->empty())
            return false;
        // The help file name is taken relative to the program's folder; UnpackedHelp yields the
        // folder the help pages are in.
        const auto folder = UnpackedHelp(ProgramFolder() + '/' + std::string(*file));
        const auto address = folder ? HelpPageAddress(*folder, *pageName, *anchorName) : std::nullopt;
        if (!address) {
            std::fprintf(stderr, "liborbtools: no help page %.*s in %.*s\n", static_cast<int>(pageName->size()),
                         pageName->data(), static_cast<int>(file->size()), file->data());
            return false;
        }
        QUrl url = QUrl::fromLocalFile(QString::fromStdString(address->substr(0, address->find('#'))));
        if (!anchorName->empty())
            url.setFragment(FromUtf8(*anchorName));
        // Without a window the page path is printed instead, and the call still returns true.
        if (!RunWithWindows([&] { QDesktopServices::openUrl(url); }))
            std::fprintf(stderr, "liborbtools: help page %s\n", address->c_str());
        return true;
    });
}

ORB_API bool SelectFolder(const char* title, char* folder, int32_t size, int32_t* needed) noexcept {
    return Guarded(false, [&] {
        const auto titleText = TextIn(title);
        // The folder offered first is the buffer's text when it holds one.
        const bool holdsText = folder && size > 0 && std::memchr(folder, '\0', static_cast<size_t>(size));
        const auto start = TextIn(holdsText ? folder : nullptr);
        if (!titleText || !start)
            return false;
        QString chosen;
        // The result of RunWithWindows is not checked. If no dialog ran, chosen stays empty and
        // the call returns false.
        RunWithWindows(
            [&] { chosen = QFileDialog::getExistingDirectory(nullptr, FromUtf8(*titleText), FromUtf8(*start)); });
        // A cancelled dialog returns an empty path, so TextOut is not called and folder is left as
        // it was.
        return !chosen.isEmpty() && TextOut(chosen.toStdString(), folder, size, needed);
    });
}

ORB_API bool SelectComp(const char* title, char* computer, int32_t size, int32_t* needed) noexcept {
    return Guarded(false, [&] {
        const auto titleText = TextIn(title);
        if (!titleText)
            return false;
        QString offered;
        {
            // The lock is held only to copy the name, never while the dialog is open.
            const std::lock_guard<std::mutex> hold(lastComputerLock);
            offered = lastComputer;
        }
        QString chosen;
        bool accepted = false;
        RunWithWindows([&] {
            QInputDialog dialog;
            dialog.setWindowTitle(FromUtf8(*titleText));
            dialog.setLabelText(QStringLiteral("Имя компьютера:"));
            dialog.setTextValue(offered);
            dialog.setOkButtonText(QStringLiteral("ОК"));
            dialog.setCancelButtonText(QStringLiteral("Отмена"));
            accepted = dialog.exec() == QDialog::Accepted;
            // Surrounding blanks are trimmed, so a name of only blanks counts as none.
            chosen = dialog.textValue().trimmed();
        });
        const bool chose = accepted && !chosen.isEmpty();
        {
            const std::lock_guard<std::mutex> hold(lastComputerLock);
            // A cancel or an empty name clears the remembered name, so the next call offers an
            // empty field.
            lastComputer = chose ? chosen : QString();
        }
        return chose && TextOut(chosen.toStdString(), computer, size, needed);
    });
}

}  // extern "C"
