#pragma once
// Records what the file links ask of the desktop instead of starting any
// program.
#include "Desktop.h"

#include <vector>

namespace quillon::test {

class RecordingDesktop : public Desktop {
public:
    enum Kind { OpenFile, ShowInFolder };
    struct Request {
        Kind kind;
        QString path;
        bool operator==(const Request&) const = default;
    };

    RecordingDesktop() { Desktop::install(this); }
    ~RecordingDesktop() override { Desktop::install(nullptr); }
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    void openFile(const QString& path) override { requests.push_back({OpenFile, path}); }
    void showInFolder(const QString& path) override { requests.push_back({ShowInFolder, path}); }

    std::vector<Request> requests;
};

}  // namespace quillon::test
