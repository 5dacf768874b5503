/*
 * Maps each editor kind to a new dialog. The settings supply the GPRS profiles and the catalogue
 * path, and the message boxes go to the dialogs that report errors.
 */
#include "params/ValueEditors.h"

#include "params/CheckListForms.h"
#include "params/ConnectionForms.h"
#include "params/LightingForms.h"
#include "params/TimeEditorForm.h"
#include "params/TimeServersForm.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>

QString TValueEditorSettings::DefaultServerCatalogue() {
    // Resolved against the executable's folder, not the working directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sntp-servers.xml"));
}

std::unique_ptr<IValueEditor> CreateValueEditor(TValueEditorKind kind, const TValueEditorSettings& settings,
                                                IMessageBoxes& messages) {
    switch (kind) {
    case TValueEditorKind::Duration: return std::make_unique<TTimeEditorForm>();
    case TValueEditorKind::Gprs: return std::make_unique<TSocketForm>(settings.GprsProfiles);
    case TValueEditorKind::Serial: return std::make_unique<TCommForm>();
    // The current year is passed, which the time-zone form uses to load its zones.
    case TValueEditorKind::TimeZone: return std::make_unique<TTimeZoneForm>(QDate::currentDate().year());
    case TValueEditorKind::RegModes: return std::make_unique<TRegModesEditor>();
    case TValueEditorKind::AlarmEvents: return std::make_unique<TECodesForm>();
    case TValueEditorKind::Brightness: return std::make_unique<TBrigtnessLevel>(messages);
    case TValueEditorKind::Holidays: return std::make_unique<THolidays>(messages);
    case TValueEditorKind::TimeServers: return std::make_unique<TTimeServersForm>(settings.ServerCatalogue, messages);
    }
    // Reached only for a value outside the listed kinds.
    return nullptr;
}
