// The check a userware archive (JAR) passes before any of it is sent: it
// opens as a zip, every entry reads whole with its checksum right, and it
// holds the manifest. A damaged archive would be stored on the controller
// in place of working userware.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

inline const QByteArray kJarManifest = QByteArrayLiteral("META-INF/MANIFEST.MF");

// What is wrong with the archive; nothing when it passes. Entries are read
// a buffer at a time, so memory stays bounded whatever they unpack to.
std::optional<QString> JarDefect(const QByteArray& data);
