#pragma once
// The open and save dialogs of the file commands. Their type lists show the program's filter texts
// as they stand ("データファイル(*.tvy, *.txt)", "全てのファイル(*.*)" ...); the names are matched
// by FileNameFilter, without regard to case, and "*.*" shows every file, with or without a dot.
// Qt's own dialog is used so that these rules hold on every desktop.

#include <QString>

class QWidget;

namespace tavy {

// `OpenDialog`: a data file from `folder`; empty when the user cancels. The file need not exist.
QString chooseOpenFile(QWidget* parent, const QString& folder);

// `SaveDialog`: the file to save the practice memo to, ".txt" added to a name without an
// extension; empty when the user cancels.
QString chooseSaveFile(QWidget* parent);

} // namespace tavy
