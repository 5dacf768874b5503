// The packet log window "Передача и прием порта": a read-only text over
// TPacketLogLogic with a pop-up menu (clear, the three display modes, font,
// colour, save). Logging only records the lines; the text is repainted from
// them on a short timer, so a burst of blocks costs one repaint. The
// window's shortcuts act only inside it. Closing it destroys it, and with
// it everything it recorded.
#pragma once

#include "PacketLogLogic.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class IMessageBoxes;
class QPlainTextEdit;

class TDebugForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRepaintMs = 100;

    // A file that cannot be saved is reported through boxes and a line of
    // the operator's log.
    using TLogLine = std::function<void(const QString& text)>;
    TDebugForm(QWidget* parent, IMessageBoxes& boxes, TLogLine logLine = {},
               TPacketLogLogic::TClock clock = &PacketLogNow);

    void LogRawData(const QByteArray& bytes, TRawDirection direction);
    void LogPacket(const TLinkPacket& packet, TPacketDirection direction);

    TPacketLogLogic& Log() { return log_; }
    QPlainTextEdit* Memo() const { return memo_; }
    // The menu item by its object name ("N1", "HEX1" ...).
    QAction* Item(const QString& name) const;
    // Writes the lines to the file, one per line, readable by the owner only
    // (the log may hold the device password); false with the operator's
    // text, naming the file and the reason, when the file was left as it was.
    bool SaveTo(const QString& path, QString& error) const;
    // The same for the file the operator chose, with a failure reported.
    void SaveAs(const QString& path);
    // Puts the recorded lines into the text now.
    void Repaint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddItem(const QString& name, const QString& caption, const QKeySequence& shortcut,
                     std::function<void()> run);
    void SetMode(TPacketLogMode mode);
    void ScheduleRepaint();
    void ChooseFont();
    void ChooseColour();
    void Save();

    IMessageBoxes& boxes_;
    TLogLine logLine_;
    TPacketLogLogic log_;
    QPlainTextEdit* memo_ = nullptr;
    QMenu* popup_ = nullptr;
    QTimer repaintTimer_;
    // What the text shows: the log's state at the last repaint.
    struct TShown {
        uint64_t Revision = 0;
        uint64_t Started = 0;
        uint64_t Clears = 0;
    } shown_;
};
