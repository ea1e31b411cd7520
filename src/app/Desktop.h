#pragma once
// The desktop's part in the file links below the data source and receive
// file boxes: a file opened in its default program, its folder shown with the
// file selected. The program uses the session's desktop (SessionDesktop.h);
// tests install a recording fake. Paths are handed on as arguments, never
// through a shell, so any name opens that file and nothing else.
#include <QString>

namespace quillon {

class Desktop {
public:
    virtual ~Desktop() = default;

    // Neither waits for the program it starts nor reports a failure. What a
    // failure shows is the desktop's affair; where no opener is installed at
    // all, nothing opens and the toolkit only notes it on standard error.
    virtual void openFile(const QString& path) = 0;
    virtual void showInFolder(const QString& path) = 0;

    // The process-wide desktop; the session's unless a test installs its own
    // (install(nullptr) restores the session's). Window thread only.
    static Desktop& instance();
    static void install(Desktop* desktop);
};

}  // namespace quillon
