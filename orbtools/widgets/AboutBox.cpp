/*
 * Builds and shows the About dialog. HostAboutSource gathers the version texts, the address
 * entries of the program's version file and the executable's modification time. ShowAbout then
 * runs TAboutForm modally inside RunWithWindows, owned by the widget behind the given window
 * handle when there is one. The form creates every label first, routes all mouse moves and
 * releases through its own eventFilter to colour and open links, and lays everything out last in
 * fixed coordinates, because Lay reads links_ and the label sizes.
 */
#include "widgets/AboutBox.h"

#include "OrbTools.h"
#include "core/FileRoutines.h"
#include "exports/CConventions.h"
#include "widgets/WindowGuard.h"

#include <QApplication>

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

namespace orb {

namespace {

// Left edge of the text column, past the 32-pixel logo placed at kMargin plus a gap.
constexpr int kTextLeft = 58;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 92;
constexpr int kButtonHeight = 23;

// Each call replaces the label's whole style sheet, so switching colours leaves nothing from the
// previous one.
void SetLinkColour(QLabel* label, bool underMouse) {
    label->setStyleSheet(underMouse ? QStringLiteral("color: red;") : QStringLiteral("color: blue;"));
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The running program's version texts, addresses and file time.
TAboutSource HostAboutSource() {
    TVersionInfo info;
    GetAppVersion(&info);  // the defaults stay where there is no version file
    // The file time and the addresses start empty and are filled below only when found.
    TAboutSource source{info.FileDescription, info.FileVersion, info.CompanyName, std::nullopt, {}};
    // Only the address entries are asked for. A missing file leaves every address empty; a missing
    // entry leaves just that one empty.
    const std::vector<std::string> names(kAddressEntries.begin(), kAddressEntries.end());
    if (const auto entries = ReadVersionFile(ProgramVersionFilePath(), names))
        for (size_t i = 0; i < kAddressEntries.size(); ++i)
            if (const auto found = entries->find(kAddressEntries[i]); found != entries->end())
                source.addresses[i] = found->second;
    // /proc/self/exe is a link to the running executable, and its target's time is read. If the
    // target cannot be resolved, the time is invalid and fileTime stays unset.
    const QDateTime modified = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).lastModified();
    if (modified.isValid()) {
        const QDate d = modified.date();
        const QTime t = modified.time();
        // The milliseconds field is always 0 here.
        source.fileTime = TDateTimeFields{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0};
    }
    return source;
}

}  // namespace

TAboutForm::TAboutForm(const TAboutSource& source, const QIcon& logo, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Tracking reports moves with no button pressed, which eventFilter needs for hover colouring;
    // the children get the same further down.
    setMouseTracking(true);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("LogoImage"));
    image->move(kMargin, kMargin);
    // With a null icon the image label stays empty, and adjustSize shrinks it accordingly.
    if (!logo.isNull())
        image->setPixmap(logo.pixmap(32, 32));
    image->adjustSize();

    auto* about = new QLabel(FromUtf8(AboutText(source)), this);
    about->setObjectName(QStringLiteral("AboutLabel"));

