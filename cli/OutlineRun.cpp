#include "OutlineRun.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include <sched.h>
#include <sys/stat.h>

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

void ReportReadFailure(const std::string& path, int error)
{
    // One line, as cat and grep write it, after everything printed so far.
    fflush(stdout);
    fprintf(stderr, "kodrin-outline: %s: %s\n", path.c_str(), FileErrorText(error).c_str());
    fflush(stderr);
}

COutlineRun::COutlineRun(const std::vector<std::string>& paths, const KeywordEntry* table, int helpers,
                         size_t partSize)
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
    // waits for them.
    std::lock_guard<std::mutex> guard(m_lock);
    for (int i = 1; i <= m_helperCount; ++i)
        m_helpers.emplace_back([this, i] { Helper(*m_builds[i]); });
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
        m_partsAhead += ahead;
        auto part = std::make_unique<Part>();
        part->begin = k * static_cast<unsigned long long>(m_partSize);
        part->end = std::min(part->begin + m_partSize, file->size);
        part->last = k + 1 == file->partCount;
        part->lines = TakeRecorder();
        work = Work{file, part.get()};
        file->parts.push_back(std::move(part));
        ++file->nextPart;
        return true;
    }
    if (m_nextFile < m_files.size() && m_nextFile < m_printedFiles + 2 * m_window) {
        File& file = m_files[m_nextFile++];
        file.state = File::State::Opening;
        ++m_opening;
        work = Work{&file, nullptr};
        return true;
    }
    return false;
}

// Called and left with the lock held; builds without it. The printer builds the file it is to print
// next straight into its output.
void COutlineRun::DoWork(const Work& work, COutlineBuild& build, std::unique_lock<std::mutex>& lock,
                         COutlinePrinter* printer)
{
    if (!work.part) {
        bool direct = printer && work.file == Printing();
        OpenAndBuild(*work.file, build, lock, direct ? printer : nullptr);
        return;
    }
    Part& part = *work.part;
    lock.unlock();
    try {
        build.RunPart(work.file->source, part.begin, part.end, part.last, *part.lines, part.counts);
    } catch (const CSourceFile::ReadError& failure) {
        part.error = failure.error;
    }
    lock.lock();
    part.done = true;
    Built();
}

void COutlineRun::OpenAndBuild(File& file, COutlineBuild& build, std::unique_lock<std::mutex>& lock,
                               COutlinePrinter* printer)
{
    lock.unlock();
    file.error = file.source.Open(*file.path);
    unsigned long long size = file.error ? 0 : file.source.RegularFileSize();
    if (!file.error && m_helperCount > 0 && size != CSourceFile::UNKNOWN_LENGTH
        && SplitsInParts(size, m_partSize)) {
        lock.lock();
        file.size = size;
        file.partCount = static_cast<size_t>((size + m_partSize - 1) / m_partSize);
        file.state = File::State::Split;
        --m_opening;
        m_split.push_back(&file);
        m_workReady.notify_all();
        Built();
        return;
    }
    if (!file.error) {
        file.printed = printer != nullptr;
        if (printer)
            printer->Begin(*file.path);
        else
            file.lines = TakeRecorderLocked(lock);
        try {
            build.Run(file.source, printer ? static_cast<COutlineSink&>(*printer) : *file.lines);
            file.totalLines = build.Total();
            file.programLines = build.ProgramLines();
        } catch (const CSourceFile::ReadError& failure) {
            file.error = failure.error;
            if (printer)
                printer->Discard();
        }
        file.source.Close();
    }
    lock.lock();
    file.state = File::State::Whole;
    file.done = true;
    --m_opening;
    Built();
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
        if (TakeWork(work)) {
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
        m_recorders.push_back(std::move(lines));
    }
    if (m_waitingHelpers > 0)
        m_workReady.notify_all();
}

int COutlineRun::Print(COutlinePrinter& printer)
{
    std::unique_lock<std::mutex> lock(m_lock);
    int status = 0;
    for (File& file : m_files) {
        WaitFor([&] { return file.done || file.state == File::State::Split; }, lock, printer);
        if (file.state == File::State::Split)
            PrintParts(file, printer, lock);
        else
            PrintWhole(file, printer, lock);
        if (file.error)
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
    if (file.error) {
        ReportReadFailure(*file.path, file.error);
    } else {
        if (!file.printed) {
            printer.Begin(*file.path);
            file.lines->Replay(printer, 0);
        }
        printer.Finish(file.totalLines, file.programLines);
    }
    lock.lock();
}

// The parts in order: each one's counts follow from the state the parts before it end in.
void COutlineRun::PrintParts(File& file, COutlinePrinter& printer, std::unique_lock<std::mutex>& lock)
{
    COutlineCounts sum;
    int error = 0;
    lock.unlock();
    printer.Begin(*file.path);
    lock.lock();
    for (size_t k = 0; k < file.partCount; ++k) {
        WaitFor([&] { return !file.parts.empty() && file.parts.front()->done; }, lock, printer);
        std::unique_ptr<Part> part = std::move(file.parts.front());
        file.parts.pop_front();
        lock.unlock();
        if (!error)
            error = part->error;
        if (!error) {
            part->lines->Replay(printer, sum.total);
            part->counts.AddTo(sum);
        }
        lock.lock();
        ++file.printedParts;
        Printed(std::move(part->lines));
    }
    lock.unlock();
    file.source.Close();
    file.error = error;
    if (error) {
        printer.Discard();
        ReportReadFailure(*file.path, error);
    } else {
        printer.Finish(sum.total, sum.ProgramLines());
    }
    lock.lock();
}
