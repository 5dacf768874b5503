// The check a userware archive (JAR) passes before any of it is sent: it
// opens as a zip, its entries keep to their own bytes, what they unpack to
// stays within what a real package can hold, every entry reads whole with
// its checksum right, and it holds the manifest. A damaged archive would be
// stored on the controller in place of working userware, and a crafted one
// must not keep the program busy for minutes.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

inline const QByteArray kJarManifest = QByteArrayLiteral("META-INF/MANIFEST.MF");

// No real package comes near this many bytes, packed or unpacked: the
// controllers keep their userware in a few MB of flash.
inline constexpr qint64 kMaxPackageBytes = 64 * 1024 * 1024;

// What a long check tells whoever runs it, and asks of it; either may be
// left empty. Both are called on the checking thread.
struct TCheckControl {
    std::function<void(qint64 done, qint64 total)> Progress;
    std::function<bool()> Cancelled;
};

// What is wrong with the archive; nothing when it passes. Entries are read
// a buffer at a time, so memory stays bounded whatever they unpack to;
// progress counts unpacked bytes, and a cancel is seen after each buffer
// (the answer is then only "cancelled", worth nothing).
std::optional<QString> JarDefect(const QByteArray& data, const TCheckControl& control = {});