    // A line for each address the installer gave: no caption without one.
    static constexpr const char* kLinkNames[] = {"EmailLabel", "SupportLabel", "WebsiteLabel"};
    static constexpr const char* kCaptions[] = {"Электронный адрес:", "Тех.поддержка:", "Веб-сайт:"};
    QStringList captions;
    // A label is made for every address, even an empty one, so links_ never holds null for
    // HighlightLink and eventFilter. Captions are added only for shown addresses and in the same
    // order, so caption line n sits beside the nth visible link in Lay.
    for (int i = 0; i < kAboutLinkCount; ++i) {
        const std::string& address = source.addresses[static_cast<size_t>(i)];
        links_[i] = new QLabel(FromUtf8(address), this);
        links_[i]->setObjectName(QString::fromLatin1(kLinkNames[i]));
        // The tooltip holds the link target; eventFilter opens the URL read back from it on a
        // click.
        links_[i]->setToolTip(FromUtf8(LinkTarget(static_cast<TAboutLink>(i), address)));
        links_[i]->setCursor(Qt::PointingHandCursor);
        links_[i]->setHidden(address.empty());
        SetLinkColour(links_[i], false);
        if (!address.empty())
            captions << QString::fromUtf8(kCaptions[i]);
    }
    auto* contacts = new QLabel(captions.join(u'\n'), this);
    contacts->setObjectName(QStringLiteral("ContactsLabel"));
    contacts->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // With no addresses at all the caption block is hidden, and Lay places the button under the
    // about text instead.
    contacts->setHidden(captions.isEmpty());
    auto* ok = new QPushButton(QStringLiteral("О&К"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setToolTip(QStringLiteral("Закрыть это окно"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // findChildren searches recursively, so every widget sends its mouse events here. A move over
    // anything that is not a link resets all links to blue.
    for (QWidget* widget : findChildren<QWidget*>()) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
    installEventFilter(this);
    // Layout comes last because it needs the final texts and the hidden state of each link.
    Lay(about, contacts, ok);
}

void TAboutForm::Lay(QLabel* about, QLabel* contacts, QPushButton* ok) {
    about->move(kTextLeft, kMargin);
    about->adjustSize();
    contacts->adjustSize();
    // The caption block starts directly under the about text, and the links align with its top.
    contacts->move(kTextLeft, about->y() + about->height());
    // A right-aligned label draws no blank after its text: the blank
    // between caption and address is kept here.
    const int linkLeft = contacts->x() + contacts->width() + contacts->fontMetrics().horizontalAdvance(u' ');
    const int lineHeight = contacts->fontMetrics().lineSpacing();
    int top = contacts->y();
    // The box grows to the right edge of the widest visible link.
    int right = about->x() + about->width();
    for (QLabel* link : links_) {
        if (link->isHidden())
            continue;
        link->adjustSize();
        link->setGeometry(linkLeft, top, link->width(), lineHeight);
        top += lineHeight;
        right = std::max(right, link->x() + link->width());
    }
    // The about text's width and 74, wider only for an address that would
    // be cut.
    const int width = right - kTextLeft + 74;
    const QWidget* above = contacts->isHidden() ? static_cast<QWidget*>(about) : contacts;
    // The button is centred across the box, 15 pixels under the lower of the two text blocks.
    ok->setGeometry((width - kButtonWidth) / 2, above->y() + above->height() + 15, kButtonWidth, kButtonHeight);
    // The height leaves 63 - 23 = 40 pixels under the button.
    setFixedSize(width, ok->y() + 63);
}

void TAboutForm::HighlightLink(int link) {
    // Passing kAboutLinkCount matches no index, so every link turns blue.
    for (int i = 0; i < kAboutLinkCount; ++i)
        SetLinkColour(links_[i], i == link);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        // A move over a link is taken here: passed on to the box, it would
        // read as a move over the background.
        const auto link = std::find(links_.begin(), links_.end(), watched);
        // For a widget that is not a link, find returns end, and the index kAboutLinkCount clears
        // every highlight.
        HighlightLink(static_cast<int>(link - links_.begin()));
        // A move over a link is consumed; any other move goes on to the widget.
        return link != links_.end();
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto link = std::find(links_.begin(), links_.end(), watched);
        if (link != links_.end()) {
            // The target is the link's tooltip text. The release is not consumed and still reaches
            // QDialog::eventFilter.
            QDesktopServices::openUrl(QUrl((*link)->toolTip()));
            // Turns the link back to blue after the click.
            SetLinkColour(*link, false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace orb

using namespace orb;

// The first argument is ignored, and parent is a native window id or 0. Guarded's result is
// dropped, so the caller gets nothing back when no window can be shown.
extern "C" ORB_API void ShowAbout(void* /*instance*/, uintptr_t parent) noexcept {
    Guarded(false, [&] {
        const TAboutSource source = HostAboutSource();
        return RunWithWindows([&] {
            // QWidget::find gives null for an id that is not one of this application's widgets,
            // and the dialog is then unowned.
            QWidget* owner = parent ? QWidget::find(static_cast<WId>(parent)) : nullptr;
            const QIcon logo =
                owner && !owner->windowIcon().isNull() ? owner->windowIcon() : QApplication::windowIcon();
            TAboutForm form(source, logo, owner);
            form.exec();
        });
    });
}
