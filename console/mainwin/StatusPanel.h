// One panel of the main window's status bar: it asks for the width of its
// whole text (at least its design width) and, where the bar truly cannot
// give that, shows the text cut with "…" and the whole text as a tool tip.
#pragma once

#include <QLabel>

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
