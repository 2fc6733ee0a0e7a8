#pragma once
// Why a file could not be read: the path and the reason as data, so the CLI can print them on a
// line of their own and a window can show them as the detail text of its message box.

#include <string>

namespace tavy {

struct FileProblem {
    enum class Reason {
        NoName,       // no file was chosen (an empty name)
        Missing,      // no such file (or a folder on the way is missing)
        NoPermission, // this user may not read it
        Folder,       // a folder, not a file
        NotRegular,   // a FIFO, a device or a socket: it could block or never end
        TooLarge,     // longer than the size limit
        SystemError,  // any other failure to open or read: `error` holds errno
        OutOfMemory,  // no memory to hold it
    };
    Reason reason;
    std::string path;
    int error = 0; // errno of SystemError
};

// One line in Japanese: the path and the reason ("/x/A.TVY: ファイルがありません").
std::string describe(const FileProblem& problem);

} // namespace tavy
