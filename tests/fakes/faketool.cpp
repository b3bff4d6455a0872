// faketool – one small program that plays any command-line tool a test needs
// but Debian does not ship, and injects faults (crash, hang, garbage output)
// into the real code paths that run tools.
//
// A test places a hard link or copy of this program under the tool's name
// (tests/support/FakeTool does that) and writes a scenario beside it:
//
//   <fake path>.scenario      read first; if absent, the file named by
//                             VIDRAX_FAKE_SCENARIO
//   <scenario>.argv.log       every run appends one line (or the file named by
//                             VIDRAX_FAKE_ARGV_LOG): a compact JSON object
//                             {"program": argv[0], "arguments": [...], "cwd": ...}
//                             written before anything else happens, so crashed
//                             and hung runs are logged too
//
// Scenario format, one directive per line:
//
//   # comment                 blank lines and lines starting with "#" are skipped
//   [match <text>]            a section used when the arguments, joined by single
//                             blanks, contain <text> (escapes allowed)
//   [default]                 a section that is always used
//                             Sections are tried in order; the first that applies
//                             wins. A scenario without any header is one section
//                             for every run. No applicable section is an error.
//   out <text>                <text> and "\n" on stdout
//   outraw <text>             <text> on stdout, no line end (progress with "\r")
//   err <text> / errraw <text>  the same on stderr
//   pause <ms>                sleep
//   await <path> <ms>         wait until <path> exists (a test's go-ahead, so
//                             that a fake runs exactly as long as the test
//                             needs), at most <ms>; then go on either way. The
//                             path is everything between the keyword and the
//                             last blank.
//   write <path> <size>       create or truncate <path> (relative to the working
//                             directory) and give it <size> bytes (sparse, zero;
//                             suffix K, M or G for binary multiples). The path is
//                             everything between the keyword and the last blank.
//   note <text>               appends "note <milliseconds since the epoch> <text>" to
//                             the journal of the test process (see
//                             FakeToolProtocol.h): a mark a confined fake can
//                             leave, since it writes no file
//   truncate <path> <size>    shorten (or lengthen) <path> to <size> bytes by its
//                             name (truncate(2)), without opening it
//   stdin [<path>]            read stdin to its end, count the bytes and keep
//                             them in <path> if given
//   text <path> <text>        create or truncate <path> and write <text> into it
//                             (no line end added); the path is the first word,
//                             so a blank in a literal path is written \x20
//   garbage <size>            <size> pseudo-random bytes on stdout, never valid
//                             UTF-8 (NUL, CR and LF may occur)
//   exit <code>               end now with that exit code (0..255)
//   crash <signal>            die by SEGV, ABRT, KILL, TERM, INT, BUS, FPE, ILL,
//                             PIPE, HUP or QUIT (with or without "SIG", or a number)
//   hang                      do nothing until killed
//   ignore <signal>           go on when that signal comes (a tool slow to stop)
//   busy <ms>                 use CPU time for that long, printing nothing (a
//                             tool working silently)
//   spawn [<path>]            start a child process that does nothing until
//                             killed (keeping the signals ignored so far) and
//                             go on; <path> gets the child's process id and
//                             "\n" (a wrapper whose encoder outlives it)
//   The end of a section is "exit 0".
//
// Texts, paths and match texts know the escapes \\ \n \r \t \e \xHH (HH in hex,
// raw bytes allowed), then these placeholders (any other "{...}" stays as is):
//   {argN}        argument N (1 = first, 0 = the program, -1 = the last); empty
//                 when there is none
//   {args}        all arguments joined by blanks
//   {after:FLAG}  the argument that follows the first argument equal to FLAG
//   {stdinbytes}  the number of bytes the last "stdin" read (0 before)
// Arguments are substituted byte for byte, so placeholders reproduce exactly
// what the fake was given.
//
// Every directive writes straight to the file descriptor, so a reader sees each
// line when it is printed, and stdout and stderr interleave in scenario order.
// A malformed or missing scenario is reported on stderr with exit code 97, an
// I/O failure of a directive with 98, so a broken test never looks like a tool
// that simply failed.

#include "fakes/FakeToolProtocol.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::string;

struct Directive
{
    enum Kind { Out, OutRaw, Err, ErrRaw, Pause, Write, Truncate, Note, Stdin, Text, Garbage, Exit, Crash, Hang, Ignore, Busy, Spawn, Await };
    Kind kind = Out;
    Bytes text; // text to print or path to write
    Bytes content; // what "text" writes
    long long number = 0;
};

