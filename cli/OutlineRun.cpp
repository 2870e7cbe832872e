#include "OutlineRun.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <new>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

// A thread that finds nothing to do only costs its start, and more than eight measured no faster.
int OutlineHelperThreads(const std::vector<std::string>& paths, size_t partSize)
{
    cpu_set_t allowed;
    int processors = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    unsigned long long pieces = paths.size();
    struct stat status;
    if (paths.size() == 1 && stat(paths[0].c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        unsigned long long size = static_cast<unsigned long long>(status.st_size);
        pieces = COutlineRun::SplitsInParts(size, partSize) ? size / partSize : 1;
    }
    return static_cast<int>(std::clamp<unsigned long long>(pieces, 1, std::clamp(processors, 1, 8))) - 1;
}

void ReportReadFailure(const std::string& path, int error, int longLine, unsigned long long longest)
{
    // One line, as cat and grep write it, after everything printed so far.
    fflush(stdout);
    try {
        CEscaper shown(TerminalEscaping(STDERR_FILENO));
        std::string reason = longLine ? "line " + std::to_string(longLine) + " is longer than "
                + std::to_string(longest) + " bytes, with no line end"
                                      : FileErrorText(error);
        fprintf(
            stderr, "kodrin-outline: %s: %s\n", shown.Escaped(path).c_str(), shown.Escaped(reason).c_str());
    } catch (const std::bad_alloc&) {
        fputs("kodrin-outline: a file could not be read: not enough memory\n", stderr);
    }
    fflush(stderr);
}

COutlineRun::COutlineRun(
    const std::vector<std::string>& paths, const KeywordEntry* table, int helpers, size_t partSize)
    : m_partSize(std::max<size_t>(partSize, 1))
    , m_helperCount(std::max(helpers, 0))
    , m_window(2 * static_cast<size_t>(m_helperCount + 1))
    , m_files(paths.size())
{
    for (size_t i = 0; i < paths.size(); ++i)
        m_files[i].path = &paths[i];
    for (int i = 0; i <= m_helperCount; ++i)
        m_builds.push_back(std::make_unique<COutlineBuild>(table));
    // The helpers start once all of them are made: a thread made while others take fresh memory
    // waits for them. Those that cannot start (no memory for a stack, too many processes) are done
    // without: the calling thread builds whatever nobody else does.
    std::lock_guard<std::mutex> guard(m_lock);
    m_helpers.reserve(static_cast<size_t>(m_helperCount));
    for (int i = 1; i <= m_helperCount; ++i) {
        try {
            m_helpers.emplace_back([this, i] { Helper(*m_builds[i]); });
        } catch (const std::exception&) {
            break;
        }
    }
}

COutlineRun::~COutlineRun()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_finished = true;
    }
    m_workReady.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

std::unique_ptr<CRecordedOutline> COutlineRun::TakeRecorder()
{
    if (m_recorders.empty())
        return std::make_unique<CRecordedOutline>();
    std::unique_ptr<CRecordedOutline> recorder = std::move(m_recorders.back());
    m_recorders.pop_back();
    return recorder;
}

// The oldest work first, and none further ahead of the printing than the window (twice that in
// files, which are small unless they are split).
bool COutlineRun::TakeWork(Work& work)
{
    while (!m_split.empty() && m_split.front()->nextPart == m_split.front()->partCount)
        m_split.pop_front();
    for (File* file : m_split) {
        size_t k = file->nextPart;
        if (k == file->partCount || k >= file->printedParts + m_window)
            continue;
        // Files after the one being printed share one window, so that many large files on the
        // command line take no more memory than one; the one being printed can always go on.
        const bool ahead = file != Printing();
        if (ahead && m_partsAhead >= m_window)
            continue;
        // What may take memory comes first: failing, it leaves the run as it was.
        auto part = std::make_unique<Part>();
        part->lines = TakeRecorder();
        file->parts.push_back(std::move(part));
        Part& taken = *file->parts.back();
        taken.begin = k * static_cast<unsigned long long>(m_partSize);
        taken.end = std::min(taken.begin + m_partSize, file->size);
        taken.last = k + 1 == file->partCount;
        m_partsAhead += ahead;
        work = Work {file, &taken};
        ++file->nextPart;
        return true;
    }
    if (m_nextFile < m_files.size() && m_nextFile < m_printedFiles + 2 * m_window) {
        File& file = m_files[m_nextFile++];
        file.state = File::State::Opening;
        ++m_opening;
        work = Work {&file, nullptr};
        return true;
    }
    return false;
}

