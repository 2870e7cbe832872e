// A source file as kodrin-outline reads it: opened for reading, sharing it with other programs as the
// dialog's file does, refused while another program holds it for itself.
#pragma once

#include "outline/OutlineSink.h"

#include <string>

class CSourceFile : public COutlineSource {
public:
    // A read that fails: its errno.
    struct ReadError {
        int error;
    };

    CSourceFile() = default;
    CSourceFile(const CSourceFile&) = delete;
    CSourceFile& operator=(const CSourceFile&) = delete;
    ~CSourceFile() override { Close(); }

    // 0, or the errno of the failure.
    int Open(const std::string& path);
    void Close();

    size_t Read(char* buffer, size_t size) override;
    // Not asked for: the build keeps one buffer for every file of the run.
    unsigned long long LengthHint() override { return UNKNOWN_LENGTH; }

private:
    int m_fd = -1;
};

// Why a file could not be read, in a sentence that names it.
std::string FileErrorText(const std::string& path, int error);