struct Section
{
    bool always = true;
    Bytes pattern;
    std::vector<Directive> directives;
};

struct Failure
{
    int exitCode = 0;
    Bytes message;
};

bool writeAll(int fd, const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool writeAll(int fd, const Bytes &data)
{
    return writeAll(fd, data.data(), data.size());
}

void complain(const Bytes &message)
{
    writeAll(STDERR_FILENO, "faketool: " + message + "\n");
}

// Reads fd to its end, handing each chunk to sink; false on a read error or
// when sink fails.
template <typename Sink>
bool drain(int fd, Sink sink)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        if (!sink(buffer, size_t(n)))
            return false;
    }
}

bool readFile(const Bytes &path, Bytes *content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = drain(fd, [content](const char *data, size_t size) {
        content->append(data, size);
        return true;
    });
    ::close(fd);
    return ok;
}

Bytes trimmedLeft(const Bytes &s)
{
    const size_t start = s.find_first_not_of(" \t");
    return start == Bytes::npos ? Bytes() : s.substr(start);
}

Bytes trimmed(const Bytes &s)
{
    Bytes t = trimmedLeft(s);
    const size_t end = t.find_last_not_of(" \t");
    return end == Bytes::npos ? Bytes() : t.substr(0, end + 1);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool unescape(const Bytes &in, Bytes *out, Bytes *error)
{
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out->push_back(in[i]);
            continue;
        }
        if (++i == in.size()) {
            *error = "backslash at the end of the line";
            return false;
        }
        switch (in[i]) {
        case '\\': out->push_back('\\'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'e': out->push_back('\x1b'); break;
        case 'x': {
            const int high = i + 1 < in.size() ? hexValue(in[i + 1]) : -1;
            const int low = i + 2 < in.size() ? hexValue(in[i + 2]) : -1;
            if (high < 0 || low < 0) {
                *error = "\\x needs two hex digits";
                return false;
            }
            out->push_back(char(high * 16 + low));
            i += 2;
            break;
        }
        default:
            *error = Bytes("unknown escape \\") + in[i];
            return false;
        }
    }
    return true;
}

// Non-negative integer, optionally with a binary K/M/G suffix.
bool parseNumber(const Bytes &text, bool allowSuffix, long long *value)
{
    if (text.empty())
        return false;
    long long multiplier = 1;
    Bytes digits = text;
    if (allowSuffix) {
        switch (digits.back()) {
        case 'K': case 'k': multiplier = 1LL << 10; break;
        case 'M': case 'm': multiplier = 1LL << 20; break;
        case 'G': case 'g': multiplier = 1LL << 30; break;
        default: break;
        }
        if (multiplier != 1)
            digits.pop_back();
    }
    if (digits.empty() || digits.size() > 15 || digits.find_first_not_of("0123456789") != Bytes::npos)
        return false;
    const long long number = std::stoll(digits);
    if (number > (1LL << 62) / multiplier)
        return false;
    *value = number * multiplier;
    return true;
}

int signalByName(Bytes name)
{
    if (!name.empty() && name.find_first_not_of("0123456789") == Bytes::npos && name.size() < 3)
        return std::stoi(name);
    if (name.rfind("SIG", 0) == 0)
        name = name.substr(3);
    static const struct { const char *name; int number; } known[] = {
        {"SEGV", SIGSEGV}, {"ABRT", SIGABRT}, {"KILL", SIGKILL}, {"TERM", SIGTERM},
        {"INT", SIGINT}, {"BUS", SIGBUS}, {"FPE", SIGFPE}, {"ILL", SIGILL},
        {"PIPE", SIGPIPE}, {"HUP", SIGHUP}, {"QUIT", SIGQUIT}};
    for (const auto &k : known)
        if (name == k.name)
            return k.number;
    return 0;
}

