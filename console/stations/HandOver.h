// Handing a station of another type over to that type's configurator
// program: the program named in "Types.db" (relative to this program's
// folder) is started with the station's Id as its one argument.
#pragma once

#include "core/LinkRecords.h"

#include <QString>
#include <QStringList>

struct TProgramStart {
    QString Program;  // absolute path
    QStringList Arguments;
    QString WorkingFolder;  // empty: this program's current folder
};

// The working folder is the type's folder when given, else the program's own
// folder. The names are used as they stand: no shell, no change of case.
TProgramStart HandOverStart(const TStancDescription& station, const QString& programFolder);

class IProgramStarter {
public:
    virtual ~IProgramStarter() = default;
    // True when the process was created; this program does not wait for it.
    virtual bool StartDetached(const TProgramStart& start) = 0;
};

class TQtProgramStarter : public IProgramStarter {
public:
    bool StartDetached(const TProgramStart& start) override;
};

inline QString HandOverFailedText(const QString& program) {
    return QStringLiteral("Не удалось запустить программу конфигуратор %1").arg(program);
}
