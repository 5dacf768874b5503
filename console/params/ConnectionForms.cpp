/*
 * Three value-editor dialogs, each a QDialog that implements IValueEditor. SetText loads a
 * parameter's text into the widgets, Execute runs the dialog modally, and GetText builds the text
 * again, returning false when there is nothing to write. The GPRS form can also fill its fields
 * from a standard profile picked in its combo box, by passing that profile's text to SetText. The
 * serial form's four lists take their items from SerialListItems, and their choices pass through
 * SerialChoice and SerialEditorResult. The time-zone form reloads its zone list for its year on
 * every SetText.
 */
#include "params/ConnectionForms.h"

#include "params/DialogButtons.h"
#include "params/EditorTexts.h"
#include "params/TimeZoneText.h"
#include "text/ConnectionText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

QComboBox* NewList(const QStringList& items, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    // With index -1 the list starts with no choice, and that is how GetText tells an untouched
    // list.
    combo->setCurrentIndex(-1);  // nothing chosen at first
    return combo;
}

}  // namespace

// ---- GPRS connection ----------------------------------------------------------

TSocketForm::TSocketForm(std::vector<TGprsProfileSetting> profiles, QWidget* parent)
    : QDialog(parent),
      eUser(new QLineEdit(this)),
      ePassword(new QLineEdit(this)),
      cbProfile(new QComboBox(this)),
      eAccessPoint(new QLineEdit(this)),
      profiles_(std::move(profiles)) {
    setWindowTitle(QStringLiteral("Параметры GPRS-соединения"));
    ePassword->setEchoMode(QLineEdit::Password);
    for (const TGprsProfileSetting& profile : profiles_)
        cbProfile->addItem(profile.Name);
    cbProfile->setCurrentIndex(-1);
    // It uses activated and not currentIndexChanged, so only a user's pick of a profile overwrites
    // the fields.
    connect(cbProfile, &QComboBox::activated, this, &TSocketForm::ProfileChosen);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Стандартный профиль:"), cbProfile);
    form->addRow(QStringLiteral("Имя"), eUser);
    form->addRow(QStringLiteral("Пароль"), ePassword);
    form->addRow(QStringLiteral("Точка доступа"), eAccessPoint);
    form->addRow(NewOkCancel(this));
    setMinimumWidth(360);
}

void TSocketForm::SetText(const QString& text) {
    const TGprsProfile profile = ReadProfileText(text);
    eUser->setText(profile.User);
    ePassword->setText(profile.Password);
    eAccessPoint->setText(profile.AccessPoint);
}

bool TSocketForm::GetText(QString& text) {
    // The text is built from the three fields as they are, edited or not, so the result is always
    // true.
    text = ComposeProfileText({eUser->text(), ePassword->text(), eAccessPoint->text()});
    return true;
}

bool TSocketForm::Execute() { return ExecuteDialog(*this); }

void TSocketForm::ProfileChosen(int index) {
    // This check turns away -1 and any index outside the profile list.
    if (index >= 0 && index < static_cast<int>(profiles_.size()))
        SetText(profiles_[size_t(index)].ProfileText);
}

// ---- serial mode --------------------------------------------------------------

void SelectComboItem(QComboBox* combo, const QString& text) {
    // findText gives -1 when no item matches, and that clears the combo's choice.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
}

TCommForm::TCommForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Параметры последовательного порта"));
    // The four item lists come in the order rate, data bits, parity, stop bits, the same order as
    // SerialChoice's captures.
    const auto& items = SerialListItems();
    cbBaudrate = NewList(items[0], this);
    cbBitsPerChar = NewList(items[1], this);
    cbParity = NewList(items[2], this);
    cbStopBits = NewList(items[3], this);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Скорость"), cbBaudrate);
    form->addRow(QStringLiteral("Биты данных"), cbBitsPerChar);
    form->addRow(QStringLiteral("Чётность"), cbParity);
    form->addRow(QStringLiteral("Стоп-биты"), cbStopBits);
    form->addRow(NewOkCancel(this));
    setMinimumWidth(400);  // the caption stays whole
}

void TCommForm::SetText(const QString& text) {
    const auto chosen = SerialChoice(text);
    // A text that does not fit the mode pattern leaves the lists as they were.
    if (!chosen)
        return;
    SelectComboItem(cbBaudrate, (*chosen)[0]);
    SelectComboItem(cbBitsPerChar, (*chosen)[1]);
    SelectComboItem(cbParity, (*chosen)[2]);
    SelectComboItem(cbStopBits, (*chosen)[3]);
}

bool TCommForm::GetText(QString& text) {
    const QComboBox* lists[] = {cbBaudrate, cbBitsPerChar, cbParity, cbStopBits};
    std::array<std::optional<QString>, 4> chosen;
    for (size_t i = 0; i < chosen.size(); ++i)
        if (lists[i]->currentIndex() >= 0)
            chosen[i] = lists[i]->currentText();
    // With 9600, 8, E and 1 chosen, the result is "9600 8E1".
    const auto result = SerialEditorResult(chosen);
    if (result)
        text = *result;
    return result.has_value();
}

bool TCommForm::Execute() { return ExecuteDialog(*this); }

// ---- time zone ------------------------------------------------------------------

TTimeZoneForm::TTimeZoneForm(int year, QWidget* parent)
    : QDialog(parent), lbTimeZones(new QListWidget(this)), year_(year) {
    setWindowTitle(QStringLiteral("Часовой пояс"));
    lbTimeZones->setFrameShape(QFrame::NoFrame);
    lbTimeZones->setUniformItemSizes(true);
    connect(lbTimeZones, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTimeZones, 1);
    layout->addWidget(NewOkCancel(this));
    setMinimumSize(460, 360);
    resize(560, 480);
}

void TTimeZoneForm::SetText(const QString& text) {
    // The list is rebuilt every time, so its offsets belong to year_.
    lbTimeZones->clear();
    const QStringList zones = LoadTimeZones(year_);
    lbTimeZones->addItems(zones);
    for (int i = 0; i < zones.size(); ++i) {
        // Several zones can share one offset; the first match wins.
        if (ZoneOffsetText(zones.at(i)) == text) {
            lbTimeZones->setCurrentRow(i);
            lbTimeZones->scrollToItem(lbTimeZones->item(i), QAbstractItemView::PositionAtCenter);
            return;
        }
    }
    // With no match there is no current row, and GetText then returns false.
    lbTimeZones->setCurrentRow(-1);
}

bool TTimeZoneForm::GetText(QString& text) {
    const QListWidgetItem* item = lbTimeZones->currentItem();
    // An item can be current without being selected, so both are checked.
    if (!item || !item->isSelected())
        return false;
    text = ZoneOffsetText(item->text());
    return true;
}

bool TTimeZoneForm::Execute() { return ExecuteDialog(*this); }
