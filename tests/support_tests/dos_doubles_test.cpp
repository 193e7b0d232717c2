// The bases of the tests' drive layers and the in-memory file service: a
// double that overrides a few calls relies on the rest being refused, or
// passed on, exactly as documented.
#include "tests/support/dos_doubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/memory_file_dos.h"

namespace {

struct DosCall {
    const char* what;
    std::function<long(dos::DosApi&)> call;  // the result, as a long
};

// Every call of the interface once; the calls without a result give 0 and
// the yes-or-no ones 1 for yes.
std::vector<DosCall> every_call() {
    static char buffer[dos::PATH_TEXT_SIZE];
    static dos::FileTime time{};
    static dos::FindBlock block{};
    static dos::FreeSpace space{};
    return {
        {"open", [](dos::DosApi& d) { return long{d.open("C:\\A", dos::OPEN_READ)}; }},
        {"create", [](dos::DosApi& d) { return long{d.create("C:\\A")}; }},
        {"read", [](dos::DosApi& d) { return d.read(5, buffer, 1); }},
        {"write", [](dos::DosApi& d) { return d.write(5, "x", 1); }},
        {"seek", [](dos::DosApi& d) { return d.seek(5, 0, dos::SEEK_FROM_START); }},
        {"commit", [](dos::DosApi& d) { return long{d.commit(5)}; }},
        {"close", [](dos::DosApi& d) { return long{d.close(5)}; }},
        {"get_file_time", [](dos::DosApi& d) { return long{d.get_file_time(5, &time)}; }},
        {"set_file_time", [](dos::DosApi& d) { return long{d.set_file_time(5, time)}; }},
        {"remove", [](dos::DosApi& d) { return long{d.remove("C:\\A")}; }},
        {"rename", [](dos::DosApi& d) { return long{d.rename("C:\\A", "C:\\B")}; }},
        {"make_dir", [](dos::DosApi& d) { return long{d.make_dir("C:\\D")}; }},
        {"commit_dir", [](dos::DosApi& d) { return long{d.commit_dir("C:\\D")}; }},
        {"change_dir", [](dos::DosApi& d) { return long{d.change_dir("C:\\D")}; }},
        {"get_current_drive", [](dos::DosApi& d) { return long{d.get_current_drive()}; }},
        {"set_current_drive",
         [](dos::DosApi& d) {
             d.set_current_drive(0);
             return 0L;
         }},
        {"drive_exists", [](dos::DosApi& d) { return d.drive_exists(2) ? 1L : 0L; }},
        {"get_current_dir",
         [](dos::DosApi& d) { return long{d.get_current_dir(-1, buffer, sizeof buffer)}; }},
        {"find_first",
         [](dos::DosApi& d) { return long{d.find_first("*.*", dos::ATTR_ALL, &block)}; }},
        {"find_next", [](dos::DosApi& d) { return long{d.find_next(&block)}; }},
        {"get_free_space", [](dos::DosApi& d) { return long{d.get_free_space(-1, &space)}; }},
        {"set_verify",
         [](dos::DosApi& d) {
             d.set_verify(true);
             return 0L;
         }},
        {"verify", [](dos::DosApi& d) { return d.verify() ? 1L : 0L; }},
    };
}

// What the refusing base answers to each call.
long refused_result(const std::string& what) {
    if (what == "set_current_drive" || what == "set_verify") return 0;
    if (what == "drive_exists" || what == "verify") return 0;  // no
    return dos::ERR_INVALID_FUNCTION;
}

TEST(DosDoubles, TheRefusingBaseFailsAndCountsEveryCall) {
    dos::RefusingDos refusing;
    int count = 0;
    for (const DosCall& c : every_call()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(refusing), refused_result(c.what));
        EXPECT_EQ(refusing.refused_calls(), ++count);
    }
}

TEST(DosDoubles, TheForwardingBasePassesEveryCallOn) {
    dos::RefusingDos inner;
    dos::ForwardingDos forwarding(&inner);
    EXPECT_EQ(forwarding.inner(), &inner);
    int count = 0;
    for (const DosCall& c : every_call()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(forwarding), refused_result(c.what));
        EXPECT_EQ(inner.refused_calls(), ++count);  // it reached the inner layer
    }
}

TEST(MemoryFileDos, ReadsAndSeeksTheFilesItWasGiven) {
    dos::MemoryFileDos dos;
    dos.add_file("C:\\DATA.DAT", "abcdefgh");
    EXPECT_EQ(dos.open("C:\\OTHER.DAT", dos::OPEN_READ), dos::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos.open("c:\\data.dat", dos::OPEN_READ), dos::ERR_FILE_NOT_FOUND);  // as given
    EXPECT_EQ(dos.open("C:\\DATA.DAT", dos::OPEN_WRITE), dos::ERR_ACCESS_DENIED);
    EXPECT_EQ(dos.opens(), 0);

    int handle = dos.open("C:\\DATA.DAT", dos::OPEN_READ);
    ASSERT_GE(handle, 0);
    EXPECT_FALSE(dos.all_closed());
    char got[16] = {};
    EXPECT_EQ(dos.read(handle, got, 3), 3);
    EXPECT_EQ(std::string(got, 3), "abc");
    EXPECT_EQ(dos.seek(handle, 2, dos::SEEK_FROM_CURRENT), 5);
    EXPECT_EQ(dos.read(handle, got, sizeof got), 3);  // to the end only
    EXPECT_EQ(std::string(got, 3), "fgh");
    EXPECT_EQ(dos.read(handle, got, sizeof got), 0);
    EXPECT_EQ(dos.seek(handle, -2, dos::SEEK_FROM_END), 6);
    EXPECT_EQ(dos.seek(handle, 1, dos::SEEK_FROM_START), 1);
    EXPECT_EQ(dos.seek(handle, -2, dos::SEEK_FROM_START), dos::ERR_INVALID_FUNCTION);
    EXPECT_EQ(dos.read(handle, got, 1), 1);
    EXPECT_EQ(got[0], 'b');
    EXPECT_EQ(dos.close(handle), 0);
    EXPECT_TRUE(dos.all_closed());
    EXPECT_EQ(dos.close(handle), dos::ERR_INVALID_HANDLE);
    EXPECT_EQ(dos.read(handle, got, 1), dos::ERR_INVALID_HANDLE);
    EXPECT_EQ(dos.opens(), 1);
    EXPECT_EQ(dos.refused_calls(), 0);

    EXPECT_EQ(dos.create("C:\\NEW.DAT"), dos::ERR_INVALID_FUNCTION);  // not served
    EXPECT_EQ(dos.refused_calls(), 1);
}

TEST(MemoryFileDos, OffersEightHandles) {
    dos::MemoryFileDos dos;
    dos.add_file("A", "x");
    std::vector<int> handles;
    for (int k = 0; k < 8; ++k) {
        handles.push_back(dos.open("A", dos::OPEN_READ));
        ASSERT_GE(handles.back(), 0);
    }
    EXPECT_EQ(dos.open("A", dos::OPEN_READ), dos::ERR_TOO_MANY_OPEN_FILES);
    EXPECT_EQ(dos.close(handles[3]), 0);
    EXPECT_EQ(dos.open("A", dos::OPEN_READ), handles[3]);  // the freed one again
    EXPECT_EQ(dos.opens(), 9);
}

}  // namespace
