// A source file as kodrin-outline reads it: opened for reading, sharing it with other programs as the
// dialog's file does, refused while another program holds it for itself.
#pragma once

#include "outline/OutlineSink.h"

#include <string>

class CSourceFile : public COutlineSource, public COutlinePartSource {
public:
    // A read that fails: its errno.
    struct ReadError {
        int error;
    };

    CSourceFile() = default;
    CSourceFile(const CSourceFile&) = delete;
    CSourceFile& operator=(const CSourceFile&) = delete;
    ~CSourceFile() override { Close(); }

    // The name that stands for standard input.
    static constexpr const char* STANDARD_INPUT = "-";

    // 0, or the errno of the failure.
    int Open(const std::string& path);
    void Close();

    // The length of a regular file; UNKNOWN_LENGTH for anything else (a pipe, a device, a directory,
    // standard input), which is read from where it stands to its end only.
    unsigned long long RegularFileSize() const;

    size_t Read(char* buffer, size_t size) override;
    // Safe from several threads at once: it moves no file position.
    size_t ReadAt(char* buffer, size_t size, unsigned long long offset) override;
    // Not asked for: the build keeps one buffer for every file of the run.
    unsigned long long LengthHint() override { return UNKNOWN_LENGTH; }

private:
    int m_fd = -1;
    bool m_stream = false;
};

// Why a file could not be read, as command-line tools say it after the file's name.
std::string FileErrorText(int error);
