#include "plugins/PluginFolder.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct TCandidate {
    QString Name;
    QByteArray RawName;
};

bool HasPluginSuffix(const char* name) {
    const size_t length = std::strlen(name);
    return length >= 3 && strcasecmp(name + length - 3, ".so") == 0;
}

std::optional<QString> Utf8Name(const char* name) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(QByteArrayView(name));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// A name that cannot be shown as text is logged with its bytes escaped.
QString PrintableName(const char* name) {
    QString text;
    for (const unsigned char c : QByteArrayView(name)) {
        if (c >= 0x20 && c < 0x7F)
            text += QLatin1Char(char(c));
        else
            text += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return text;
}

// Why the entry is left out; nothing when it is a plug-in to load.
std::optional<QString> SkipReason(const QString& path, const TPluginTrust& trust) {
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("файл недоступен: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("это не файл");
    return UntrustedReason(status, trust);
}

}  // namespace

TPluginTrust DefaultPluginTrust() {
    TPluginTrust trust{{0, getuid()}};
    struct stat program {};
    if (stat("/proc/self/exe", &program) == 0)
        trust.Owners.push_back(program.st_uid);
    return trust;
}

std::optional<QString> UntrustedReason(const struct stat& status, const TPluginTrust& trust) {
    if (status.st_mode & S_IWOTH)
        return QStringLiteral("доступен для записи всем пользователям");
    if (std::find(trust.Owners.begin(), trust.Owners.end(), status.st_uid) == trust.Owners.end())
        return QStringLiteral("принадлежит другому пользователю (uid %1)").arg(status.st_uid);
    return std::nullopt;
}

std::vector<QString> PluginFiles(const QString& folder, const TPluginTrust& trust,
                                 const std::function<void(const QString&)>& log) {
    const QByteArray encodedFolder = QFile::encodeName(folder);
    struct stat status {};
    if (stat(encodedFolder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    if (const std::optional<QString> reason = UntrustedReason(status, trust)) {
        log(QStringLiteral("Папка модулей расширения %1 пропущена: %2").arg(folder, *reason));
        return {};
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(encodedFolder.constData()), closedir);
    if (!dir) {
        log(QStringLiteral("Папка модулей расширения %1 не читается: %2")
                .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    std::vector<TCandidate> candidates;
    while (const dirent* entry = readdir(dir.get())) {
        if (!HasPluginSuffix(entry->d_name))
            continue;
        const std::optional<QString> name = Utf8Name(entry->d_name);
        if (!name) {
            log(QStringLiteral("Модуль расширения %1/%2 пропущен: имя не в кодировке UTF-8")
                    .arg(folder, PrintableName(entry->d_name)));
            continue;
        }
        const QString path = QDir(folder).absoluteFilePath(*name);
        if (const std::optional<QString> reason = SkipReason(path, trust)) {
            log(QStringLiteral("Модуль расширения %1 пропущен: %2").arg(path, *reason));
            continue;
        }
        candidates.push_back({*name, QByteArray(entry->d_name)});
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names the collation holds equal ("a.so", "A.so") keep one fixed order.
    std::sort(candidates.begin(), candidates.end(), [&](const TCandidate& a, const TCandidate& b) {
        const int order = collator.compare(a.Name, b.Name);
        return order != 0 ? order < 0 : a.RawName < b.RawName;
    });
    std::vector<QString> paths;
    for (const TCandidate& candidate : candidates)
        paths.push_back(QDir(folder).absoluteFilePath(candidate.Name));
    return paths;
}
