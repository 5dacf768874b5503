// What the export and import dialogs show in their file list's size, type
// and date columns, in the program's locale. Qt's file list formats these
// in the system's locale, which on a machine set up in English (or "C")
// reads "2.93 KiB" and "17 Dec 2026", and its folder type "Folder" is in no
// catalogue of this Qt.
#pragma once

#include <QDateTime>
#include <QString>

// "1 байт", "2 байта", "5 байт" up to 1023 bytes, then "2,93 КБ", "1,50 МБ",
// "4,00 ГБ" (steps of 1024).
QString FileSizeText(qint64 bytes);
// The type the file list gives (Qt's English words for what has no type of
// its own: "Folder", "Drive", "File", "Shortcut", "Alias"), in Russian;
// any other text is already the file type's own name and stays.
QString FileTypeText(const QString& qtText);
// The program locale's short date and time: "17.12.2026 16:06".
QString FileDateText(const QDateTime& modified);
