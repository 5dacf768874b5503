// A temporary program folder with its plug-in folder "TC65", filled with
// copies of the test plug-ins; a plug-in host's side of the window that
// records what the plug-ins asked of it.
#pragma once

#include "plugins/PluginHost.h"

#include "TestPlugin.h"

#include <QStringList>
#include <QTemporaryDir>

#include <vector>

class TPluginFolder {
public:
    TPluginFolder();
    ~TPluginFolder();
    const QString& ProgramFolder() const { return program_; }
    QString Folder() const;  // "TC65"
    QString PathOf(const QString& name) const;
    // A copy of the test plug-in (or of the file given) under the name.
    QString Copy(const QString& name, const QString& source = QStringLiteral(TEST_PLUGIN)) const;
    void Write(const QString& name, const QByteArray& bytes) const;
    // An empty file whose name is bytes that need not be UTF-8 (which Qt
    // could neither make nor remove).
    void WriteRaw(const QByteArray& name);

private:
    std::vector<QByteArray> rawFiles_;
    QTemporaryDir dir_;
    QString program_;
};

class TRecordingPluginUi : public IPluginHostUi {
public:
    void SetHostEnabled(bool enabled) override;
    void AddLog(const QString& text) override { log << text; }

    std::vector<bool> enabled;
    std::vector<bool> onMainThread;
    QStringList log;
};

// The captions of the host's buttons in order, and their tags.
QStringList ButtonCaptions(const TPluginHost& host);
std::vector<int> ButtonTags(const TPluginHost& host);