template <typename Build> void COutlineRun::Failure::Catch(Build&& build)
{
    try {
        build();
    } catch (const CSourceFile::ReadError& failure) {
        error = failure.error;
    } catch (const COutlineLineTooLong& failure) {
        longLine = failure.line;
        longest = failure.longest;
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
}

// Called and left with the lock held; builds without it, and raises nothing: what fails fails the
// file or part. The printer builds the file it is to print next straight into its output.
void COutlineRun::DoWork(
    const Work& work, COutlineBuild& build, std::unique_lock<std::mutex>& lock, COutlinePrinter* printer)
{
    if (!work.part) {
        bool direct = printer && work.file == Printing();
        OpenAndBuild(*work.file, build, lock, direct ? printer : nullptr);
        return;
    }
    Part& part = *work.part;
    lock.unlock();
    part.failure.Catch(
        [&] { build.RunPart(work.file->source, part.begin, part.end, part.last, *part.lines, part.counts); });
    lock.lock();
    part.done = true;
    Built();
}

void COutlineRun::OpenAndBuild(
    File& file, COutlineBuild& build, std::unique_lock<std::mutex>& lock, COutlinePrinter* printer)
{
    lock.unlock();
    file.failure.error = file.source.Open(*file.path);
    unsigned long long size = file.failure ? 0 : file.source.RegularFileSize();
    if (!file.failure && m_helperCount > 0 && size != CSourceFile::UNKNOWN_LENGTH
        && SplitsInParts(size, m_partSize)) {
        lock.lock();
        bool queued = false;
        try {
            m_split.push_back(&file);
            queued = true;
        } catch (const std::bad_alloc&) {
            // Built whole, below: a file in parts is only faster.
        }
        if (queued) {
            file.size = size;
            file.partCount = static_cast<size_t>((size + m_partSize - 1) / m_partSize);
            file.state = File::State::Split;
            --m_opening;
            m_workReady.notify_all();
            Built();
            return;
        }
        lock.unlock();
    }
    if (!file.failure && !printer && size == CSourceFile::UNKNOWN_LENGTH) {
        lock.lock();
        file.state = File::State::Stream;
        --m_opening;
        Built();
        return;
    }
    if (!file.failure) {
        if (!printer) {
            try {
                file.lines = TakeRecorderLocked(lock);
            } catch (const std::bad_alloc&) {
                file.failure.error = ENOMEM;
            }
        }
        if (!file.failure)
            BuildWhole(file, build, printer);
        file.source.Close();
    }
    lock.lock();
    file.state = File::State::Whole;
    file.done = true;
    --m_opening;
    Built();
}

// Memory that runs short fails this one file, which is reported; the run goes on with the others.
void COutlineRun::BuildWhole(File& file, COutlineBuild& build, COutlinePrinter* printer)
{
    file.printed = printer != nullptr;
    file.failure.Catch([&] {
        if (printer)
            printer->Begin(*file.path);
        build.Run(file.source, printer ? static_cast<COutlineSink&>(*printer) : *file.lines);
        file.totalLines = build.Total();
        file.programLines = build.ProgramLines();
    });
    if (file.failure && printer)
        printer->Discard();
}

std::unique_ptr<CRecordedOutline> COutlineRun::TakeRecorderLocked(std::unique_lock<std::mutex>& lock)
{
    lock.lock();
    std::unique_ptr<CRecordedOutline> recorder = TakeRecorder();
    lock.unlock();
    return recorder;
}

void COutlineRun::Sleep(std::unique_lock<std::mutex>& lock)
{
    m_printerSleeps = true;
    m_workDone.wait(lock);
    m_printerSleeps = false;
}

// Under the lock: something was built, or a file split, that the printer may be waiting for.
void COutlineRun::Built()
{
    if (m_printerSleeps)
        m_workDone.notify_one();
}

template <class Ready>
void COutlineRun::WaitFor(Ready ready, std::unique_lock<std::mutex>& lock, COutlinePrinter& printer)
{
    Work work;
    while (!ready()) {
        if (TakeWork(work))
            DoWork(work, *m_builds[0], lock, &printer);
        else
            Sleep(lock);
    }
}

void COutlineRun::Helper(COutlineBuild& build)
{
    std::unique_lock<std::mutex> lock(m_lock);
    Work work;
    for (;;) {
        bool taken = false;
        try {
            taken = TakeWork(work);
        } catch (const std::bad_alloc&) {
            // Without memory to take more work, this thread ends; the printer builds what is left.
            return;
        }
        if (taken) {
            DoWork(work, build, lock, nullptr);
            continue;
        }
        // Nothing is left to take, and no file being opened can still be split into parts.
        if (m_finished || (m_nextFile == m_files.size() && m_split.empty() && m_opening == 0))
            return;
        ++m_waitingHelpers;
        m_workReady.wait(lock);
        --m_waitingHelpers;
    }
}

// Under the lock: the lines of what was printed are kept for reuse, and the window moved on, so
// there may be work again.
void COutlineRun::Printed(std::unique_ptr<CRecordedOutline> lines)
{
    if (lines) {
        lines->Clear();
        try {
            m_recorders.push_back(std::move(lines));
        } catch (const std::bad_alloc&) {
            // Not kept for reuse, then.
        }
    }
    if (m_waitingHelpers > 0)
        m_workReady.notify_all();
}

int COutlineRun::Print(COutlinePrinter& printer)
{
    std::unique_lock<std::mutex> lock(m_lock);
    int status = 0;
    for (File& file : m_files) {
        WaitFor(
            [&] {
                return file.done || file.state == File::State::Split || file.state == File::State::Stream;
            },
            lock, printer);
        if (file.state == File::State::Stream) {
            lock.unlock();
            BuildWhole(file, *m_builds[0], &printer);
            file.source.Close();
            lock.lock();
            file.done = true;
        }
        if (file.state == File::State::Split)
            PrintParts(file, printer, lock);
        else
            PrintWhole(file, printer, lock);
        if (file.failure)
            status = 1;
        ++m_printedFiles;
        // The parts taken so far of the next file are no longer ahead of the printing.
        if (m_printedFiles < m_files.size())
            m_partsAhead -= m_files[m_printedFiles].nextPart;
        Printed(std::move(file.lines));
    }
    assert(m_partsAhead == 0);
    return status;
}

// Called and left with the lock held; prints without it.
void COutlineRun::PrintWhole(File& file, COutlinePrinter& printer, std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    if (!file.failure) {
        try {
            if (!file.printed) {
                printer.Begin(*file.path);
                file.lines->Replay(printer, 0);
            }
            printer.Finish(file.totalLines, file.programLines);
        } catch (const std::bad_alloc&) {
            printer.Discard();
            file.failure.error = ENOMEM;
        }
    }
    if (file.failure)
        ReportReadFailure(*file.path, file.failure.error, file.failure.longLine, file.failure.longest);
    lock.lock();
}

// The parts in order: each one's counts follow from the state the parts before it end in.
void COutlineRun::PrintParts(File& file, COutlinePrinter& printer, std::unique_lock<std::mutex>& lock)
{
    COutlineCounts sum;
    Failure failure;
    lock.unlock();
    printer.Begin(*file.path);
    lock.lock();
    for (size_t k = 0; k < file.partCount; ++k) {
        WaitFor([&] { return !file.parts.empty() && file.parts.front()->done; }, lock, printer);
        std::unique_ptr<Part> part = std::move(file.parts.front());
        file.parts.pop_front();
        lock.unlock();
        if (!failure && part->failure) {
            failure = part->failure;
            // The number of a long line counts from its part's first line.
            if (failure.longLine)
                failure.longLine += sum.total;
        }
        if (!failure) {
            try {
                part->lines->Replay(printer, sum.total);
            } catch (const std::bad_alloc&) {
                failure.error = ENOMEM;
            }
            part->counts.AddTo(sum);
        }
        lock.lock();
        ++file.printedParts;
        Printed(std::move(part->lines));
    }
    lock.unlock();
    file.source.Close();
    file.failure = failure;
    if (failure) {
        printer.Discard();
        ReportReadFailure(*file.path, failure.error, failure.longLine, failure.longest);
    } else {
        printer.Finish(sum.total, sum.ProgramLines());
    }
    lock.lock();
}
