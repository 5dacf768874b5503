// The documentation items of the help menu: the files of "Doc/TC65" next to
// the program, then those of "Doc", each group after a separator.
#pragma once

#include <QString>

#include <vector>

struct TDocumentItem {
    QString Caption;  // the file name
    QString Path;     // absolute path of the file
    bool BeginGroup = false;
};

std::vector<TDocumentItem> DocumentationItems(const QString& programFolder);
