/*
 * Text conversions behind the value editors: whole numbers with an error message, the serial-mode
 * text split into its four choices and joined back, register numbers as bit masks, alarm event
 * codes matched by their place in a fixed list, and four brightness levels kept both as bar
 * positions and as field texts. Each one converts between a parameter's stored text and the form
 * its editor shows.
 */
#include "params/EditorTexts.h"

#include "messages/TC65Consts.h"
#include "text/ConnectionText.h"

#include <QRegularExpression>

#include <algorithm>

QString NotANumberMessage(const QString& text) { return QStringLiteral("«%1» не является целым числом.").arg(text); }

std::optional<int> ReadWholeNumber(const QString& text, QString* error) {
    bool ok = false;
    // Surrounding spaces are trimmed first. toInt fails on text outside the int range as well as
    // on non-digits.
    const int number = text.trimmed().toInt(&ok);
    if (ok)
        return number;
    // The error pointer may be null, and then no message is written.
    if (error)
        *error = NotANumberMessage(text);
    return std::nullopt;
}

// --- serial mode ----------------------------------------------------------

const std::array<QStringList, 4>& SerialListItems() {
    // The lists are built once. Stop bits offer only "1", the same set the pattern in SerialChoice
    // accepts.
    static const std::array<QStringList, 4> items = {
        kSerialRates.split(u'|'),
        QStringList{QStringLiteral("7"), QStringLiteral("8")},
        QStringList{QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("O")},
        QStringList{QStringLiteral("1")},
    };
    return items;
}

std::optional<std::array<QString, 4>> SerialChoice(const QString& text) {
    // kSerialRates is '|'-separated, so here it becomes a regex alternation and above it becomes
    // the rate list, and both agree. "115200 8E1" gives {"115200", "8", "E", "1"}.
    static const QRegularExpression form(QStringLiteral("^(%1)\\s([78])([OEN])([1])$").arg(kSerialRates));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return std::array<QString, 4>{match.captured(1), match.captured(2), match.captured(3), match.captured(4)};
}

QString SerialChoiceText(const std::array<QString, 4>& chosen) {
    return QStringLiteral("%1 %2%3%4").arg(chosen[0], chosen[1], chosen[2], chosen[3]);
}

std::optional<QString> SerialEditorResult(const std::array<std::optional<QString>, 4>& chosen) {
    std::array<QString, 4> texts;
    bool any = false;
    for (size_t i = 0; i < chosen.size(); ++i) {
        texts[i] = chosen[i].value_or(QString());
        any = any || chosen[i].has_value();
    }
    // Nothing comes back only when all four lists are unchosen.
    if (!any)
        return std::nullopt;
    return SerialChoiceText(texts);
}

// --- registers and alarm events ---------------------------------------------

QStringList RegisterItems() {
    QStringList items;
    const QStringList names = EventRegisterNames();
    for (int i = 0; i < names.size(); ++i)
        items << QStringLiteral("%1: %2").arg(i + 1).arg(names.at(i));
    return items;
}

std::array<bool, kRegisterCount> TickedRegisters(const QString& text) {
    const uint32_t mask = NumberListToMask(text, kRegisterCount);
    std::array<bool, kRegisterCount> ticked{};
    // Bit i of the mask ticks row i.
    for (int i = 0; i < kRegisterCount; ++i)
        ticked[size_t(i)] = (mask >> i) & 1;
    return ticked;
}

QString RegistersText(const std::array<bool, kRegisterCount>& ticked) {
    uint32_t mask = 0;
    for (int i = 0; i < kRegisterCount; ++i)
        mask |= ticked[size_t(i)] ? 1u << i : 0;
    return MaskToNumberList(mask, kRegisterCount);
}

const QStringList& AlarmCodes() {
    static const QStringList codes = QStringLiteral(
                                         "3001;3002;3003;3004;3005;3020;3021;3022;3023;3024;3025;3026;5001;5004;5005;"
                                         "5006;5007;5014;5015;5016;5017;5051;5052;5054;5055;5056;5058;5059;5060")
                                         .split(u';');
    return codes;
}

int FindAlarmCode(const QString& code) { return static_cast<int>(AlarmCodes().indexOf(code)); }

QStringList AlarmItems() {
    QStringList items;
    for (const QString& code : AlarmCodes())
        items << EventCodeText(code.toInt());
    return items;
}

void TickAlarmCodes(const QString& text, std::vector<bool>& ticked) {
    // resize keeps the existing ticks and adds unticked rows up to the code count.
    ticked.resize(static_cast<size_t>(AlarmCodes().size()));
    // Pieces that are not in the code list are ignored, including the empty piece an empty text
    // gives.
    for (const QString& piece : text.split(u';')) {
        const int position = FindAlarmCode(piece);
        if (position >= 0)
            ticked[size_t(position)] = true;
    }
}

QString AlarmCodesText(const std::vector<bool>& ticked) {
    QStringList codes;
    // Codes are written in list order, not in the order they were typed, and both sizes bound the
    // loop.
    for (size_t i = 0; i < ticked.size() && i < size_t(AlarmCodes().size()); ++i)
        if (ticked[i])
            codes << AlarmCodes().at(qsizetype(i));
    return codes.join(u';');
}

// --- brightness --------------------------------------------------------------

bool TBrightnessLogic::SetText(const QString& text, QString* error) {
    const QStringList fields = text.split(u';');
    // With fewer than kLevels fields nothing changes and the call still succeeds; fields past
    // kLevels are ignored.
    if (fields.size() < kLevels)
        return true;
    std::array<int, kLevels> numbers{};
    // Every field is parsed before any level changes, so one bad field leaves all levels as they
    // were and returns false.
    for (int i = 0; i < kLevels; ++i) {
        const auto number = ReadWholeNumber(fields.at(i), error);
        if (!number)
            return false;
        numbers[size_t(i)] = *number;
    }
    for (int i = 0; i < kLevels; ++i) {
        TLevel& level = levels_[size_t(i)];
        level.Text = fields.at(i);
        // A bar that moves shows its own value; one that stays keeps the
        // field as it came (a 255 at the top stays 255).
        const int position = std::clamp(numbers[size_t(i)] / kStep, 0, kMaxPosition);
        if (position != level.Position)
            MoveBar(i, position);
    }
    return true;
}

QString TBrightnessLogic::GetText() const {
    QStringList texts;
    for (const TLevel& level : levels_)
        texts << level.Text;
    return texts.join(u';');
}

void TBrightnessLogic::MoveBar(int level, int position) {
    TLevel& changed = levels_.at(size_t(level));
    changed.Position = std::clamp(position, 0, kMaxPosition);
    // After a move the field always shows a multiple of kStep, the clamped position times kStep.
    changed.Text = QString::number(changed.Position * kStep);
}

void TBrightnessLogic::Recommended() {
    const int positions[kLevels] = {10, 8, 8, 7};
    for (int i = 0; i < kLevels; ++i)
        MoveBar(i, positions[i]);
}
