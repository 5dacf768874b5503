// The running log of the console: lines go to a target (the log pane,
// newest at the bottom, at most 200 lines) and, for the levels given, to a
// log file that keeps between 200 and 250 of the newest lines.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The lines a log shows; the log pane implements it over its memo.
class ILogLines {
public:
    virtual ~ILogLines() = default;
    virtual int Count() const = 0;
    virtual void Append(const QString& line) = 0;
    virtual void RemoveFirst(int count) = 0;
    // Brackets a trim, so a view redraws once.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
};

class TStringListLogLines : public ILogLines {
public:
    int Count() const override { return static_cast<int>(lines_.size()); }
    void Append(const QString& line) override { lines_.append(line); }
    void RemoveFirst(int count) override { lines_.remove(0, count); }
    const QStringList& Lines() const { return lines_; }

private:
    QStringList lines_;
};

class TLoger {
public:
    static constexpr int kMaxLines = 200;
    static constexpr int kTrimCount = 50;

    // An empty file name: no file. A file that cannot be opened or is no
    // regular file leaves the log without a file, silently (the trace says
    // why). A line the file does not take is dropped from it; a rewrite
    // that fails leaves the file as it was. The log does not own the
    // target lines.
    TLoger(const QString& fileName, ILogLines* lines);

    // The caller gives the whole line (date and time included); level 1 is
    // the only level the program uses.
    void Add(const QString& text, uint8_t level);

private:
    void AddToFile(const QString& text);

    QString fileName_;
    uint8_t fileLevels_ = 0;
    QStringList fileLines_;
    ILogLines* lines_;
};
