// Fuzz target: the command processor's text on arbitrary batch program
// bytes. The first input byte says how many bytes a read of the file gives
// at the most, the second the size of the buffer the expansion writes to;
// the rest is the program. Its lines are read twice, once with whole reads
// and once with reads cut to the first byte's figure, and must come out the
// same, each shorter than the line buffer, each starting after the one
// before. Every line is then given, as an exact-size copy on the heap (so
// that a read past its end is caught), to the % expansion, whose result
// must fit its exact-size buffer and equal the line when it holds no '%',
// and to the parameter parsing of COPY and XCOPY, whose records must hold
// terminated texts and counts within their bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "batch/copy_request.h"
#include "batch/environment.h"
#include "batch/expand.h"
#include "batch/line_reader.h"
#include "batch/session.h"
#include "batch/xcopy_request.h"
#include "platform/api/platform.h"
#include "tests/support/fake_host.h"
#include "tests/support/memory_console.h"
#include "tests/support/memory_file_dos.h"

namespace {

const char PROGRAM[] = "C:\\T.BAT";

// The files in memory, with reads that give at most `most` bytes each.
class ShortReadDos : public dos::MemoryFileDos {
  public:
    explicit ShortReadDos(unsigned long most) : most_(most) {}
    long read(int handle, void* buffer, unsigned long count) override {
        return MemoryFileDos::read(handle, buffer, std::min(count, most_));
    }

  private:
    unsigned long most_;
};

struct Machine {
    explicit Machine(unsigned long most_read) : dos(most_read) {
        platform.dos = &dos;
        platform.console = &console;
        platform.host = &host;
        g_platform = &platform;
    }
    ShortReadDos dos;
    con::MemoryConsole console;
    host::FakeHost host;
    Platform platform;
};

struct Line {
    std::string text;
    long next;
};

// Every line of the program as read_batch_line gives it.
std::vector<Line> read_lines(const std::string& program, unsigned long most_read) {
    Machine machine(most_read);
    machine.dos.add_file(PROGRAM, program);
    std::vector<Line> lines;
    char line[BATCH_LINE_SIZE];
    long at = 0;
    for (;;) {
        long next = -1;
        int result = read_batch_line(PROGRAM, at, line, sizeof line, &next);
        if (result == 0) break;
        if (result != 1) std::abort();  // a file in memory is always readable
        if (std::memchr(line, '\0', sizeof line) == nullptr) std::abort();
        if (next <= at) std::abort();  // the reading would never end
        lines.push_back({std::string(line), next});
        if (lines.size() > program.size() + 1) std::abort();
        at = next;
    }
    if (!machine.dos.all_closed()) std::abort();
    return lines;
}

// An exact-size copy of the text on the heap.
std::unique_ptr<char[]> heap_copy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

bool terminated(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

void check_expansion(const BatchSession& session, const BatchFrame& frame, const char* line,
                     int size) {
    std::unique_ptr<char[]> out(new char[static_cast<size_t>(size)]);
    expand_line(&session, &frame, line, out.get(), size);
    if (!terminated(out.get(), static_cast<size_t>(size))) std::abort();
    if (std::strchr(line, '%') == nullptr &&
        std::string(out.get()) != std::string(line).substr(0, static_cast<size_t>(size - 1)))
        std::abort();
}

void check_copy(const char* line) {
    CopyRequest request;
    bool taken = parse_copy_request(line, &request);
    if (request.source_count < 0 || request.source_count > COPY_MAX_SOURCES) std::abort();
    if (taken && request.source_count == 0) std::abort();
    for (int i = 0; i < request.source_count; ++i)
        if (!terminated(request.sources[i], sizeof request.sources[i]) ||
            request.sources[i][0] == '\0')
            std::abort();
    if (!terminated(request.target, sizeof request.target)) std::abort();
}

void check_xcopy(const char* line) {
    Xcopy run{};
    std::unique_ptr<char[]> source(new char[BATCH_PATH_SIZE]());
    std::unique_ptr<char[]> target(new char[BATCH_PATH_SIZE]());
    int level = parse_xcopy(line, &run, source.get(), target.get());
    if (level != XCOPY_OK && level != XCOPY_USAGE) std::abort();
    if (!terminated(source.get(), BATCH_PATH_SIZE) || !terminated(target.get(), BATCH_PATH_SIZE))
        std::abort();
    if (level == XCOPY_OK && source[0] == '\0') std::abort();
    // /E counts only with /S (the record of a refused line is not used).
    if (level == XCOPY_OK && run.empty_too && !run.subdirectories) std::abort();
}

// A frame of a program called with a short, a long and an empty parameter,
// and a session with one variable of its own.
void start_frame(BatchSession* session, BatchFrame* frame) {
    batch_session_init(session);
    batch_env_set(session, "NAME", "VALUE");
    std::memset(frame, 0, sizeof *frame);
    const std::string args[] = {PROGRAM, "A.TXT", std::string(BATCH_ARG_SIZE - 1, 'L'), ""};
    for (const std::string& arg : args)
        std::memcpy(frame->args[frame->arg_count++], arg.c_str(), arg.size() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    unsigned long most_read = 1 + data[0] % (BATCH_LINE_SIZE + 8);
    int out_size = 1 + data[1] % (2 * BATCH_LINE_SIZE);
    std::string program(reinterpret_cast<const char*>(data + 2), size - 2);

    std::vector<Line> whole = read_lines(program, 4UL * BATCH_LINE_SIZE);
    std::vector<Line> pieces = read_lines(program, most_read);
    if (whole.size() != pieces.size()) std::abort();
    for (size_t i = 0; i < whole.size(); ++i)
        if (whole[i].text != pieces[i].text || whole[i].next != pieces[i].next) std::abort();

    Machine machine(BATCH_LINE_SIZE);
    machine.host.set_env("PATH", "C:\\DOS");
    machine.host.set_env("LONG", std::string(BATCH_VALUE_SIZE * 2, 'v'));
    BatchSession session;
    BatchFrame frame;
    start_frame(&session, &frame);
    for (const Line& line : whole) {
        std::unique_ptr<char[]> copy = heap_copy(line.text);
        check_expansion(session, frame, copy.get(), out_size);
        check_copy(copy.get());
        check_xcopy(copy.get());
    }
    return 0;
}