bool parseDirective(const Bytes &line, Directive *d, Bytes *error)
{
    const size_t blank = line.find(' ');
    const Bytes keyword = line.substr(0, blank);
    const Bytes rest = blank == Bytes::npos ? Bytes() : line.substr(blank + 1);
    static const struct { const char *name; Directive::Kind kind; } texts[] = {
        {"out", Directive::Out}, {"outraw", Directive::OutRaw},
        {"err", Directive::Err}, {"errraw", Directive::ErrRaw}};
    for (const auto &t : texts) {
        if (keyword == t.name) {
            d->kind = t.kind;
            return unescape(rest, &d->text, error);
        }
    }
    const Bytes argument = trimmed(rest);
    if (keyword == "pause" || keyword == "garbage" || keyword == "exit" || keyword == "busy") {
        d->kind = keyword == "pause" ? Directive::Pause
                : keyword == "garbage" ? Directive::Garbage
                : keyword == "busy" ? Directive::Busy : Directive::Exit;
        if (!parseNumber(argument, d->kind == Directive::Garbage, &d->number)
            || (d->kind == Directive::Exit && d->number > 255)) {
            *error = keyword + " needs a number, not \"" + argument + "\"";
            return false;
        }
        return true;
    }
    if (keyword == "write" || keyword == "truncate" || keyword == "await") {
        d->kind = keyword == "write" ? Directive::Write : keyword == "await" ? Directive::Await : Directive::Truncate;
        const size_t last = argument.find_last_of(' ');
        if (last == Bytes::npos || !parseNumber(argument.substr(last + 1), true, &d->number)) {
            *error = keyword + (d->kind == Directive::Await ? " needs a path and milliseconds" : " needs a path and a size");
            return false;
        }
        return unescape(trimmed(argument.substr(0, last)), &d->text, error);
    }
    if (keyword == "note") {
        d->kind = Directive::Note;
        return unescape(argument, &d->text, error);
    }
    if (keyword == "spawn") {
        d->kind = Directive::Spawn;
        return unescape(argument, &d->text, error);
    }
    if (keyword == "stdin") {
        d->kind = Directive::Stdin;
        return unescape(argument, &d->text, error);
    }
    if (keyword == "text") {
        d->kind = Directive::Text;
        const size_t end = rest.find(' ');
        if (rest.empty() || end == 0) {
            *error = "text needs a path";
            return false;
        }
        return unescape(rest.substr(0, end), &d->text, error)
               && unescape(end == Bytes::npos ? Bytes() : rest.substr(end + 1), &d->content, error);
    }
    if (keyword == "crash") {
        d->kind = Directive::Crash;
        d->number = signalByName(argument);
        if (d->number <= 0 || d->number >= NSIG) {
            *error = "unknown signal \"" + argument + "\"";
            return false;
        }
        return true;
    }
    if (keyword == "ignore") {
        d->kind = Directive::Ignore;
        d->number = signalByName(argument);
        if (d->number <= 0 || d->number >= NSIG || d->number == SIGKILL) {
            *error = "can't ignore signal \"" + argument + "\"";
            return false;
        }
        return true;
    }
    if (keyword == "hang" && argument.empty()) {
        d->kind = Directive::Hang;
        return true;
    }
    *error = "unknown directive \"" + line + "\"";
    return false;
}

bool parseScenario(const Bytes &content, std::vector<Section> *sections, Bytes *error)
{
    bool headerSeen = false;
    size_t start = 0;
    int lineNumber = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == Bytes::npos)
            end = content.size();
        Bytes line = content.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = trimmedLeft(line);
        if (line.empty() || line[0] == '#')
            continue;
        const auto fail = [&](const Bytes &why) {
            *error = "scenario line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        if (line[0] == '[') {
            const Bytes header = trimmed(line);
            Section section;
            if (header == "[default]") {
                section.always = true;
            } else if (header.rfind("[match ", 0) == 0 && header.back() == ']') {
                section.always = false;
                Bytes why;
                if (!unescape(header.substr(7, header.size() - 8), &section.pattern, &why))
                    return fail(why);
            } else {
                return fail("unknown section \"" + header + "\"");
            }
            if (!headerSeen && !sections->empty())
                return fail("directives before the first section would shadow it");
            headerSeen = true;
            sections->push_back(section);
            continue;
        }
        if (sections->empty())
            sections->push_back(Section());
        Directive d;
        Bytes why;
        if (!parseDirective(line, &d, &why))
            return fail(why);
        sections->back().directives.push_back(d);
    }
    if (sections->empty())
        sections->push_back(Section());
    return true;
}

Bytes environment(const char *name);

class Run
{
public:
    Run(int argc, char **argv)
    {
        for (int i = 0; i < argc; ++i)
            m_argv.emplace_back(argv[i]);
    }

    Bytes joinedArguments() const
    {
        Bytes joined;
        for (size_t i = 1; i < m_argv.size(); ++i) {
            if (i > 1)
                joined += ' ';
            joined += m_argv[i];
        }
        return joined;
    }

