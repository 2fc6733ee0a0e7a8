#pragma once
// How the main window's file commands name the data file they open.

#include <string>
#include <vector>

class QMimeData;

namespace tavy {

// The receive mode after a data file was loaded for practice: the mode its directive names (3 to
// 7), else 3, the text file.
int receiveModeAfterLoad(int file_mode);

// The name a list entry is opened under. A relative name with a folder part ("DATA/X.TVY") lies in
// the program's data folder `exe_dir`, not in whatever folder the process was started from; a bare
// name stays as it is (the loader finds it in the data folder DataDir), and so does a full path.
std::string nameFromProgramFolder(const std::string& name, const std::string& exe_dir);

// The data file named on the command line: a relative name is completed with the folder the
// program was started from, where the user meant it, so that a later Start finds the same file.
std::string commandLineDataFile(const std::string& argument, const std::string& current_dir);

// The local files of a drop (text/uri-list), whole and in the order given; other addresses are
// left out.
std::vector<std::string> droppedLocalFiles(const QMimeData& data);

} // namespace tavy
