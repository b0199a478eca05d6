#pragma once
// Running another program from a benchmark: to its end, its output dropped, with the peak
// resident memory of the program itself (GNU time reports it; a program started from the
// benchmark directly would inherit the benchmark's high-water mark).

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

// Runs a program to its end; false when it could not be started or failed.
inline bool VXRunProcess(const std::vector<std::string>& args, long* peakKb)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the program once per call under GNU time when it is there; peakKb is the program's own
// peak. The program's name for messages is args[0].
class VXTimedProcess {
public:
    explicit VXTimedProcess(std::vector<std::string> args) : m_args(std::move(args))
    {
        m_viaTime = QFile::exists(QStringLiteral("/usr/bin/time"));
        if (m_viaTime)
            m_args.insert(m_args.begin(), {"/usr/bin/time", "-f", "%M", "-o", m_dir.filePath("peak.txt").toStdString()});
    }
    const std::string& Name() const { return m_args[m_viaTime ? 5 : 0]; }
    bool Run() { return VXRunProcess(m_args, &m_peakKb); }
    long PeakKb() const
    {
        if (!m_viaTime)
            return m_peakKb;
        QFile f(m_dir.filePath("peak.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLong() : 0;
    }

private:
    QTemporaryDir m_dir;
    std::vector<std::string> m_args;
    bool m_viaTime = false;
    long m_peakKb = 0;
};

// A benchmark of a whole program run on the files: wall time per run and the program's peak
// memory (peak_rss_kb). Skipped when there are no files or no program (empty args).
inline void VXBenchProcessOnFiles(benchmark::State& state, std::vector<std::string> args, const QStringList& files,
                                  const char* label)
{
    if (files.isEmpty() || args.empty()) {
        state.SkipWithError("files or program missing");
        return;
    }
    for (const QString& f : files)
        args.push_back(f.toStdString());
    VXTimedProcess process(args);
    for (auto _ : state) {
        if (!process.Run()) {
            state.SkipWithError(("could not run " + process.Name()).c_str());
            return;
        }
    }
    state.counters["peak_rss_kb"] = double(process.PeakKb());
    state.SetLabel(label);
}
