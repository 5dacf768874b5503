// Pictures of the whole screen for the screenshot tools, which show the
// windows as an operator sees them under a window manager.
#pragma once

#include "TestApplication.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

// Lets the window manager and the widgets settle, then saves the screen as
// fileName in folder and says so on standard output.
inline bool SaveScreen(const QString& folder, const QString& fileName) {
    WaitUntil([] { return false; }, 800);
    const QString path = QDir(folder).filePath(fileName);
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}
