// The openers of the device windows behind the main window's commands. Each
// reads what its window needs from the controller and opens the window in
// the frame, as its command asks; the command table calls them. A new
// window is one opener here and one row in the table.
#pragma once

#include "datetime/DeviceClock.h"
#include "devices/DeviceWindow.h"
#include "host/LinkHost.h"

#include <QString>

#include <cstdint>
#include <vector>

class QMdiArea;
struct TParamsEnvironment;

struct TOpenerSettings {
    bool ServiceRows = true;  // the parameter window shows its service rows unless "DisableExclusive"
    QString SupportPage;      // the contact page the newer-userware warning names
};

class TWindowOpeners {
public:
    TWindowOpeners(QMdiArea& frame, TLinkHost& host, IMessageBoxes& boxes);

    void SetSettings(TOpenerSettings settings) { settings_ = std::move(settings); }
    const TOpenerSettings& Settings() const { return settings_; }

    void DateTime();  // "Дата и время"
    void Params();    // "Параметры и статистика"
    void Events(const QString& caption, const std::vector<uint8_t>& registrators);  // "Регистраторы"
    void OutLightening();                                                           // "АСУ НО"
    void AsunoShedule();  // "АСУ НО Расписание"

private:
    TDeviceWindowContext Context() { return {host_, boxes_}; }
    TParamsEnvironment ParamsEnvironment();

    QMdiArea& frame_;
    TLinkHost& host_;
    IMessageBoxes& boxes_;
    TSystemLocalClock clock_;
    TOpenerSettings settings_;
};
