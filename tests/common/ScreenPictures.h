// Pictures for the screenshot tools, which show the windows as an operator
// sees them under a window manager. Each picture says on standard output
// whether it was saved, and a tool ends with ScreenPicturesStatus(), so a
// picture that could not be saved fails the run instead of passing unseen.
#pragma once

#include "TestApplication.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

// How many pictures of this run could not be saved.
inline int& UnsavedPictures() {
    static int count = 0;
    return count;
}

inline bool SavePicture(const QPixmap& picture, const QString& path) {
    const bool saved = picture.save(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    if (!saved)
        ++UnsavedPictures();
    return saved;
}

// Lets the window manager and the widgets settle, then saves the screen as
// fileName in folder.
inline bool SaveScreen(const QString& folder, const QString& fileName) {
    WaitUntil([] { return false; }, 800);
    return SavePicture(QGuiApplication::primaryScreen()->grabWindow(0), QDir(folder).filePath(fileName));
}

// The exit status of a screenshot tool: 1 when any picture was not saved.
inline int ScreenPicturesStatus() { return UnsavedPictures() == 0 ? 0 : 1; }