    Bytes expand(const Bytes &text) const
    {
        Bytes out;
        size_t i = 0;
        while (i < text.size()) {
            const size_t open = text.find('{', i);
            const size_t close = open == Bytes::npos ? Bytes::npos : text.find('}', open);
            if (close == Bytes::npos) {
                out += text.substr(i);
                break;
            }
            out += text.substr(i, open - i);
            Bytes value;
            if (placeholder(text.substr(open + 1, close - open - 1), &value)) {
                out += value;
                i = close + 1;
            } else {
                out += '{';
                i = open + 1;
            }
        }
        return out;
    }

    // Returns the exit code; crash and hang never return.
    int perform(const std::vector<Directive> &directives)
    {
        for (const Directive &d : directives) {
            switch (d.kind) {
            case Directive::Out:
            case Directive::OutRaw:
            case Directive::Err:
            case Directive::ErrRaw: {
                Bytes text = expand(d.text);
                if (d.kind == Directive::Out || d.kind == Directive::Err)
                    text += '\n';
                const bool toOut = d.kind == Directive::Out || d.kind == Directive::OutRaw;
                if (!writeAll(toOut ? STDOUT_FILENO : STDERR_FILENO, text))
                    return FakeToolProtocol::ioErrorExitCode;
                break;
            }
            case Directive::Pause: {
                timespec left{time_t(d.number / 1000), long(d.number % 1000) * 1000000L};
                while (nanosleep(&left, &left) != 0 && errno == EINTR) {
                }
                break;
            }
            case Directive::Await: {
                // A look every 10 ms: the test's file ends the wait, the
                // limit only a test that never gives it.
                const Bytes path = expand(d.text);
                for (long long waited = 0; ::access(path.c_str(), F_OK) != 0 && waited < d.number; waited += 10) {
                    timespec step{0, 10 * 1000000L};
                    while (nanosleep(&step, &step) != 0 && errno == EINTR) {
                    }
                }
                break;
            }
            case Directive::Write:
                if (!writeSized(expand(d.text), d.number))
                    return FakeToolProtocol::ioErrorExitCode;
                break;
            case Directive::Truncate:
                if (::truncate(expand(d.text).c_str(), off_t(d.number)) != 0) {
                    complain("cannot truncate " + expand(d.text) + ": " + std::strerror(errno));
                    return FakeToolProtocol::ioErrorExitCode;
                }
                break;
            case Directive::Stdin:
                if (!readStdin(expand(d.text)))
                    return FakeToolProtocol::ioErrorExitCode;
                break;
            case Directive::Text:
                if (!writeText(expand(d.text), expand(d.content)))
                    return FakeToolProtocol::ioErrorExitCode;
                break;
            case Directive::Garbage:
                if (!writeAll(STDOUT_FILENO, garbage(d.number)))
                    return FakeToolProtocol::ioErrorExitCode;
                break;
            case Directive::Exit:
                return int(d.number);
            case Directive::Crash:
                crash(int(d.number));
                break;
            case Directive::Ignore:
                ::signal(int(d.number), SIG_IGN);
                break;
            case Directive::Hang:
                hang();
            case Directive::Busy:
                busy(d.number);
                break;
            case Directive::Spawn:
                if (!spawn(expand(d.text)))
                    return FakeToolProtocol::ioErrorExitCode;
                break;
            case Directive::Note:
                if (!note(expand(d.text)))
                    return FakeToolProtocol::ioErrorExitCode;
                break;
            }
        }
        return 0;
    }

    QJsonObject logRecord() const
    {
        QJsonArray arguments;
        for (size_t i = 1; i < m_argv.size(); ++i)
            arguments.append(QFile::decodeName(m_argv[i].c_str()));
        char cwd[4096];
        const bool haveCwd = ::getcwd(cwd, sizeof cwd) != nullptr;
        return QJsonObject{
            {QString::fromLatin1(FakeToolProtocol::programKey), QFile::decodeName(m_argv.empty() ? "" : m_argv[0].c_str())},
            {QString::fromLatin1(FakeToolProtocol::argumentsKey), arguments},
            {QString::fromLatin1(FakeToolProtocol::workingDirectoryKey), haveCwd ? QFile::decodeName(cwd) : QString()}};
    }

