// What the smaller value editors decide, without their widgets: the serial
// mode's list choices, the register and alarm-event check lists, the
// brightness levels.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// "«x» не является целым числом.": the conversion error of a field that
// must hold a whole number.
QString NotANumberMessage(const QString& text);
// The whole number a field holds; nothing (and the message) when it holds none.
std::optional<int> ReadWholeNumber(const QString& text, QString* error);

// --- serial mode ----------------------------------------------------------

// The items of the four lists: rate, data bits, parity, stop bits.
const std::array<QStringList, 4>& SerialListItems();
// The four items a short serial text selects; nothing when it does not
// match (the lists then keep their choice).
std::optional<std::array<QString, 4>> SerialChoice(const QString& text);
// "%s %s%s%s" of the four choices (an unchosen list gives an empty text).
QString SerialChoiceText(const std::array<QString, 4>& chosen);
// What the editor's OK gives for the lists' choices: their text as soon as
// one list has a choice ("9600 " with only the rate chosen, which the write
// then refuses with its message), nothing when none has (the row keeps its
// value).
std::optional<QString> SerialEditorResult(const std::array<std::optional<QString>, 4>& chosen);

// --- registers and alarm events ---------------------------------------------

constexpr int kRegisterCount = 6;
// "1: Включение, выключение, перезапуск", ...
QStringList RegisterItems();
// Which registers a number list ticks (through the 6-bit mask).
std::array<bool, kRegisterCount> TickedRegisters(const QString& text);
// The ticked register numbers joined by ";".
QString RegistersText(const std::array<bool, kRegisterCount>& ticked);

// The 29 alarm event codes, in list order.
const QStringList& AlarmCodes();
// Position of the exact code text; -1 when absent.
int FindAlarmCode(const QString& code);
// The event texts the list shows.
QStringList AlarmItems();
// The codes of the text that are in the table tick their items; nothing is
// unticked (ticked holds the list's current state).
void TickAlarmCodes(const QString& text, std::vector<bool>& ticked);
// The ticked codes in table order, joined by ";".
QString AlarmCodesText(const std::vector<bool>& ticked);

// --- brightness --------------------------------------------------------------

// The four levels (holiday, Sunday, Saturday, weekday): each a track-bar
// position 0..10 and the text of its field.
class TBrightnessLogic {
public:
    static constexpr int kLevels = 4;
    static constexpr int kStep = 25;
    static constexpr int kMaxPosition = 10;

    struct TLevel {
        int Position = kMaxPosition;
        QString Text = QStringLiteral("250");
    };

    // Four fields or more load the levels; fewer keep the start values. A
    // field that is no whole number gives the message and changes nothing.
    bool SetText(const QString& text, QString* error);
    // The four field texts as they stand.
    QString GetText() const;
    // A moved bar shows its position times 25.
    void MoveBar(int level, int position);
    void TypeText(int level, const QString& text) { levels_.at(size_t(level)).Text = text; }
    // "Рекомендуемые": 250, 200, 200, 175.
    void Recommended();
    const TLevel& Level(int level) const { return levels_.at(size_t(level)); }

private:
    std::array<TLevel, kLevels> levels_;
};
