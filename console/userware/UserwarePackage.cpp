/*
 * Turns a chosen JAD path into a checked package. Both files are read whole through
 * ReadPackageFile and the JAD is parsed. The JAR beside it must have the declared size, JarDefect
 * then checks the archive, and each file gets its shown and device names. Every refusal returns an
 * empty package with a message for the operator, and the first failing step decides the message.
 */
#include "userware/UserwarePackage.h"

#include "userware/JarCheck.h"

#include "WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A package file read whole; the messages name which of the two it is. A
// file larger than any real package, or anything that is not a regular file
// (a FIFO would hold the check for ever), is refused before it is read.
std::optional<QByteArray> ReadPackageFile(const QString& path, const QString& kind, QString& error) {
    TRegularFile file = TRegularFile::Open(path, kMaxPackageBytes);
    if (file.Missing()) {
        error = QStringLiteral("Файл %1 не существует.").arg(kind);
        return std::nullopt;
    }
    // Size is tested before IsOpen, so when it reports more than the limit the size message is the
    // one shown.
    if (file.Size() > kMaxPackageBytes) {
        error = QStringLiteral("Файл %1 \"%2\" больше %3 МБ, а настоящий пакет ВПО так велик не бывает.")
                    .arg(kind, QFileInfo(path).fileName())
                    .arg(kMaxPackageBytes / (1024 * 1024));
        return std::nullopt;
    }
    if (!file.IsOpen()) {
        error = QStringLiteral("Файл %1 \"%2\" не принят: %3.").arg(kind, QFileInfo(path).fileName(), file.Problem());
        return std::nullopt;
    }
    if (file.Size() < 1) {
        error = QStringLiteral("Файл %1 не содержит данных.").arg(kind);
        return std::nullopt;
    }
    std::optional<QByteArray> data = file.ReadAll();
    // A read that returns a different number of bytes than Size reported is treated as a read
    // error.
    if (!data || data->size() != file.Size()) {
        error = QStringLiteral("Ошибка чтения Файла %1.").arg(kind);
        return std::nullopt;
    }
    return data;
}

std::optional<TPackageFile> PackageFile(const QString& path, QByteArray data, QString& error) {
    const QString name = QFileInfo(path).fileName();
    const auto deviceName = DeviceFileName(name);
    if (!deviceName) {
        error = QStringLiteral(
                    "Имя файла \"%1\" не годится для устройства: допустимы латинские буквы, цифры, "
                    "точка, подчёркивание и дефис, в начале — буква или цифра.")
                    .arg(name);
        return std::nullopt;
    }
    return TPackageFile{path, ShownFileName(name), *deviceName, std::move(data)};
}

}  // namespace

QString ShownFileName(const QString& localName) {
    QString shown = localName;
    // Only ASCII a-z change: "kw.jad" shows as "KW.JAD", while a non-Latin name keeps its letters
    // and then fails DeviceFileName's pattern.
    for (QChar& ch : shown)
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(ch.unicode() - u'a' + u'A');
    return shown;
}

std::optional<QString> DeviceFileName(const QString& localName) {
    static const QRegularExpression kSafe(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9][A-Z0-9._-]*")));
    const QString shown = ShownFileName(localName);
    if (!kSafe.match(shown).hasMatch())
        return std::nullopt;
    // "kw.jad" becomes "KW.JAD.upd", "my.jar" stays "MY.JAR", and "-x.jar" fails the pattern.
    return shown.startsWith(QLatin1String("KW.")) ? shown + QStringLiteral(".upd") : shown;
}

QString JarBeside(const QString& jadPath) {
    const QFileInfo jad(jadPath);
    // completeBaseName drops only the last suffix, so "a.b.jad" looks for "a.b.jar".
    const QString wanted = jad.completeBaseName() + QStringLiteral(".jar");
    const QDir folder = jad.dir();
    if (folder.exists(wanted))
        return folder.filePath(wanted);
    // The case-insensitive scan runs in name order and the first match wins; when none matches,
    // the path returned does not exist and the caller's isFile test refuses it.
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return folder.filePath(wanted);
}

TPackageChoice LoadUserwarePackage(const QString& jadPath, const TCheckControl& control) {
    QString error;
    auto jadData = ReadPackageFile(jadPath, QStringLiteral("JAD"), error);
    if (!jadData)
        return {std::nullopt, error};
    TJadParse jad = ParseJad(*jadData);
    if (!jad.Jad)
        return {std::nullopt, jad.Error};
    const QString jarPath = JarBeside(jadPath);
    const QFileInfo jarInfo(jarPath);
    // The size on disk is compared with JarSize before the JAR is read, so a mismatched archive is
    // refused without reading or unpacking it.
    if (!jarInfo.isFile() || jarInfo.size() != qint64(jad.Jad->JarSize))
        return {std::nullopt, QStringLiteral("Файл JAR не обнаружен или не соответствует файлу JAD.")};
    auto jarData = ReadPackageFile(jarPath, QStringLiteral("JAR"), error);
    if (!jarData)
        return {std::nullopt, error};
    if (const auto defect = JarDefect(*jarData, control))
        return {std::nullopt, QStringLiteral("Файл JAR \"%1\" не принят: %2.").arg(jarInfo.fileName(), *defect)};
    auto jadFile = PackageFile(jadPath, std::move(jad.Jad->Data), error);
    // The JAR's name is checked only when the JAD's passed; otherwise error already holds the
    // JAD's message.
    auto jarFile = jadFile ? PackageFile(jarPath, std::move(*jarData), error) : std::nullopt;
    if (!jarFile)
        return {std::nullopt, error};
    return {TUserwarePackage{std::move(*jadFile), std::move(*jarFile), jad.Jad->Version, jad.Jad->BuildTime}, {}};
}