    // The path this program was started as; a bare name was found through PATH.
    Bytes ownPath() const
    {
        const Bytes name = m_argv.empty() ? Bytes() : m_argv[0];
        if (name.find('/') != Bytes::npos)
            return name;
        const char *path = std::getenv("PATH");
        Bytes folders = path ? path : "";
        size_t start = 0;
        while (start <= folders.size()) {
            size_t end = folders.find(':', start);
            if (end == Bytes::npos)
                end = folders.size();
            const Bytes folder = end > start ? folders.substr(start, end - start) : Bytes(".");
            const Bytes candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
        return name;
    }

private:
    bool placeholder(const Bytes &name, Bytes *value) const
    {
        const long long count = (long long)m_argv.size();
        if (name == "args") {
            *value = joinedArguments();
            return true;
        }
        if (name == "stdinbytes") {
            *value = std::to_string(m_stdinBytes);
            return true;
        }
        if (name.rfind("after:", 0) == 0) {
            const Bytes flag = name.substr(6);
            for (long long i = 1; i + 1 < count; ++i) {
                if (m_argv[size_t(i)] == flag) {
                    *value = m_argv[size_t(i + 1)];
                    break;
                }
            }
            return true;
        }
        if (name.rfind("arg", 0) == 0 && name.size() > 3) {
            Bytes digits = name.substr(3);
            const bool fromEnd = digits[0] == '-';
            if (fromEnd)
                digits.erase(0, 1);
            long long n = 0;
            if (!parseNumber(digits, false, &n))
                return false;
            const long long index = fromEnd ? count - n : n;
            if (index >= 0 && index < count && !(fromEnd && n == 0))
                *value = m_argv[size_t(index)];
            return true;
        }
        return false;
    }

    static bool writeSized(const Bytes &path, long long size)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            complain("cannot write " + path + ": " + std::strerror(errno));
            return false;
        }
        const bool ok = ::ftruncate(fd, off_t(size)) == 0;
        if (!ok)
            complain("cannot size " + path + ": " + std::strerror(errno));
        ::close(fd);
        return ok;
    }

    static bool writeText(const Bytes &path, const Bytes &content)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            complain("cannot write " + path + ": " + std::strerror(errno));
            return false;
        }
        const bool ok = writeAll(fd, content);
        ::close(fd);
        if (!ok)
            complain("cannot write " + path);
        return ok;
    }

    bool readStdin(const Bytes &keepPath)
    {
        int fd = -1;
        // Confined to a job's folders, the fake keeps what it read in the
        // journal, under the path it could not write.
        const Bytes journal = environment(FakeToolProtocol::journalVariable);
        bool journaled = false;
        if (!keepPath.empty()) {
            fd = ::open(keepPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            journaled = fd < 0 && (errno == EACCES || errno == EPERM) && !journal.empty();
            if (fd < 0 && !journaled) {
                complain("cannot write " + keepPath + ": " + std::strerror(errno));
                return false;
            }
        }
        m_stdinBytes = 0;
        QByteArray kept;
        const bool ok = drain(STDIN_FILENO, [this, fd, journaled, &kept](const char *data, size_t size) {
            m_stdinBytes += (long long)size;
            if (journaled)
                kept.append(data, int(size));
            return fd < 0 || writeAll(fd, data, size);
        });
        if (fd >= 0)
            ::close(fd);
        if (journaled) {
            const QJsonObject entry{{QString::fromLatin1(FakeToolProtocol::keptKey), QFile::decodeName(keepPath.c_str())},
                                    {QString::fromLatin1(FakeToolProtocol::keptBytesKey),
                                     QString::fromLatin1(kept.toBase64())}};
            const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
            writeAll(std::atoi(journal.c_str()), Bytes(line.constData(), size_t(line.size())));
        }
        if (!ok)
            complain("stdin could not be read or kept");
        return ok;
    }

    static bool note(const Bytes &text)
    {
        const Bytes journal = environment(FakeToolProtocol::journalVariable);
        if (journal.empty()) {
            complain("no journal to note in");
            return false;
        }
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const long long ms = (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
        return writeAll(std::atoi(journal.c_str()), Bytes(FakeToolProtocol::notePrefix) + std::to_string(ms) + " " + text + "\n");
    }

    static Bytes garbage(long long size)
    {
        Bytes bytes;
        bytes.reserve(size_t(size));
        std::uint32_t state = 0x2545F491u;
        for (long long i = 0; i < size; ++i) {
            state = state * 1664525u + 1013904223u;
            // 0xFF never occurs in UTF-8, so every chunk is certainly invalid.
            bytes.push_back(i % 16 == 0 ? char(0xFF) : char(state >> 24));
        }
        return bytes;
    }

    [[noreturn]] static void hang()
    {
        for (;;)
            ::pause();
    }

    static void busy(long long milliseconds)
    {
        timespec start{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        volatile std::uint64_t work = 0;
        for (;;) {
            for (int i = 0; i < 100000; ++i)
                work = work + std::uint64_t(i);
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            const long long elapsed = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000L;
            if (elapsed >= milliseconds)
                return;
        }
    }

    static bool spawn(const Bytes &pidPath)
    {
        const pid_t child = ::fork();
        if (child < 0) {
            complain(Bytes("cannot fork: ") + std::strerror(errno));
            return false;
        }
        if (child == 0) {
            if (!pidPath.empty()) {
                const Bytes text = std::to_string(::getpid()) + "\n";
                const int fd = ::open(pidPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    writeAll(fd, text);
                    ::close(fd);
                } else if (errno == EACCES || errno == EPERM) {
                    // Confined to a job's folders: the pid goes to the journal.
                    const Bytes journal = environment(FakeToolProtocol::journalVariable);
                    const QByteArray line =
                        QJsonDocument(QJsonObject{{QString::fromLatin1(FakeToolProtocol::pidFileKey),
                                                   QFile::decodeName(pidPath.c_str())},
                                                  {QString::fromLatin1(FakeToolProtocol::pidKey), double(::getpid())}})
                            .toJson(QJsonDocument::Compact)
                        + '\n';
                    if (!journal.empty())
                        writeAll(std::atoi(journal.c_str()), Bytes(line.constData(), size_t(line.size())));
                }
            }
            hang();
        }
        return true;
    }

    [[noreturn]] static void crash(int signalNumber)
    {
        // Real crashes of the played tool leave no core file behind either, and
        // sanitizer handlers must not turn the signal into a different death.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        struct sigaction plain = {};
        plain.sa_handler = SIG_DFL;
        ::sigemptyset(&plain.sa_mask);
        ::sigaction(signalNumber, &plain, nullptr);
        sigset_t set;
        ::sigemptyset(&set);
        ::sigaddset(&set, signalNumber);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(signalNumber);
        ::_exit(128 + signalNumber);
    }

    std::vector<Bytes> m_argv;
    long long m_stdinBytes = 0;
};

Bytes environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

bool appendLine(const Bytes &path, const Bytes &line)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // One write per record keeps lines of concurrent runs apart.
    const bool ok = writeAll(fd, line);
    ::close(fd);
    return ok;
}

int runFake(int argc, char **argv)
{
    Run run(argc, argv);

    Bytes scenarioPath = run.ownPath() + FakeToolProtocol::scenarioSuffix;
    const Bytes fromEnvironment = environment(FakeToolProtocol::scenarioVariable);
    if (::access(scenarioPath.c_str(), F_OK) != 0 && !fromEnvironment.empty())
        scenarioPath = fromEnvironment;
    Bytes logPath = environment(FakeToolProtocol::argvLogVariable);
    if (logPath.empty())
        logPath = scenarioPath + FakeToolProtocol::argvLogSuffix;

    const QByteArray record = QJsonDocument(run.logRecord()).toJson(QJsonDocument::Compact) + '\n';
    if (!appendLine(logPath, Bytes(record.constData(), size_t(record.size())))) {
        const int error = errno;
        const Bytes journal = environment(FakeToolProtocol::journalVariable);
        bool journaled = false;
        if ((error == EACCES || error == EPERM) && !journal.empty()) {
            QJsonObject entry = run.logRecord();
            entry.insert(QString::fromLatin1(FakeToolProtocol::logKey), QFile::decodeName(logPath.c_str()));
            const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
            journaled = writeAll(std::atoi(journal.c_str()), Bytes(line.constData(), size_t(line.size())));
        }
        if (!journaled)
            complain("cannot append to " + logPath + ": " + std::strerror(error));
    }

    Bytes content;
    if (!readFile(scenarioPath, &content)) {
        complain("no scenario at " + scenarioPath);
        return FakeToolProtocol::scenarioErrorExitCode;
    }
    std::vector<Section> sections;
    Bytes error;
    if (!parseScenario(content, &sections, &error)) {
        complain(scenarioPath + ": " + error);
        return FakeToolProtocol::scenarioErrorExitCode;
    }
    const Bytes joined = run.joinedArguments();
    for (const Section &section : sections) {
        if (section.always || joined.find(section.pattern) != Bytes::npos)
            return run.perform(section.directives);
    }
    complain("no section of " + scenarioPath + " matches \"" + joined + "\"");
    return FakeToolProtocol::scenarioErrorExitCode;
}

} // namespace

int main(int argc, char **argv)
{
    return runFake(argc, argv);
}
