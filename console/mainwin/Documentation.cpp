/*
 * Lists the help menu's documentation files, those of the TC65 subfolder first.
 */
#include "Documentation.h"

#include <QDir>

namespace {

void AddFolder(const QString& folder, std::vector<TDocumentItem>& items) {
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Sorted by name, hidden and system files included; the first file of the folder starts its
    // group, and a missing or empty folder adds nothing.
    for (const QString& name : files)
        items.push_back({name, QDir(folder).absoluteFilePath(name), name == files.first()});
}

}  // namespace

std::vector<TDocumentItem> DocumentationItems(const QString& programFolder) {
    std::vector<TDocumentItem> items;
    const QString doc = QDir(programFolder).filePath(QStringLiteral("Doc"));
    AddFolder(QDir(doc).filePath(QStringLiteral("TC65")), items);
    AddFolder(doc, items);
    return items;
}
