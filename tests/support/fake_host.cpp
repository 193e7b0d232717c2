#include "tests/support/fake_host.h"

#include <utility>

namespace host {

FakeHost::FakeHost() { set_date(1993, 3, 30); }

const char* FakeHost::get_env(const char* name) {
    auto found = env_.find(name);
    return found == env_.end() ? nullptr : found->second.c_str();
}

void FakeHost::set_date(int year, int month, int day) {
    time_ = std::tm{};
    time_.tm_year = year - 1900;
    time_.tm_mon = month - 1;
    time_.tm_mday = day;
    time_.tm_hour = 12;
}

int FakeHost::run_program(const char* program, const char* const* arguments,
                          const char* host_directory) {
    Run run;
    run.program = program ? program : "";
    for (const char* const* a = arguments; a && *a; ++a) run.arguments.emplace_back(*a);
    run.directory = host_directory ? host_directory : "";
    runs_.push_back(run);
    return run_result_;
}

}  // namespace host
