/*
 * Builds a throwaway program folder whose "TC65" plug-in folder tests fill with plug-in copies,
 * plain files or files with raw byte names, and unlinks the raw ones itself on destruction. A
 * recording UI keeps every enable call and log line the host makes, and two helpers read back the
 * host's buttons.
 */
#include "PluginTestSupport.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

// dir_ is declared before program_, so the temporary folder exists when its path is read here.
TPluginFolder::TPluginFolder() : program_(dir_.path()) {
    QDir(program_).mkpath(QStringLiteral("TC65"));
    // The rights the host trusts, whatever the umask: a folder its group may
    // write is refused.
    EXPECT_TRUE(QFile::setPermissions(
        Folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                      QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
}

TPluginFolder::~TPluginFolder() {
    // The destructor body runs before dir_ is destroyed, so these names are gone before the
    // temporary folder is removed.
    for (const QByteArray& path : rawFiles_)
        unlink(path.constData());
}

QString TPluginFolder::Folder() const { return QDir(program_).filePath(QStringLiteral("TC65")); }

QString TPluginFolder::PathOf(const QString& name) const { return QDir(Folder()).filePath(name); }

QString TPluginFolder::Copy(const QString& name, const QString& source) const {
    return CopyTestPlugin(program_, name, source);
}

void TPluginFolder::Write(const QString& name, const QByteArray& bytes) const { WriteFile(PathOf(name), bytes); }

void TPluginFolder::WriteRaw(const QByteArray& name) {
    const QByteArray path = QFile::encodeName(Folder()) + '/' + name;
    const int fd = open(path.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    // Recorded before the close check, since a failing ASSERT returns at once and the file would
    // otherwise be left behind.
    rawFiles_.push_back(path);
    ASSERT_EQ(close(fd), 0) << path.constData();
}

void TRecordingPluginUi::SetHostEnabled(bool value) {
    enabled.push_back(value);
    // One entry per call, matching enabled, so a test can check each call came on the
    // application's thread.
    onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
}

QStringList ButtonCaptions(const TPluginHost& host) {
    QStringList captions;
    for (const TPluginButton& button : host.Buttons())
        captions << button.Action->Caption;
    return captions;
}

std::vector<int> ButtonTags(const TPluginHost& host) {
    std::vector<int> tags;
    for (const TPluginButton& button : host.Buttons())
        tags.push_back(button.Tag);
    return tags;
}
