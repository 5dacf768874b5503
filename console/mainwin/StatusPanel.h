// The panels of the main window's status bar. A panel asks for the width of
// its whole text (at least its design width) and, where the bar truly cannot
// give that, shows the text cut with "…" and the whole text as a tool tip;
// on a narrow bar every panel and the progress bar give way down to a small
// width, so none is drawn over another.
#pragma once

#include <QLabel>
#include <QProgressBar>

// The width a status-bar part may shrink to on a narrow bar.
inline constexpr int kStatusPartMinimum = 40;

class TStatusPanel : public QLabel {
    Q_OBJECT
public:
    TStatusPanel(int designWidth, QWidget* parent);

    void SetPanelText(const QString& text);
    const QString& PanelText() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowFitted();

    int designWidth_;
    QString text_;
};

// The progress bar in place of the third panel, its design width wanted.
class TStatusProgress : public QProgressBar {
    Q_OBJECT
public:
    TStatusProgress(int designWidth, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int designWidth_;
};
