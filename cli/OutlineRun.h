// The outlines of every file of a command line, built on several threads and printed in order,
// exactly as one thread would print them: small files are built one per thread, a large file in
// parts side by side. The calling thread prints, and builds too whenever it would otherwise wait.
#pragma once

#include "OutlinePrinter.h"
#include "RecordedOutline.h"
#include "SourceFile.h"

#include "outline/OutlineBuild.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class COutlineRun {
public:
    // A file larger than twice partSize is built in parts of partSize bytes. Besides the calling
    // thread, `helpers` threads build.
    COutlineRun(
        const std::vector<std::string>& paths, const KeywordEntry* table, int helpers, size_t partSize);
    COutlineRun(const COutlineRun&) = delete;
    COutlineRun& operator=(const COutlineRun&) = delete;
    ~COutlineRun();

    // Prints each file's outline, or says on stderr why it could not be read. Returns 0 when every
    // file was read, else 1.
    int Print(COutlinePrinter& printer);

private:
    // Why a file or a part could not be built: an errno (ENOMEM when memory ran short), or a line too
    // long, by its number in the file or part.
    struct Failure {
        int error = 0;
        int longLine = 0;
        unsigned long long longest = 0;

        explicit operator bool() const { return error != 0 || longLine != 0; }
        // Runs `build`, noting here what ended it early: a read error, a line too long, or memory
        // that ran short.
        template <typename Build> void Catch(Build&& build);
    };
    struct Part {
        unsigned long long begin = 0, end = 0;
        bool last = false;
        bool done = false;
        Failure failure;
        COutlinePart counts;
        std::unique_ptr<CRecordedOutline> lines;
    };
    struct File {
        const std::string* path = nullptr;
        CSourceFile source;
        // A stream (a pipe, a device, standard input) that a helper opened is built by the printer,
        // straight into its output: its outline could be of any size.
        enum class State { Waiting, Opening, Whole, Split, Stream } state = State::Waiting;
        Failure failure;
        // A whole file: built (or failed to open), and whether straight into the printer.
        bool done = false;
        bool printed = false;
        int totalLines = 0;
        int programLines = 0;
        std::unique_ptr<CRecordedOutline> lines;
        // A split file: its parts are made as they are taken and dropped once printed.
        unsigned long long size = 0;
        size_t partCount = 0;
        size_t nextPart = 0;
        size_t printedParts = 0;
        std::deque<std::unique_ptr<Part>> parts; // taken and not yet printed, from printedParts on
    };
    struct Work {
        File* file = nullptr;
        Part* part = nullptr; // null: open the file, and build it unless it is split
    };

    friend int OutlineHelperThreads(const std::vector<std::string>& paths, size_t partSize);
    // Whether a file of this size is built in parts.
    static bool SplitsInParts(unsigned long long size, size_t partSize) { return size > 2 * partSize; }

    // The file being printed, or the next to be.
    const File* Printing() const
    {
        return m_printedFiles < m_files.size() ? &m_files[m_printedFiles] : nullptr;
    }
    bool TakeWork(Work& work);
    void DoWork(
        const Work& work, COutlineBuild& build, std::unique_lock<std::mutex>& lock, COutlinePrinter* printer);
    void OpenAndBuild(
        File& file, COutlineBuild& build, std::unique_lock<std::mutex>& lock, COutlinePrinter* printer);
    // Builds an opened file whole, into the printer or its own records; no lock held.
    void BuildWhole(File& file, COutlineBuild& build, COutlinePrinter* printer);
    // Waits, under the lock, until ready() holds, building whatever can be built meanwhile.
    template <class Ready>
    void WaitFor(Ready ready, std::unique_lock<std::mutex>& lock, COutlinePrinter& printer);
    void Helper(COutlineBuild& build);
    void PrintWhole(File& file, COutlinePrinter& printer, std::unique_lock<std::mutex>& lock);
    void PrintParts(File& file, COutlinePrinter& printer, std::unique_lock<std::mutex>& lock);
    void Printed(std::unique_ptr<CRecordedOutline> lines);
    void Built();
    void Sleep(std::unique_lock<std::mutex>& lock);
    // Fresh memory is slow to come by: the lines of a printed file or part are reused.
    std::unique_ptr<CRecordedOutline> TakeRecorder();
    std::unique_ptr<CRecordedOutline> TakeRecorderLocked(std::unique_lock<std::mutex>& lock);

    size_t m_partSize;
    int m_helperCount; // known before the helpers start, which read it
    size_t m_window; // parts of a file built ahead of the printing at most
    std::vector<File> m_files;
    std::mutex m_lock;
    std::condition_variable m_workReady; // helpers wait here
    std::condition_variable m_workDone; // the printer waits here
    size_t m_nextFile = 0;
    size_t m_printedFiles = 0;
    int m_opening = 0; // files being opened: they may yet be split
    std::deque<File*> m_split; // split files with parts not yet taken, oldest first
    size_t m_partsAhead = 0; // parts taken of files after the one being printed
    int m_waitingHelpers = 0;
    bool m_printerSleeps = false;
    bool m_finished = false;
    std::vector<std::unique_ptr<CRecordedOutline>> m_recorders;
    // Made by the calling thread before any helper starts, so that no helper allocates its own.
    std::vector<std::unique_ptr<COutlineBuild>> m_builds; // [0] the calling thread's
    std::vector<std::thread> m_helpers;
};

// Threads to start beside the calling one for these files: as many as the processors it may run on
// allow (eight threads at most), and no more than there are files, or parts of a lone large file.
int OutlineHelperThreads(const std::vector<std::string>& paths, size_t partSize);

// Says on stderr, in one line, why a file could not be read; `longLine` is the
// number of a line longer than `longest` bytes.
void ReportReadFailure(const std::string& path, int error, int longLine = 0, unsigned long long longest = 0);
