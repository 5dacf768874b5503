#include "PluginTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

TPluginFolder::TPluginFolder() : program_(dir_.path()) { QDir(program_).mkpath(QStringLiteral("TC65")); }

TPluginFolder::~TPluginFolder() {
    for (const QByteArray& path : rawFiles_)
        unlink(path.constData());
}

QString TPluginFolder::Folder() const { return QDir(program_).filePath(QStringLiteral("TC65")); }

QString TPluginFolder::PathOf(const QString& name) const { return QDir(Folder()).filePath(name); }

QString TPluginFolder::Copy(const QString& name, const QString& source) const {
    const QString path = PathOf(name);
    QFile::copy(source, path);
    return path;
}

void TPluginFolder::Write(const QString& name, const QByteArray& bytes) const {
    QFile file(PathOf(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

void TPluginFolder::WriteRaw(const QByteArray& name) {
    const QByteArray path = QFile::encodeName(Folder()) + '/' + name;
    close(open(path.constData(), O_CREAT | O_WRONLY, 0644));
    rawFiles_.push_back(path);
}

void* TPluginProbe::Handle() const {
    // The host's copy, never a load of our own.
    return dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_NOLOAD);
}

QStringList TPluginProbe::Journal() const {
    void* handle = Handle();
    if (!handle)
        return {};
    auto journal = reinterpret_cast<const char* (*)()>(dlsym(handle, "TestPluginJournal"));
    return QString::fromUtf8(journal()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

IProjectHost* TPluginProbe::Host() const {
    void* handle = Handle();
    if (!handle)
        return nullptr;
    return reinterpret_cast<IProjectHost* (*)()>(dlsym(handle, "TestPluginHost"))();
}

void TPluginProbe::SetBusy(bool busy) const {
    reinterpret_cast<void (*)(int)>(dlsym(Handle(), "TestPluginSetBusy"))(busy ? 1 : 0);
}

void TRecordingPluginUi::SetHostEnabled(bool value) {
    enabled.push_back(value);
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
